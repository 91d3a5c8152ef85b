/*
** Triggers at a time or a place (see due.h).
*/
#include "due.h"

#include <algorithm>

namespace footplate {

// The constructor pushes items in index order, so a stable sort leaves those with equal times or
// places in that order.
void TimeOrPlaceDue::Sort()
{
    std::stable_sort(times_.begin(), times_.end(), [](const Timed& a, const Timed& b) { return a.atMs < b.atMs; });
    std::stable_sort(places_.begin(), places_.end(), [](const Placed& a, const Placed& b) { return a.atM < b.atM; });
}

const std::vector<size_t>& TimeOrPlaceDue::Due(int64_t frame, int64_t nowMs, double fromM, double toM)
{
    due_.clear();
    // Resumes where the last frame stopped; if several times fall between two frames, they all
    // come out in the later one.
    for (; timeNext_ < times_.size() && times_[timeNext_].atMs <= nowMs; ++timeNext_)
        due_.push_back(times_[timeNext_].index);
    if (frame > 0)
        ForEachPassed(places_, cursor_, [](const Placed& p) { return p.atM; }, fromM, toM, [&](const Placed& p) {
            if (!passed_[p.index]) {
                passed_[p.index] = 1;
                due_.push_back(p.index);
            }
        });
    // Times were collected before places, so the merged indices need sorting; the next call
    // overwrites the list returned.
    std::sort(due_.begin(), due_.end());
    return due_;
}

} // namespace footplate
