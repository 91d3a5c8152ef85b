/*
** The line under a run (see line.h).
*/
#include "line.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace footplate {

namespace {

/* openBVE clears a held departure signal this long before the departure time, s. */
constexpr double OPENBVE_DEPARTURE_LEAD_S = 15;

/* The beacon type a route makes from Track.Rain. */
constexpr int32_t RAIN_BEACON = 21;

/* Below this speed a train stands, km/h. */
constexpr double STANDING_KMH = 1e-9;

/* When openBVE clears a station's held departure signal: the departure time less its lead, else the
   arrival time, time of day in s. */
std::optional<double> OpenBveDepartureDue(const RouteStation& station)
{
    // A station without a departure time falls back to its arrival time with no lead. Departure
    // 36000 s gives 35985; no departure and arrival 35900 gives 35900; with neither the result is
    // empty.
    if (station.departureS)
        return *station.departureS - OPENBVE_DEPARTURE_LEAD_S;
    return station.arrivalS;
}

/* Whether a value of the sorted list lies between from and to, either way round, ends included. */
bool Crossed(const std::vector<double>& sorted, double from, double to)
{
    // Both ends count so that a move back over a value is seen as well: with 10 in the list, going
    // from 9 to 10 clears a hold and going from 10 to 9 sets it again, and both must give true.
    auto it = std::lower_bound(sorted.begin(), sorted.end(), std::min(from, to));
    return it != sorted.end() && *it <= std::max(from, to);
}

// The window is half open: from 1000 until 2000 it is active at 1000 and 1999 but not at 2000, so
// windows that follow each other do not overlap.
bool HoldActive(const SignalHold& h, int64_t nowMs) { return nowMs >= h.fromMs && nowMs < h.untilMs; }

} // namespace

// The route, the holds and the stations are kept as pointers into the scenario, so the scenario
// must outlive the Line. clockS_ and frontM_ take the start values here because the first
// Recompute already judges departure holds by them.
Line::Line(const Scenario& s)
    : route_(&s.route), host_(s.host), holds_(&s.signals), aspects_(s.route.sections.size(), 0),
      clockS_(s.startClockMs / 1000.0), frontM_(s.startLocationM)
{
    for (const RouteStation& station : s.route.stations) {
        StationState st{&station, station.stops ? StopPointFor(station, s.cars) : nullptr};
        if (st.stop != nullptr && station.forcedRedSignal) {
            /* The departure signal: the first section that begins beyond the stop point (sections are in
               travel order, so found by halving rather than a scan a station). */
            const auto beyond = std::upper_bound(s.route.sections.begin(), s.route.sections.end(), st.stop->atM,
                                                 [](double m, const RouteSection& section) { return m < section.atM; });
            // Recompute uses this index as a position in the section list. With no section beyond
            // the stop point heldSection stays -1 and the station holds nothing.
            if (beyond != s.route.sections.end())
                st.heldSection = beyond->index;
        }
        stations_.push_back(st);
    }
    for (size_t i = 0; i < stations_.size(); ++i)
        if (const RouteStop* stop = stations_[i].stop) {
            stops_.push_back(i);
            widestBackwardM_ = std::max(widestBackwardM_, stop->backwardM);
            widestForwardM_ = std::max(widestForwardM_, stop->forwardM);
        }
    // Update finds stops by place and so needs this order; stops_ holds station indices, which
    // leaves stations_ itself in route order.
    std::stable_sort(stops_.begin(), stops_.end(),
                     [&](size_t a, size_t b) { return stations_[a].stop->atM < stations_[b].stop->atM; });
    for (const StationState& st : stations_)
        if (st.heldSection >= 0 && host_->departure != DepartureRule::StoodAndDue) {
            // A station with neither time adds no release time, only its place, which matches how
            // DepartureHeld treats it.
            if (const std::optional<double> due = OpenBveDepartureDue(*st.station))
                releaseTimesS_.push_back(*due);
            releasePlacesM_.push_back(st.stop->atM - st.stop->backwardM);
        }
    std::sort(releaseTimesS_.begin(), releaseTimesS_.end());
    std::sort(releasePlacesM_.begin(), releasePlacesM_.end());
    // Recompute writes one flag for each hold, so the flags must be sized before it runs. The
    // changes it lists are dropped afterwards, since they are measured against the zeros aspects_
    // was filled with.
    holdActive_.assign(s.signals.size(), 0);
    Recompute(0);
    changed_.clear();
}

