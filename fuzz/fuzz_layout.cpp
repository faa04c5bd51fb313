// Layout file reader: any bytes either decode to a layout that survives a round trip, or to nothing.
#include "core/catalog/node.h"
#include "core/fs/state_file.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto document = veyra::StateFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document)
        return 0;
    // Whatever is read may be written back (an unknown shape is kept aside as it is): the writer must
    // take every document the reader accepts.
    (void)veyra::StateFile::encode(*document);
    auto layout = veyra::decodeLayout(*document);
    if (!layout)
        return 0;
    auto encoded = veyra::StateFile::encode(veyra::encodeLayout(*layout));
    if (!encoded)
        std::abort(); // strings that parsed as UTF-8 must encode again
    auto again = veyra::decodeLayout(*veyra::StateFile::parse(*encoded));
    if (!again || *again != *layout)
        std::abort();
    return 0;
}
