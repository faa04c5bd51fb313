/*
 * Cleans and orders version texts. compare walks both texts in step, handing digit runs to
 * compareNumbers and comparing other characters byte by byte, and the first difference decides.
 */
#include "core/update/update_version.h"

#include "core/util/text.h"

namespace veyra::UpdateVersion {

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Compares the digit runs a[ia..) and b[ib..) by value and moves both indexes past them. Leading zeros
// carry no value, so after skipping them the longer run is the larger number.
int compareNumbers(std::string_view a, std::size_t& ia, std::string_view b, std::size_t& ib)
{
    auto run = [](std::string_view s, std::size_t& i) {
        // The last zero of a run stays, so "0" and "000" both come down to "0" and are equal.
        while (i < s.size() && s[i] == '0' && i + 1 < s.size() && isDigit(s[i + 1]))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        return s.substr(start, i - start);
    };
    const auto na = run(a, ia);
    const auto nb = run(b, ib);
    // Comparing lengths, then digits, converts nothing to an integer, so a run of any length
    // cannot overflow.
    if (na.size() != nb.size())
        return na.size() < nb.size() ? -1 : 1;
    const int c = na.compare(nb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

std::string normalized(std::string_view text)
{
    // Trimming comes first, otherwise leading white space would hide the "v".
    std::string out = trimWhitespace(text);
    if (!out.empty() && (out.front() == 'v' || out.front() == 'V'))
        out.erase(out.begin());
    return out;
}

int compare(std::string_view a, std::string_view b)
{
    std::size_t ia = 0, ib = 0;
    while (ia < a.size() && ib < b.size()) {
        // A digit against a non-digit falls through to the byte comparison.
        if (isDigit(a[ia]) && isDigit(b[ib])) {
            if (const int c = compareNumbers(a, ia, b, ib))
                return c;
            continue;
        }
        const auto ca = static_cast<unsigned char>(a[ia]);
        const auto cb = static_cast<unsigned char>(b[ib]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++ia;
        ++ib;
    }
    // Equal so far: the text with something left orders later.
    const bool aLeft = ia < a.size(), bLeft = ib < b.size();
    return aLeft == bLeft ? 0 : (aLeft ? 1 : -1);
}

bool isNewer(std::string_view latest, std::string_view current)
{
    return compare(latest, current) > 0;
}

} // namespace veyra::UpdateVersion