bool Line::StandsAt(const RouteStop& stop, double locationM, double speedKmh)
{
    return std::fabs(speedKmh) < STANDING_KMH && locationM >= stop.atM - stop.backwardM &&
           locationM <= stop.atM + stop.forwardM;
}

// Works in a fixed order: new stands first, then what changed since the last frame, which needs
// the old clockS_ and frontM_, then storing the new ones, and last Recompute, which reads the
// stored values.
std::vector<size_t> Line::Update(int64_t nowMs, double clockS, double locationM, double speedKmh)
{
    std::vector<size_t> arrived;
    /* Only a standing train comes to stand at a stop point: the stops near it, found by place. */
    if (std::fabs(speedKmh) < STANDING_KMH) {
        // A stop at A can take a train at L when A lies between L less the forward tolerance and L
        // plus the backward one. With widest tolerances of 10 m backward and 5 m forward, a train
        // at 1000 m needs the stops from 995 to 1010 m; StandsAt then applies each stop's own
        // tolerance.
        const double nearest = locationM - widestForwardM_;
        auto it = stops_.begin() + static_cast<std::ptrdiff_t>(stopCursor_.Seek(
                                       stops_, [&](size_t i) { return stations_[i].stop->atM < nearest; }));
        for (; it != stops_.end() && stations_[*it].stop->atM <= locationM + widestBackwardM_; ++it) {
            StationState& st = stations_[*it];
            // The stood flag is not cleared again, so a station is reported as arrived at once,
            // and stoodAtS keeps the first time.
            if (!st.stood && StandsAt(*st.stop, locationM, speedKmh)) {
                st.stood = true;
                st.stoodAtS = clockS;
                arrived.push_back(*it);
            }
        }
        // The stops were met in order of place; callers get station indices in ascending order.
        std::sort(arrived.begin(), arrived.end());
    }
    /* The aspects change only when what holds them does: a stand, a departure time come, a window of a
       held signal opening or closing. */
    bool holdsChanged = false;
    for (size_t i : arrived)
        if (stations_[i].heldSection >= 0) {
            awaiting_.push_back(i);
            holdsChanged = true;
        }
    if (host_->departure != DepartureRule::StoodAndDue) {
        holdsChanged = holdsChanged || Crossed(releaseTimesS_, clockS_, clockS) ||
                       Crossed(releasePlacesM_, frontM_, locationM);
        awaiting_.clear(); /* openBVE's rule asks nothing of a stand */
    }
    // A station without a departure time, or whose time has already come, leaves the list in the
    // frame it entered it, so its signal clears at once.
    for (auto it = awaiting_.begin(); it != awaiting_.end();) {
        const std::optional<double>& departure = stations_[*it].station->departureS;
        if (!departure || clockS >= *departure) {
            it = awaiting_.erase(it);
            holdsChanged = true;
        } else {
            ++it;
        }
    }
    clockS_ = clockS;
    frontM_ = locationM;
    // Compared with the flags of the last Recompute, so a window that opens or closes is noticed
    // once.
    for (size_t i = 0; i < holds_->size(); ++i)
        holdsChanged = holdsChanged || HoldActive((*holds_)[i], nowMs) != (holdActive_[i] != 0);
    if (holdsChanged)
        Recompute(nowMs);
    else
        changed_.clear();
    return arrived;
}

// Under BVE's rule both the stand and the time are needed to clear. Under openBVE's either
// shortfall holds: with the stop at 500 m, 5 m backward tolerance and departure at 36000 s, the
// signal is held at 494 m or at 35984 s, and clear from 495 m and 35985 s on.
bool Line::DepartureHeld(const StationState& st) const
{
    const RouteStation& station = *st.station;
    if (host_->departure == DepartureRule::StoodAndDue)
        return !(st.stood && (!station.departureS || clockS_ >= *station.departureS));
    /* openBVE: a station with neither time holds by place alone. */
    const std::optional<double> due = OpenBveDepartureDue(station);
    return (due && clockS_ < *due) || frontM_ < st.stop->atM - st.stop->backwardM;
}

