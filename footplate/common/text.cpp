/*
** Text helpers (see text.h).
*/
#include "text.h"

#include "edit_distance.h"

#include <algorithm>
#include <cstdio>

namespace footplate {

std::string Lower(std::string s)
{
    // Only ASCII letters change, whatever the locale; the bytes of UTF-8 sequences pass through
    // untouched.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Quote(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

std::string QuoteEscaped(std::string_view s)
{
    std::string out = "\"";
    // Unsigned, so that a byte such as 0xE9 compares as 233 and prints as \xE9 rather than as a
    // sign-extended negative number.
    for (unsigned char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\0')
            out += "\\0";
        else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

std::string NearestName(std::string_view word, const std::vector<std::string>& candidates)
{
    std::string best;
    // One more than the largest distance accepted: words of up to 11 bytes allow 3 edits, one of
    // 12 allows 4. With no candidate that near, the result stays empty and DidYouMean adds
    // nothing.
    size_t bestDistance = std::max<size_t>(3, word.size() / 3) + 1;
    for (const std::string& c : candidates) {
        size_t d = EditDistance(word, c, true);
        // Strictly less, so the earlier candidate wins a tie.
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

std::string DidYouMean(const std::string& near)
{
    return near.empty() ? std::string() : " (did you mean " + Quote(near) + "?)";
}

} // namespace footplate
