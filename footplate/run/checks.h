/*
** The checks of a run: each expectation of the scenario checked in the frames
** it is due, against the frame as Elapse left it, and its outcome sent as an
** event. An expectation at a place is due in the frame the train's front
** passes it, one at a station in the frame the train comes to stand at its
** stop point, one at a time in the first frame at or after it, one during a
** window in every frame of it (it fails at the first frame that does not
** meet it, and holds at its end).
*/
#ifndef FOOTPLATE_CHECKS_H
#define FOOTPLATE_CHECKS_H

#include "events.h"
#include "place_cursor.h"
#include "scenario.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace footplate {

class Checks {
public:
    /* Each outcome goes to send, with the time it is given at. */
    using Send = std::function<void(Event e, double timeS)>;

    Checks(const Scenario& s, Send send);

    /* The frame at nowMs: the train's front went from fromM to toM (the first frame passes nothing), and
       came to stand at the arrived stations (by index). */
    void Check(const FrameState& f, int64_t nowMs, double fromM, double toM, const std::vector<size_t>& arrived);
    /* After the last frame: an expectation never due fails, as the train never came to it. */
    void Finish();

    int passed() const { return passed_; }
    int failed() const { return failed_; }

private:
    void Fail(const Expectation& x, double timeS, const std::string& seen);

    const Scenario& s_;
    Send send_;
    std::vector<char> done_;             /* each expectation has held or failed */
    std::vector<size_t> places_;         /* the at_m expectations by place */
    std::vector<size_t> passedNow_;      /* those passed this frame */
    PlaceCursor cursor_;
    int passed_ = 0, failed_ = 0;
};

} // namespace footplate

#endif
