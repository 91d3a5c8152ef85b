/*
** Text taken apart as the train folder's readers need it (see scan.h).
*/
#include "scan.h"

#include "common/text.h"

namespace footplate {

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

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
    const std::string lower = Lower(text);
    const std::string open = "<" + Lower(tag) + ">", close = "</" + Lower(tag) + ">";
    size_t b = lower.find(open, from);
    if (b == std::string::npos || b >= until)
        return false;
    size_t e = lower.find(close, b);
    if (e == std::string::npos || e > until)
        return false;
    at = b + open.size();
    value = Trim(text.substr(at, e - at));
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

} // namespace footplate
