/*
** Finding a place in a list sorted by place, where the train is: each search
** starts where the last one ended and steps from there, so that a frame's
** lookups cost what the train moved over, not the length of the route. A
** search far from the last (a jump, the first frame) falls back to a binary
** search.
*/
#ifndef FOOTPLATE_PLACE_CURSOR_H
#define FOOTPLATE_PLACE_CURSOR_H

#include <algorithm>
#include <cstddef>
#include <vector>

namespace footplate {

class PlaceCursor {
public:
    /* The first item of items for which before(item) is false, before being true for a prefix of the
       list and false for the rest (the items before a place, or at or before it). */
    template <class Item, class Before>
    size_t Seek(const std::vector<Item>& items, Before before)
    {
        size_t i = std::min(at_, items.size());
        if (i < items.size() && before(items[i])) {
            for (int k = 0; ++i < items.size() && before(items[i]); ++k)
                if (k == STEPS) {
                    i = static_cast<size_t>(
                        std::partition_point(items.begin() + static_cast<std::ptrdiff_t>(i), items.end(), before) -
                        items.begin());
                    break;
                }
        } else {
            for (int k = 0; i > 0 && !before(items[i - 1]); ++k, --i)
                if (k == STEPS) {
                    i = static_cast<size_t>(
                        std::partition_point(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i), before) -
                        items.begin());
                    break;
                }
        }
        return at_ = i;
    }

private:
    /* Steps taken one by one before a binary search: a frame moves over a few items at most. */
    static constexpr int STEPS = 8;
    size_t at_ = 0;
};

} // namespace footplate

#endif
