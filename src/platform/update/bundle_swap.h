#pragma once
// Replaces an installed bundle with a new one so that at every moment one complete version is in place:
// the new bundle is copied beside the installed one (same folder, so the same file system) under a
// hidden name, the two are exchanged in one atomic step (renameat2 with RENAME_EXCHANGE), and then the
// old copy, now under the hidden name, is removed. Main thread (it copies synchronously).

#include <functional>
#include <optional>
#include <string>

namespace veyra::BundleSwap {

enum class Step {
    copy, // the new bundle is copied beside the installed one
    exchange, // the two change places
    removeOld, // the old version is removed
};

// Called after each step's work is prepared and before it counts as done; answering false makes that
// step fail as if the file system had refused it. Tests use it; empty in the program.
using StepCheck = std::function<bool(Step)>;

struct Outcome {
    bool replaced = false;
    std::string error; // why not, when not replaced
    // The old copy left beside the new one under the hidden name: kept on request, or one that could
    // not be removed (the update still took effect).
    std::string leftover;
};

// Puts `newBundle` in the place of `installed`. When `replaced` is false, `installed` is exactly as it
// was and no copy is left beside it. With `keepOld` the old version stays under the hidden name (its
// time stamp renewed, so a start-up sweep of stale copies leaves it alone), for `restore`.
Outcome replace(const std::string& installed, const std::string& newBundle, const StepCheck& check = {},
    bool keepOld = false);

// Puts the kept old version `previous` back in the place of `installed` in one exchange and removes the
// new one; answers why not (empty: done).
std::string restore(const std::string& installed, const std::string& previous);

// Removes a kept old version, once the new one has taken over.
void discard(const std::string& previous);

// Whether `name` is one of the hidden names copies are made under beside a bundle called `bundleName`:
// "." + bundleName + ".update-" + a UUID, exactly.
bool isStagingName(const std::string& name, const std::string& bundleName);

// The hidden name the copy is made under, beside `installed`.
std::string stagingPathFor(const std::string& installed, const std::string& unique);

} // namespace veyra::BundleSwap
