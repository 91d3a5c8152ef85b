/*
** The checks of a run (see checks.h).
*/
#include "checks.h"

#include "common/numbers.h"
#include "conditions.h"

#include <algorithm>

namespace footplate {

// Judges one frame per Check call, going through the expectations in the scenario's order, and
// sends one outcome event for each expectation over the run. done_ keeps a settled expectation
// from being looked at again. Finish comes once, after the last Check: it fails whatever is still
// open and does not mark it. The scenario is held by reference, so it must outlive this object.
Checks::Checks(const Scenario& s, bool withCauses, Send send)
    : s_(s), withCauses_(withCauses), send_(std::move(send)), done_(s.expect.size(), 0), seenStanding_(s.expect.size()),
      timeOrPlace_(s.expect), dueNow_(s.expect.size(), 0)
{
}

void Checks::Fail(const Expectation& x, double timeS, const std::string& seen)
{
    ++failed_;
    Event e{};
    e.kind = EventKind::ExpectFailed;
    e.line = x.line;
    e.expected = x.text;
    e.seen = seen;
    send_(std::move(e), timeS);
}

void Checks::Check(const FrameState& f, int64_t nowMs, double fromM, double toM, const std::vector<size_t>& standing,
                   const std::vector<size_t>& departed)
{
    // Due gives indices; as flags they can be looked up in the loop below, which keeps the events
    // in scenario order.
    const std::vector<size_t>& dueNow = timeOrPlace_.Due(f.frame, nowMs, fromM, toM);
    for (size_t i : dueNow)
        dueNow_[i] = 1;
    for (size_t i = 0; i < s_.expect.size(); ++i) {
        const Expectation& x = s_.expect[i];
        if (done_[i])
            continue;
        // A single moment settles at its first look, so last starts true; only a window puts it
        // off.
        bool due = false, last = true;
        switch (x.trigger) {
        case Trigger::AtTime:
        case Trigger::AtPlace: due = dueNow_[i] != 0; break;
        case Trigger::AtStation:
            if (std::find(departed.begin(), departed.end(), x.station) != departed.end()) {
                /* Moved off without its holding at any frame of the stand. */
                done_[i] = true;
                Fail(x, nowMs / 1000.0, seenStanding_[i]);
                continue;
            }
            due = std::find(standing.begin(), standing.end(), x.station) != standing.end();
            break;
        default:
            // With a window of 2000 to 5000 ms and frames at 4980 and 5020, the frame at 5020 is
            // still tested and is the one that passes it.
            due = nowMs >= x.fromMs;
            last = nowMs >= x.toMs;
            break;
        }
        if (!due)
            continue;
        const bool holds = Holds(x.condition, f);
        if (!holds && x.trigger == Trigger::AtStation) {
            // Not settled yet: a later frame of the stand may still meet it.
            seenStanding_[i] = Seen(x.condition, f, withCauses_);
        } else if (!holds) {
            done_[i] = true;
            Fail(x, nowMs / 1000.0, Seen(x.condition, f, withCauses_));
        } else if (last) {
            done_[i] = true;
            ++passed_;
            Event e{};
            e.kind = EventKind::ExpectPassed;
            e.line = x.line;
            e.expected = x.text;
            send_(std::move(e), nowMs / 1000.0);
        }
    }
    // Resets only the flags set above; one left standing would make its expectation due again next
    // frame.
    for (size_t i : dueNow)
        dueNow_[i] = 0;
}

void Checks::Finish()
{
    for (size_t i = 0; i < s_.expect.size(); ++i) {
        const Expectation& x = s_.expect[i];
        if (done_[i])
            continue;
        if (x.trigger == Trigger::AtStation && !seenStanding_[i].empty())
            Fail(x, s_.durationMs / 1000.0, seenStanding_[i]);   /* the run ended during the stand */
        else
            Fail(x, s_.durationMs / 1000.0,
                 x.trigger == Trigger::AtStation
                     ? "the train never stood at " + s_.route.stations[x.station].name + "'s stop point"
                     : "the train never passed " + Shortest(x.atM) + " m");
    }
}

} // namespace footplate
