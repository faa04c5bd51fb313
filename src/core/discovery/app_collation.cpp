/*
 * Orders apps by giving each name a byte key, sorting positions by key, then moving the entries
 * into that order. The locale string comes from the environment and is handed in by the caller. If
 * ICU has no collator for it, the root locale stands in, and after that the raw name bytes.
 */
#include "core/discovery/app_collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>

namespace veyra::AppCollation {

std::string icuLocaleFor(std::string_view posixLocale)
{
    // The cut form serves only this test: "C.UTF-8" has the base "C" and gives "", while
    // "de_DE.UTF-8" is returned whole.
    auto base = posixLocale.substr(0, posixLocale.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX")
        return {};
    return std::string(posixLocale);
}

std::string environmentLocale()
{
    for (const char* name : { "LC_ALL", "LC_COLLATE", "LANG" }) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset and the next is tried, but "C" ends the search
        // with the root locale.
        if (value && *value)
            return icuLocaleFor(value);
    }
    return {};
}

void sortByName(std::vector<IndexedApp>& apps, const std::string& icuLocale)
{
    if (apps.size() < 2)
        return;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale::createCanonical(icuLocale.c_str()), status));
    if (U_FAILURE(status) || !collator) {
        // ICU calls do nothing when handed a status that already holds a failure, so it is cleared
        // before the second attempt.
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    std::vector<std::string> keys(apps.size());
    if (collator && U_SUCCESS(status)) {
        collator->setStrength(icu::Collator::SECONDARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        // Sort keys make each comparison a byte compare; computing one per name beats comparing
        // UTF-8 text n log n times.
        for (std::size_t i = 0; i < apps.size(); ++i) {
            const auto text = icu::UnicodeString::fromUTF8(apps[i].name);
            // With no buffer this call only measures the key.
            const int32_t needed = collator->getSortKey(text, nullptr, 0);
            keys[i].resize(static_cast<std::size_t>(std::max(needed, 0)));
            if (needed > 0)
                collator->getSortKey(text, reinterpret_cast<uint8_t*>(keys[i].data()), needed);
        }
    } else {
        // Without any collator the names still come out in a fixed order.
        for (std::size_t i = 0; i < apps.size(); ++i)
            keys[i] = apps[i].name;
    }
    // Keys belong to apps by index, so positions are sorted and the apps stay put until the order
    // is known.
    std::vector<std::size_t> order(apps.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(
        order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<IndexedApp> sorted;
    sorted.reserve(apps.size());
    for (auto i : order)
        sorted.push_back(std::move(apps[i]));
    apps = std::move(sorted);
}

} // namespace veyra::AppCollation
