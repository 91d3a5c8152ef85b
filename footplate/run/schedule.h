/*
** The schedule of a run: which of the scripted driver's entries are due in a
** frame, and the keys held down by either driver until their time comes.
**
** An at_s or at_m entry is due as due.h says, a "when" entry its after_s
** from each frame in which its condition becomes true (with once, only the
** first time). A frame looks only at what may be due: its cost is what it
** does, not the length of the script.
*/
#ifndef FOOTPLATE_SCHEDULE_H
#define FOOTPLATE_SCHEDULE_H

#include "due.h"
#include "events.h"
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
        bool    done = false;       /* once: fired once */
        bool    wasTrue = false;    /* the condition held in the last frame */
        int64_t fireAt = NEVER;     /* ms at which the action is due */
    };
    struct HeldKey {
        int32_t key;
        int64_t upAtMs;
        size_t  by;
    };

    const Scenario& s_;
    TimeOrPlaceDue timeOrPlace_;         /* the at_s and at_m entries */
    std::vector<EntryState> state_;      /* by entry; of the when entries only */
    std::vector<size_t> whenEntries_;    /* when entries, in file order */
    std::vector<size_t> due_;            /* this frame's entries due, in file order */
    std::vector<HeldKey> held_;          /* the keys held down, in the order pressed */
    std::vector<int32_t> released_;      /* this frame's keys let go of */
};

} // namespace footplate

#endif
