/*
** The checks of a run: each expectation of the scenario checked in the frames
** it is due, against the frame as Elapse left it, and its outcome sent as an
** event. An expectation at a place or a time is due as due.h says, one during a
** window in every frame of it (it fails at the first frame that does not
** meet it, and holds at its end). One at a station is due in every frame the
** train stands at the stop point, from the frame it comes to stand until its
** front leaves the stop point's tolerances: it holds at the first of them
** that meets it, and fails as the train departs (or the run ends) with what
** the last of them showed, so that what the cab does some time into the
** stand, the doors opened after the driver's reaction, can be expected.
*/
#ifndef FOOTPLATE_CHECKS_H
#define FOOTPLATE_CHECKS_H

#include "due.h"
#include "events.h"
#include "scenario.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace footplate {

class Checks {
public:
    /* Each outcome goes to send, with the time it is given at. */
    using Send = std::function<void(Event e, double timeS)>;

    /* withCauses: who holds a handle is known, and what was seen of it says so. */
    Checks(const Scenario& s, bool withCauses, Send send);

    /* The frame at nowMs: the train's front went from fromM to toM (the first frame passes nothing); it
       stands at the standing stations' stop points and left the departed ones' (by index). */
    void Check(const FrameState& f, int64_t nowMs, double fromM, double toM, const std::vector<size_t>& standing,
               const std::vector<size_t>& departed);
    /* After the last frame: an expectation never due fails, as the train never came to it. */
    void Finish();

    int passed() const { return passed_; }
    int failed() const { return failed_; }

private:
    void Fail(const Expectation& x, double timeS, const std::string& seen);

    const Scenario& s_;
    bool withCauses_;
    Send send_;
    std::vector<char> done_;             /* each expectation has held or failed */
    std::vector<std::string> seenStanding_; /* at_station: what the last frame of the stand so far showed */
    TimeOrPlaceDue timeOrPlace_;         /* the at_s and at_m expectations */
    std::vector<char> dueNow_;           /* by expectation: at_s or at_m, due this frame */
    int passed_ = 0, failed_ = 0;
};

} // namespace footplate

#endif