void Line::Recompute(int64_t nowMs)
{
    const std::vector<RouteSection>& sections = route_->sections;
    const size_t n = sections.size();
    /* Held aspects first: -1 where a section follows the rule. */
    std::vector<int32_t>& held = held_;
    held.assign(n, -1);
    for (const StationState& st : stations_)
        if (st.heldSection >= 0 && DepartureHeld(st))
            held[static_cast<size_t>(st.heldSection)] = 0;
    // Scenario holds are written after the station holds and so override them, even with a clear
    // aspect; of two active holds on one section the later in the list wins.
    for (size_t i = 0; i < holds_->size(); ++i) {
        const SignalHold& h = (*holds_)[i];
        holdActive_[i] = HoldActive(h, nowMs);
        if (holdActive_[i])
            held[static_cast<size_t>(h.section)] = h.aspect;
    }

    changed_.clear();
    /* From the route's end back: each section from the one ahead of it. */
    int freeAhead = INT32_MAX;          /* sections ahead before the first at danger */
    // Going backwards means aspects_[i + 1] already has this pass's value when a value-based
    // section reads it.
    for (size_t i = n; i-- > 0;) {
        const std::vector<int>& aspects = sections[i].aspects;
        int32_t shown;
        if (held[i] >= 0) {
            shown = held[i];
        } else if (freeAhead == INT32_MAX || aspects.empty()) {
            shown = aspects.empty() ? 0 : aspects.back();
        } else if (sections[i].valueBased) {
            // There is a section ahead here, since freeAhead is set only once a later section was
            // held at danger. The first aspect above it is taken, which is the least when the list
            // ascends: with 0, 1, 2, 4 and 1 ahead it shows 2, and with 4 ahead it stays at the
            // last, 4.
            const int32_t ahead = aspects_[i + 1];
            shown = aspects.back();
            for (int a : aspects)
                if (a > ahead) {
                    shown = a;
                    break;
                }
        } else {
            // With aspects 0, 2, 4 and section 5 held at danger, section 4 shows 2 (index 1),
            // section 3 shows 4 (index 2), and section 2 also shows 4, as the index is capped at
            // the end of the list.
            shown = aspects[std::min<size_t>(static_cast<size_t>(freeAhead), aspects.size() - 1)];
        }
        if (shown != aspects_[i])
            changed_.push_back(static_cast<int>(i));
        aspects_[i] = shown;
        // Tests the hold and not the shown aspect, so a section whose own list gives 0 does not
        // restrict those behind it. A section held at another aspect counts as an ordinary one.
        if (held[i] == 0)
            freeAhead = 1;
        else if (freeAhead != INT32_MAX)
            ++freeAhead;
    }
    // Collected from the far end, the changes are turned into travel order.
    std::reverse(changed_.begin(), changed_.end());
}

int Line::SectionAt(double m) const
{
    // With sections at 0, 400 and 900 m, 400 m gives a count of 2 and so section 1. A place before
    // the first section gives 0, as does a route without sections.
    const size_t after = SectionsAfter(m) - route_->sections.begin();
    return after == 0 ? 0 : static_cast<int>(after) - 1;
}

int Line::CurrentSection(double m) const
{
    int section = SectionAt(m);
    if (host_->invisibleSignals)
        while (section > 0 && route_->sections[static_cast<size_t>(section)].invisible)
            --section;
    return section;
}

BeaconSignal Line::Signal(const RouteBeacon& b, double locationM) const
{
    int section = b.section;
    // The search starts from the beacon's place, while the distance below is measured from the
    // train's front and turns negative once the front is past the section's start.
    if (section == NEXT_STOP_ASPECT) {
        /* The next section ahead of the train's that shows danger now. */
        for (size_t i = static_cast<size_t>(CurrentSection(b.atM)) + 1; i < aspects_.size(); ++i)
            if (aspects_[i] == 0) {
                section = static_cast<int>(i);
                break;
            }
    }
    if (section == NEXT_STOP_ASPECT || section >= static_cast<int>(aspects_.size()))
        return {NEXT_STOP_ASPECT, 4, FLT_MAX};
    const double distance = route_->sections[static_cast<size_t>(section)].atM - locationM;
    return {section, aspects_[static_cast<size_t>(section)], static_cast<float>(distance)};
}

double Line::LimitAt(double m) const
{
    auto it = LimitsAfter(m);
    return it == route_->limits.begin() ? 0 : (it - 1)->kmh;
}

double Line::LimitOver(double rearM, double frontM) const
{
    /* The least of the limits in force anywhere along the train; none counts as no limit. */
    const std::vector<RouteLimit>& limits = route_->limits;
    // With 80 from 500 m and 60 from 950 m, a train from 900 to 1000 m gets 60. Were the second
    // limit 100, it would keep 80 until its rear reaches 950 m.
    double least = LimitAt(rearM);
    for (auto it = LimitsAfter(rearM); it != limits.end() && it->atM <= frontM; ++it)
        if (it->kmh > 0 && (least <= 0 || it->kmh < least))
            least = it->kmh;
    return least;
}

