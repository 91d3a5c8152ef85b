/*
** The schedule of a run (see schedule.h).
*/
#include "schedule.h"

#include "conditions.h"

#include <algorithm>

namespace footplate {

Schedule::Schedule(const Scenario& s) : s_(s), timeOrPlace_(s.driver), state_(s.driver.size())
{
    for (size_t i = 0; i < s.driver.size(); ++i)
        if (s.driver[i].trigger == Trigger::When)
            whenEntries_.push_back(i);
}

const std::vector<size_t>& Schedule::Due(int64_t frame, int64_t nowMs, double fromM, double toM)
{
    due_ = timeOrPlace_.Due(frame, nowMs, fromM, toM);
    for (size_t i : whenEntries_)
        if (state_[i].fireAt <= nowMs) {
            // Disarmed, so it fires once and Watch can arm it again.
            state_[i].fireAt = NEVER;
            due_.push_back(i);
        }
    // The when entries were appended after the timed ones; sorting the indices restores file order
    // across both kinds.
    std::sort(due_.begin(), due_.end());
    return due_;
}

void Schedule::Watch(const FrameState& f, int64_t nowMs)
{
    for (size_t i : whenEntries_) {
        const DriverEntry& d = s_.driver[i];
        EntryState& st = state_[i];
        const bool now = Holds(d.when, f);
        // Only a change from false to true arms the entry; a change while its action is still
        // pending is dropped, not queued.
        if (now && !st.wasTrue && !st.done && st.fireAt == NEVER) {
            // With nowMs 1000 and afterMs 500, Due returns the entry in the first frame at or
            // after 1500.
            st.fireAt = nowMs + d.afterMs;
            st.done = d.once;
        }
        st.wasTrue = now;
    }
}

void Schedule::Hold(int32_t key, int64_t upAtMs, size_t by)
{
    // The automatic driver's presses all share one id, so each gets its own record instead of
    // extending an earlier key.
    if (by != BY_AUTO_DRIVER)
        for (HeldKey& h : held_)
            if (h.by == by) {
                h.upAtMs = upAtMs;
                return;
            }
    held_.push_back({key, upAtMs, by});
}

const std::vector<int32_t>& Schedule::Released(int64_t nowMs)
{
    released_.clear();
    for (auto it = held_.begin(); it != held_.end();)
        if (it->upAtMs <= nowMs) {
            released_.push_back(it->key);
            it = held_.erase(it);
        } else {
            ++it;
        }
    return released_;
}

} // namespace footplate
