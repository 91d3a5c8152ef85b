/*
** The edit distance between two names, for the "did you mean" of the
** scenario reader and the checker: the fewest single-character insertions,
** deletions and substitutions that turn one into the other.
*/
#ifndef FOOTPLATE_EDIT_DISTANCE_H
#define FOOTPLATE_EDIT_DISTANCE_H

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace footplate {

/* ignoreCase: letters that differ only in case count as the same. */
inline size_t EditDistance(std::string_view a, std::string_view b, bool ignoreCase)
{
    const auto same = [ignoreCase](char x, char y) {
        return ignoreCase ? std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y))
                          : x == y;
    };
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace footplate

#endif
