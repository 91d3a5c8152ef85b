/*
** When a trigger at a time or at a place is due, for the scripted driver's
** entries and the expectations alike: an at_s one in the first frame at or
** after its time, an at_m one in the first frame in which the train's front
** passes its place (the first frame passes nothing). Each is due once. A
** frame looks only at what may be due: its cost is what it finds, not the
** length of the list.
*/
#ifndef FOOTPLATE_DUE_H
#define FOOTPLATE_DUE_H

#include "place_cursor.h"
#include "scenario.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace footplate {

class TimeOrPlaceDue {
public:
    /* The at_s and at_m items of items (anything with trigger, atMs and atM), by their index there. */
    template <class Item>
    explicit TimeOrPlaceDue(const std::vector<Item>& items) : passed_(items.size(), 0)
    {
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].trigger == Trigger::AtTime)
                times_.push_back({items[i].atMs, i});
            else if (items[i].trigger == Trigger::AtPlace)
                places_.push_back({items[i].atM, i});
        }
        Sort();
    }

    /* The indices due in the frame at nowMs, in index order; the train's front went from fromM to toM. */
    const std::vector<size_t>& Due(int64_t frame, int64_t nowMs, double fromM, double toM);

private:
    struct Timed {
        int64_t atMs;
        size_t  index;
    };
    struct Placed {
        double atM;
        size_t index;
    };
    void Sort();

    std::vector<Timed> times_;     /* by time, index order within one time */
    size_t timeNext_ = 0;          /* the first of them not yet due */
    std::vector<Placed> places_;   /* by place, index order within one place */
    PlaceCursor cursor_;
    std::vector<char> passed_;     /* by index: an at_m item due already, which passing again leaves be */
    std::vector<size_t> due_;      /* this frame's */
};

} // namespace footplate

#endif