std::vector<RouteLimit>::const_iterator Line::LimitsAfter(double m) const
{
    const std::vector<RouteLimit>& limits = route_->limits;
    // Relies on the limits being sorted by place. The lookup moves a mutable cursor although the
    // method is const, so one Line should not be queried from several threads at once.
    return limits.begin() + static_cast<std::ptrdiff_t>(
                                limitCursor_.Seek(limits, [m](const RouteLimit& l) { return l.atM <= m; }));
}

std::vector<RouteSection>::const_iterator Line::SectionsAfter(double m) const
{
    const std::vector<RouteSection>& sections = route_->sections;
    return sections.begin() + static_cast<std::ptrdiff_t>(
                                  sectionCursor_.Seek(sections, [m](const RouteSection& s) { return s.atM <= m; }));
}

RouteStart StationStart(const Route& route, int cars)
{
    if (route.stations.empty() || !route.stations.front().stops)
        return {nullptr, 0, std::nullopt};
    const RouteStation& station = route.stations.front();
    const RouteStop* stop = StopPointFor(station, cars);
    if (stop == nullptr)
        return {nullptr, 0, std::nullopt};
    std::optional<double> clock = station.arrivalS;
    // This can fall below zero: departure at 30 s with a stand of 40 s gives -10, which
    // StartWhereHostDoes does not use.
    if (!clock && station.departureS)
        clock = *station.departureS - station.standS;
    return {&station, stop->atM, clock};
}

void StartWhereHostDoes(Scenario& s, bool locationGiven, bool clockGiven)
{
    const RouteStart start = StationStart(s.route, s.cars);
    if (start.station == nullptr)
        return;
    if (!locationGiven)
        s.startLocationM = start.atM;
    // Times past midnight are brought back into one day: 90000 s becomes 3600 s, or 3600000 ms.
    if (!clockGiven && start.clockS && *start.clockS >= 0)
        s.startClockMs = static_cast<int32_t>(std::llround(std::fmod(*start.clockS, 86400.0) * 1000));
}

StartPlan PlanStart(const Scenario& s)
{
    StartPlan plan;
    const double at = s.startLocationM;
    plan.fromM = at;
    const bool onRoute = !s.routeName.empty();
    if (s.host->startFromRouteStart && onRoute)
        plan.fromM = 0;
    // For a start at 500 m with 20 m cars, openBVE on a route gives the moves -20, 0, 500; without
    // a route it builds the train at 500 m and moves it to 480 and 500. BVE gives none.
    if (s.host->backAndForthAtStart)
        plan.moves = {plan.fromM - s.carLengthM, plan.fromM};
    if (plan.fromM != at)
        plan.moves.push_back(at);
    if (!s.host->startFromRouteStart || !onRoute)
        return plan;
    const RouteStart start = StationStart(s.route, s.cars);
    const RouteStop* stop = start.station ? StopPointFor(*start.station, s.cars) : nullptr;
    // The null test must come first, as it also covers a missing station. A start away from the
    // stop point, or at speed, leaves the doors shut.
    if (stop == nullptr || start.station->doors == DOORS_NONE || !Line::StandsAt(*stop, at, s.startSpeedKmh))
        return plan;
    plan.doors = start.station->doors;
    const double clockS = s.startClockMs / 1000.0;
    // The later of the stand's end and the departure closes the doors: from 36000 s with a 30 s
    // stand, departure at 36060 gives 60000 ms and departure at 36010 gives 30000 ms.
    double closeS = clockS + start.station->standS;
    if (start.station->departureS)
        closeS = std::max(closeS, *start.station->departureS);
    plan.doorsCloseMs = static_cast<int64_t>(std::llround((closeS - clockS) * 1000));
    return plan;
}

bool ReachesPlugin(const RouteBeacon& b, const Route& route, const HostPolicy& host)
{
    // A beacon of the same type that has a source line of its own, or comes from a BVE 5 route,
    // does not count as made from rain and is passed on under both hosts.
    const bool madeFromRain = b.type == RAIN_BEACON && b.source.line == 0 && route.format != RouteFormat::Bve5;
    return host.routeRainBeacons || !madeFromRain;
}

} // namespace footplate
