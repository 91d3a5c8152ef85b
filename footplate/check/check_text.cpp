/*
** The checks' words (see check_text.h).
*/
#include "check_text.h"

#include "common/text.h"
#include "confload.h"

#include <algorithm>
#include <cstring>

namespace footplate {

/* A line shown in a message: at most this many characters of it. */
constexpr size_t SHOWN_TEXT = 40;

std::string Shown(const std::string& s)
{
    // The text is cut before it is escaped, so no escape sequence is split; the result can
    // therefore be longer than 40 characters.
    return s.size() <= SHOWN_TEXT ? QuoteEscaped(s) : QuoteEscaped(s.substr(0, SHOWN_TEXT)) + "...";
}

std::string KeyText(int k)
{
    return commands[k].text;
}

std::string QuotedKey(int k)
{
    return QuoteEscaped(KeyText(k));
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string WithoutCarriageReturn(const std::string& s)
{
    return !s.empty() && s.back() == '\r' ? s.substr(0, s.size() - 1) : s;
}

std::string TrimLeft(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (IsBlank(s[i]) || s[i] == '\r'))
        ++i;
    return s.substr(i);
}

std::string ListOf(const std::vector<int32_t>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out;
}

std::string Plural(size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool NamesLibrary(const std::string& line)
{
    // The length must exceed 4, so a bare ".dll" names no library, and the substr cannot start
    // before the line.
    return line.size() > 4 && Lower(line.substr(line.size() - 4)) == ".dll";
}

int KeyMatchedBy(const std::string& text)
{
    for (int k = 0; k < OPTION_COUNT; ++k) {
        // Only the shorter of the two lengths is compared, so "AWSAlrm.bmp=12" and the fragment
        // "AWS" both match "AWSAlrm.bmp=". The first match in table order wins, and an empty text
        // compares 0 characters and so matches key 0.
        size_t n = std::min(text.size(), std::strlen(commands[k].text));
        if (text.compare(0, n, commands[k].text, n) == 0)
            return k;
    }
    return -1;
}

} // namespace footplate
