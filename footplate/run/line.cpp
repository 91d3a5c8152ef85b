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

} // namespace

Line::Line(const Scenario& s)
    : route_(&s.route), host_(s.host), holds_(&s.signals), aspects_(s.route.sections.size(), 0),
      clockS_(s.startClockMs / 1000.0), frontM_(s.startLocationM)
{
    for (const RouteStation& station : s.route.stations) {
        StationState st{&station, station.stops ? StopPointFor(station, s.cars) : nullptr};
        if (st.stop != nullptr && station.forcedRedSignal) {
            /* The departure signal: the first section that begins beyond the stop point. */
            for (const RouteSection& section : s.route.sections)
                if (section.atM > st.stop->atM) {
                    st.heldSection = section.index;
                    break;
                }
        }
        stations_.push_back(st);
    }
    Recompute(0);
    changed_.clear();
}

bool Line::StandsAt(const RouteStop& stop, double locationM, double speedKmh)
{
    return std::fabs(speedKmh) < STANDING_KMH && locationM >= stop.atM - stop.backwardM &&
           locationM <= stop.atM + stop.forwardM;
}

std::vector<size_t> Line::Update(int64_t nowMs, double clockS, double locationM, double speedKmh)
{
    std::vector<size_t> arrived;
    for (size_t i = 0; i < stations_.size(); ++i) {
        StationState& st = stations_[i];
        if (st.stop != nullptr && !st.stood && StandsAt(*st.stop, locationM, speedKmh)) {
            st.stood = true;
            st.stoodAtS = clockS;
            arrived.push_back(i);
        }
    }
    clockS_ = clockS;
    frontM_ = locationM;
    Recompute(nowMs);
    return arrived;
}

bool Line::DepartureHeld(const StationState& st) const
{
    const RouteStation& station = *st.station;
    if (host_->departure == DepartureRule::StoodAndDue)
        return !(st.stood && (!station.departureS || clockS_ >= *station.departureS));
    /* openBVE: the departure time less its lead, else the arrival time; a station with neither holds by
       place alone. */
    std::optional<double> due = station.arrivalS;
    if (station.departureS)
        due = *station.departureS - OPENBVE_DEPARTURE_LEAD_S;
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
    for (const SignalHold& h : *holds_)
        if (nowMs >= h.fromMs && nowMs < h.untilMs)
            held[static_cast<size_t>(h.section)] = h.aspect;

    changed_.clear();
    /* From the route's end back: each section from the one ahead of it. */
    int freeAhead = INT32_MAX;          /* sections ahead before the first at danger */
    for (size_t i = n; i-- > 0;) {
        const std::vector<int>& aspects = sections[i].aspects;
        int32_t shown;
        if (held[i] >= 0) {
            shown = held[i];
        } else if (freeAhead == INT32_MAX || aspects.empty()) {
            shown = aspects.empty() ? 0 : aspects.back();
        } else if (sections[i].valueBased) {
            const int32_t ahead = aspects_[i + 1];
            shown = aspects.back();
            for (int a : aspects)
                if (a > ahead) {
                    shown = a;
                    break;
                }
        } else {
            shown = aspects[std::min<size_t>(static_cast<size_t>(freeAhead), aspects.size() - 1)];
        }
        if (shown != aspects_[i])
            changed_.push_back(static_cast<int>(i));
        aspects_[i] = shown;
        if (held[i] == 0)
            freeAhead = 1;
        else if (freeAhead != INT32_MAX)
            ++freeAhead;
    }
    std::reverse(changed_.begin(), changed_.end());
}

int Line::SectionAt(double m) const
{
    const std::vector<RouteSection>& sections = route_->sections;
    auto it = std::upper_bound(sections.begin(), sections.end(), m,
                               [](double x, const RouteSection& s) { return x < s.atM; });
    return it == sections.begin() ? 0 : static_cast<int>(it - sections.begin()) - 1;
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
    double kmh = 0;
    for (const RouteLimit& l : route_->limits) {
        if (l.atM > m)
            break;
        kmh = l.kmh;
    }
    return kmh;
}

double Line::LimitOver(double rearM, double frontM) const
{
    /* The least of the limits in force anywhere along the train; none counts as no limit. */
    double least = LimitAt(rearM);
    for (const RouteLimit& l : route_->limits) {
        if (l.atM <= rearM)
            continue;
        if (l.atM > frontM)
            break;
        if (l.kmh > 0 && (least <= 0 || l.kmh < least))
            least = l.kmh;
    }
    return least;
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
    if (s.host->backAndForthAtStart)
        plan.moves = {plan.fromM - s.carLengthM, plan.fromM};
    if (plan.fromM != at)
        plan.moves.push_back(at);
    if (!s.host->startFromRouteStart || !onRoute)
        return plan;
    const RouteStart start = StationStart(s.route, s.cars);
    const RouteStop* stop = start.station ? StopPointFor(*start.station, s.cars) : nullptr;
    if (stop == nullptr || start.station->doors == DOORS_NONE || !Line::StandsAt(*stop, at, s.startSpeedKmh))
        return plan;
    plan.doors = start.station->doors;
    const double clockS = s.startClockMs / 1000.0;
    double closeS = clockS + start.station->standS;
    if (start.station->departureS)
        closeS = std::max(closeS, *start.station->departureS);
    plan.doorsCloseMs = static_cast<int64_t>(std::llround((closeS - clockS) * 1000));
    return plan;
}

bool ReachesPlugin(const RouteBeacon& b, const Route& route, const HostPolicy& host)
{
    const bool madeFromRain = b.type == RAIN_BEACON && b.source.line == 0 && route.format != RouteFormat::Bve5;
    return host.routeRainBeacons || !madeFromRain;
}

} // namespace footplate
