/*
** Finding a place in a list sorted by place, where the train is: each search
** starts where the last one ended and steps from there, so that a frame's
** lookups cost what the train moved over, not the length of the route. A
** search far from the last (a jump, the first frame) falls back to a binary
** search. ForEachPassed, over such a list, is the one "passed since the
** last frame" of the run: beacons, landmarks, driver places, expectations.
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

/* Visits the items of a list sorted by place (placeOf) that the train's front passes moving from
   from to to, in the order passed: forward from < at <= to, backward to <= at < from, nearest first,
   the items at one place in list order either way. The cursor follows the train along the list, so
   this costs the items passed, not the list's length. */
template <class Item, class PlaceOf, class Visit>
void ForEachPassed(const std::vector<Item>& sorted, PlaceCursor& cursor, PlaceOf placeOf, double from, double to,
                   Visit visit)
{
    if (from == to)
        return;
    using It = typename std::vector<Item>::const_iterator;
    const It first = sorted.begin(), last = sorted.end();
    if (to > from) {
        It it = first + static_cast<std::ptrdiff_t>(
                            cursor.Seek(sorted, [&](const Item& item) { return placeOf(item) <= from; }));
        for (; it != last && placeOf(*it) <= to; ++it)
            visit(*it);
        return;
    }
    const It begin =
        first + static_cast<std::ptrdiff_t>(cursor.Seek(sorted, [&](const Item& item) { return placeOf(item) < to; }));
    It end = begin;
    while (end != last && placeOf(*end) < from)
        ++end;
    while (end != begin) {
        const It groupEnd = end;
        const double at = placeOf(*(end - 1));
        while (end != begin && placeOf(*(end - 1)) == at)
            --end;
        for (It it = end; it != groupEnd; ++it)
            visit(*it);
    }
}

} // namespace footplate

#endif
