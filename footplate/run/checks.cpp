/*
** The checks of a run (see checks.h).
*/
#include "checks.h"

#include "common/numbers.h"
#include "conditions.h"

#include <algorithm>

namespace footplate {

Checks::Checks(const Scenario& s, Send send) : s_(s), send_(std::move(send)), done_(s.expect.size(), 0)
{
    for (size_t i = 0; i < s.expect.size(); ++i)
        if (s.expect[i].trigger == Trigger::AtPlace)
            places_.push_back(i);
    std::stable_sort(places_.begin(), places_.end(),
                     [&](size_t a, size_t b) { return s.expect[a].atM < s.expect[b].atM; });
}

void Checks::Fail(const Expectation& x, double timeS, const std::string& seen)
{
    ++failed_;
    Event e{};
    e.kind = EventKind::ExpectFailed;
    e.text = "expect FAILED (line " + std::to_string(x.line) + "): " + x.text;
    e.line = x.line;
    e.expected = x.text;
    e.seen = seen;
    send_(std::move(e), timeS);
}

void Checks::Check(const FrameState& f, int64_t nowMs, double fromM, double toM, const std::vector<size_t>& arrived)
{
    passedNow_.clear();
    if (f.frame > 0)
        ForEachPassed(places_, cursor_, [&](size_t i) { return s_.expect[i].atM; }, fromM, toM,
                      [&](size_t i) { passedNow_.push_back(i); });
    for (size_t i = 0; i < s_.expect.size(); ++i) {
        const Expectation& x = s_.expect[i];
        if (done_[i])
            continue;
        bool due = false, last = true;
        switch (x.trigger) {
        case Trigger::AtTime: due = nowMs >= x.atMs; break;
        case Trigger::AtPlace: due = std::find(passedNow_.begin(), passedNow_.end(), i) != passedNow_.end(); break;
        case Trigger::AtStation: due = std::find(arrived.begin(), arrived.end(), x.station) != arrived.end(); break;
        default:
            due = nowMs >= x.fromMs;
            last = nowMs >= x.toMs;
            break;
        }
        if (!due)
            continue;
        if (!Holds(x.condition, f)) {
            done_[i] = true;
            Fail(x, nowMs / 1000.0, Seen(x.condition, f));
        } else if (last) {
            done_[i] = true;
            ++passed_;
            Event e{};
            e.kind = EventKind::ExpectPassed;
            e.text = "expect passed (line " + std::to_string(x.line) + "): " + x.text;
            e.line = x.line;
            send_(std::move(e), nowMs / 1000.0);
        }
    }
}

void Checks::Finish()
{
    for (size_t i = 0; i < s_.expect.size(); ++i) {
        const Expectation& x = s_.expect[i];
        if (done_[i])
            continue;
        Fail(x, s_.durationMs / 1000.0,
             x.trigger == Trigger::AtStation
                 ? "the train never stood at " + s_.route.stations[x.station].name + "'s stop point"
                 : "the train never passed " + Shortest(x.atM) + " m");
    }
}

} // namespace footplate
