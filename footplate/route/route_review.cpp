/*
** The route review; see route_review.h. The distances are British practice:
** an AWS magnet stands about 180 m (200 yards) on the approach to its signal,
** closer only where a platform is in the way, so one more than 300 m before
** the signal, or past it, is not that signal's; a TPWS train stop stands at
** its signal, within a few metres.
*/
#include "route_review.h"

#include "beacons.h"
#include "common/numbers.h"
#include "common/text.h"
#include "route_findings.h"
#include "route_output.h"
#include "route_syntax.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace footplate {

namespace {

/* How far before its signal an AWS magnet may stand, m, and a train stop. */
constexpr double AWS_FARTHEST_M = 300;
constexpr double TRAIN_STOP_FARTHEST_M = 20;
/* The longest gap in the supply the plug-in takes as one, m, and the highest TPWS set speed, km/h. */
constexpr int32_t LONGEST_GAP_M = 1000;
constexpr int32_t HIGHEST_TPWS_KMH = 250;
/* The rain intensities the plug-in reads. */
constexpr int32_t HIGHEST_RAIN = 100;

class Review {
public:
    explicit Review(Route& r) : r_(r) {}

    void Run()
    {
        for (const RouteBeacon& b : r_.beacons) {
            Data(b);
            Section(b);
        }
        Approaches();
        DoorSides();
    }

private:
    void Add(const RouteSource& at, FindingCode code, const std::string& message)
    {
        const FindingKind& kind = KindOf(code);
        r_.findings.push_back(RouteFinding{at.file, at.line, kind.warning ? "warning" : "note", kind.name, message});
    }

    static std::string Place(double m) { return Shortest(m) + " m"; }

    static std::string Name(const RouteBeacon& b)
    {
        if (const char* name = ReadBeaconName(b.type))
            return std::string("the ") + name + " beacon (" + std::to_string(b.type) + ") at " + Place(b.atM);
        return "the beacon at " + Place(b.atM);
    }

    void Data(const RouteBeacon& b)
    {
        const int32_t d = b.data;
        std::string why;
        if (b.type == BEACON_GAP && d <= 0)
            why = "a gap of " + std::to_string(d) + " m is no gap: the plug-in reads past it";
        else if (b.type == BEACON_GAP && d > LONGEST_GAP_M)
            why = "a gap of " + std::to_string(d) + " m is longer than any in the supply (" +
                  std::to_string(LONGEST_GAP_M) + " m at most): is the data its length in metres?";
        else if (b.type == BEACON_RAIN && (d < 0 || d > HIGHEST_RAIN))
            why = "rain " + std::to_string(d) + " is outside 0 to 100: the plug-in reads past it";
        else if (b.type == BEACON_DOOR_SIDE && d != DOORS_LEFT && d != DOORS_RIGHT && d != DOORS_BOTH && d != DOORS_NONE)
            why = "the door side " + std::to_string(d) + " is not -1 (left), 1 (right), 2 (both) or 0 (none)";
        else if ((b.type == BEACON_TPWS_OSS || b.type == BEACON_TPWS_SPEED) && (d <= 0 || d > HIGHEST_TPWS_KMH))
            why = "its set speed " + std::to_string(d) + " km/h is outside 1 to " + std::to_string(HIGHEST_TPWS_KMH) +
                  (d <= 0 ? ": it trips any moving train" : ": it never trips");
        else if ((b.type == BEACON_AWS || b.type == BEACON_AWS_WARNING || b.type == BEACON_TRAIN_STOP) && d != 0)
            why = "the plug-in does not read its data (" + std::to_string(d) + "); have the section and the data changed "
                  "places?";
        if (!why.empty())
            Add(b.source, FindingCode::BeaconData, Name(b) + ": " + why);
    }

