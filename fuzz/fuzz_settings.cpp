// The settings file: any content, then every typed read of the keys it may hold, then a write of it.
#include "core/state/defaults_store.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string file = "/tmp/veyra-fuzz-settings-" + std::to_string(::getpid()) + ".json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    veyra::JsonDefaultsStore store(file);
    for (const char* key : { "vorela.showRecents", "vorela.recentsMaxCount", "vorela.gridDensity", "a" }) {
        (void)store.boolForKey(key);
        (void)store.integerForKey(key);
        (void)store.stringForKey(key);
    }
    // A setting changed writes the whole file back from what was read.
    store.setBool("vorela.showRecents", true);
    return 0;
}
