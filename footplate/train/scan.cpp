/*
** Text taken apart as the train folder's readers need it (see scan.h).
*/
#include "scan.h"

#include "common/text.h"

#include <algorithm>

namespace footplate {

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    // A character that is not blank exists by now, so the second search can't fail; for " ab " b
    // is 1, the last is 2 and the length 2.
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// A line feed at the very end starts no further line: "a\nb\n" gives two lines and empty bytes
// give none, while blank lines in between are kept, so that positions can be counted as line
// numbers.
std::vector<std::string> LinesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

bool XmlLeaf(const std::string& text, const std::string& tag, size_t from, size_t until, std::string& value,
             size_t& at)
{
    until = std::min(until, text.size());
    if (from >= until)
        return false;
    /* Only the window is searched, so that reading every leaf of a file costs its length once. */
    const std::string window = Lower(text.substr(from, until - from));
    // The open tag must match whole, so one with attributes is not found.
    const std::string open = "<" + Lower(tag) + ">", close = "</" + Lower(tag) + ">";
    size_t b = window.find(open);
    if (b == std::string::npos)
        return false;
    size_t e = window.find(close, b);
    if (e == std::string::npos)
        return false;
    // Offsets found in the lowered window are used on text itself, which needs Lower to keep every
    // byte's position; at is taken before trimming.
    at = from + b + open.size();
    value = Trim(text.substr(at, from + e - at));
    return true;
}

int LineAt(const std::string& text, size_t at)
{
    int line = 1;
    for (size_t k = 0; k < at && k < text.size(); ++k)
        if (text[k] == '\n')
            ++line;
    return line;
}

LineIndex::LineIndex(const std::string& text)
{
    for (size_t k = text.find('\n'); k != std::string::npos; k = text.find('\n', k + 1))
        breaks_.push_back(k);
}

int LineIndex::At(size_t at) const
{
    return static_cast<int>(std::lower_bound(breaks_.begin(), breaks_.end(), at) - breaks_.begin()) + 1;
}

} // namespace footplate