    void Section(const RouteBeacon& b)
    {
        if (b.type != BEACON_AWS && b.type != BEACON_TRAIN_STOP)
            return;
        if (b.section == NEXT_STOP_ASPECT)
            Add(b.source, FindingCode::BeaconWithoutSignal,
                Name(b) + " reports no signal of its own but the next at danger: it always sees danger");
        else if (b.section == 0)
            Add(b.source, FindingCode::BeaconWithoutSignal,
                Name(b) + " reports section 0, the route's start, which no signal begins");
        else if (b.type == BEACON_TRAIN_STOP) {
            const double signal = r_.sections[static_cast<size_t>(b.section)].atM;
            if (signal < b.atM || signal - b.atM > TRAIN_STOP_FARTHEST_M)
                Add(b.source, FindingCode::TrainStopNotAtSignal,
                    Name(b) + " reports the signal at " + Place(signal) + ", not at the train stop: a train stop "
                    "stands at its signal (the section of a signal at the same place: 1 in CSV and RW when written "
                    "before the signal, 0 in BVE 5)");
        }
    }

    /* Every signal that can show a caution has an AWS magnet on its approach. */
    void Approaches()
    {
        /* The sections with a magnet on their approach, found in one pass over the beacons. */
        std::vector<bool> magnet(r_.sections.size(), false);
        for (const RouteBeacon& b : r_.beacons) {
            if ((b.type != BEACON_AWS && b.type != BEACON_AWS_WARNING) || b.section < 0 ||
                static_cast<size_t>(b.section) >= r_.sections.size())
                continue;
            const double signal = r_.sections[static_cast<size_t>(b.section)].atM;
            if (b.atM <= signal && signal - b.atM <= AWS_FARTHEST_M)
                magnet[static_cast<size_t>(b.section)] = true;
        }
        for (const RouteSection& s : r_.sections) {
            if (s.index == 0 || std::all_of(s.aspects.begin(), s.aspects.end(), [](int a) { return a == 0; }))
                continue;   /* the route's start, and buffer stops, which only show danger */
            if (!magnet[static_cast<size_t>(s.index)])
                Add(s.source, FindingCode::SignalWithoutAws,
                    "the signal at " + Place(s.atM) + " (section " + std::to_string(s.index) + ") has no AWS magnet "
                    "(44000) reporting it within " + Shortest(AWS_FARTHEST_M) + " m on its approach; British "
                    "practice puts one about 180 m before it");
        }
    }

    /* A door-side beacon tells the side of the next station the train stops at. */
    void DoorSides()
    {
        /* The farthest stop point of the stations up to each, in the route's order: the first station
           that stops at or beyond a place is the first whose farthest reaches it, found by halving. */
        std::vector<double> farthest;
        double far = -std::numeric_limits<double>::infinity();
        for (const RouteStation& s : r_.stations) {
            const RouteStop* stop = StopPointFor(s, INT32_MAX);
            if (s.stops && stop)
                far = std::max(far, stop->atM);
            farthest.push_back(far);
        }
        for (const RouteBeacon& b : r_.beacons) {
            if (b.type != BEACON_DOOR_SIDE)
                continue;
            const auto first = std::lower_bound(farthest.begin(), farthest.end(), b.atM);
            const RouteStation* next =
                first == farthest.end() ? nullptr : &r_.stations[static_cast<size_t>(first - farthest.begin())];
            if (next && next->doors != b.data)
                Add(b.source, FindingCode::DoorSide,
                    Name(b) + " says the doors open " + Side(b.data) + ", but at " + QuoteEscaped(next->name) +
                        ", the next station, they open " + Side(next->doors));
        }
    }

    static std::string Side(int doors)
    {
        return doors == DOORS_LEFT ? "on the left" : doors == DOORS_RIGHT ? "on the right"
             : doors == DOORS_BOTH ? "on both sides" : doors == DOORS_NONE ? "on neither side"
                                   : "on side " + std::to_string(doors);
    }

    Route& r_;
};

} // namespace

void ReviewRoute(Route& route)
{
    Review(route).Run();
}

} // namespace footplate
