#pragma once
// The order a file browser shows names in: ICU collation at secondary strength (case ignored, accents
// not), with runs of digits compared by value ("App 2" before "app 10"). Any thread.

#include "core/discovery/indexed_app.h"

#include <string>
#include <string_view>
#include <vector>

namespace veyra::AppCollation {

// The ICU locale for a POSIX locale name: the C and POSIX locales (and none) give the root locale "";
// anything else is passed on as it is.
std::string icuLocaleFor(std::string_view posixLocale);

// The collation locale of the environment: LC_ALL, else LC_COLLATE, else LANG.
std::string environmentLocale();

// Stable sort by name; names that compare equal keep their order. One collator per call.
void sortByName(std::vector<IndexedApp>& apps, const std::string& icuLocale);

} // namespace veyra::AppCollation
