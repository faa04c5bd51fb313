// Readers of what the update server sends: the manifest and the version texts, and the checks of an
// archive's entry names and link targets.
#include "core/update/archive_paths.h"
#include "core/update/update_decision.h"
#include "core/update/update_version.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto decision = veyra::UpdateDecision::judge(input, std::string("1.0"), "https://h/", true);
    if (const auto alert = veyra::UpdateDecision::alertFor(decision, true))
        (void)veyra::UpdateDecision::actionFor(decision, 1000);
    (void)veyra::UpdateDecision::notesExcerpt(input);

    // The input split in two: two versions, or an entry name and a link target.
    const auto cut = input.find('\n');
    const std::string_view a = input.substr(0, cut);
    const std::string_view b = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    const int ab = veyra::UpdateVersion::compare(a, b), ba = veyra::UpdateVersion::compare(b, a);
    if ((ab > 0) != (ba < 0) || (ab == 0) != (ba == 0))
        std::abort();

    if (const auto path = veyra::ArchivePaths::safeEntryPath(a)) {
        // A clean name stays clean, and never climbs or starts at the root.
        if (veyra::ArchivePaths::safeEntryPath(*path) != path || path->front() == '/'
            || ("/" + *path + "/").find("/../") != std::string::npos)
            std::abort();
        if (veyra::ArchivePaths::linkStaysInside(*path, b) && !b.empty() && b.front() == '/')
            std::abort();
    }
    return 0;
}
