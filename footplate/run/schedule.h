/*
** The schedule of a run: which of the scripted driver's entries are due in a
** frame, and the keys held down by either driver until their time comes.
**
** An at_s entry is due in the first frame at or after its time, an at_m
** entry in the frame the train's front passes its place (once), a "when"
** entry its after_s from each frame in which its condition becomes true
** (with once, only the first time). A frame looks only at what may be due:
** its cost is what it does, not the length of the script.
*/
#ifndef FOOTPLATE_SCHEDULE_H
#define FOOTPLATE_SCHEDULE_H

#include "events.h"
#include "place_cursor.h"
#include "scenario.h"

#include <cstdint>
#include <vector>

namespace footplate {

/* Who pressed a held key: a scripted entry's index, or the automatic driver. */
constexpr size_t BY_AUTO_DRIVER = SIZE_MAX;

class Schedule {
public:
    explicit Schedule(const Scenario& s);

    /* The entries due in the frame at nowMs, in file order, each now counted as done; the train's front
       went from fromM to toM (the first frame passes nothing). */
    const std::vector<size_t>& Due(int64_t frame, int64_t nowMs, double fromM, double toM);
    /* After the frame's Elapse: a "when" condition that became true makes its entry due after its delay. */
    void Watch(const FrameState& f, int64_t nowMs);

    /* A key pressed is held until upAtMs; pressed again by the same entry while held, it is held longer. */
    void Hold(int32_t key, int64_t upAtMs, size_t by);
    /* Every held key whose time has come at nowMs, in the order pressed, each now up. */
    const std::vector<int32_t>& Released(int64_t nowMs);

private:
    /* A time that never comes: an action that is not pending. */
    static constexpr int64_t NEVER = INT64_MAX;
    struct EntryState {
        bool    done = false;       /* at_s / at_m: fired; when + once: fired once */
        bool    wasTrue = false;    /* when: the condition held in the last frame */
        int64_t fireAt = NEVER;     /* when: ms at which the action is due */
    };
    struct HeldKey {
        int32_t key;
        int64_t upAtMs;
        size_t  by;
    };

    const Scenario& s_;
    std::vector<EntryState> state_;
    std::vector<size_t> timeOrder_;      /* at_s entries by time, file order within one time */
    size_t timeNext_ = 0;                /* the first of them not yet due */
    std::vector<size_t> placeOrder_;     /* at_m entries by place */
    PlaceCursor placeCursor_;
    std::vector<size_t> whenEntries_;    /* when entries, in file order */
    std::vector<size_t> due_;            /* this frame's entries due, in file order */
    std::vector<HeldKey> held_;          /* the keys held down, in the order pressed */
    std::vector<int32_t> released_;      /* this frame's keys let go of */
};

} // namespace footplate

#endif
