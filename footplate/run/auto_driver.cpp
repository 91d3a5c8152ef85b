/*
** The automatic driver (see auto_driver.h).
*/
#include "auto_driver.h"

#include "common/error.h"
#include "fitting.h"

#include <algorithm>
#include <cmath>

namespace footplate {

namespace {

/* The speed driven where the route sets no limit, km/h. */
constexpr double NO_LIMIT_KMH = 100.0;
/* How far short of a signal at danger the driver aims to stop, m. */
constexpr double SIGNAL_SHORT_M = 20.0;
/* How far ahead the driver looks for limits, stops and signals, m. */
constexpr double LOOKAHEAD_M = 5000.0;
/* Below the line speed less its margin by this much the driver takes full power; above it by this
   much it brakes, km/h. Between, it holds the speed with a notch of power or none. */
constexpr double FULL_POWER_BELOW_KMH = 2.0;
constexpr double BRAKE_ABOVE_KMH = 2.0;
/* Having reached the speed, the driver coasts until it has fallen by this much, km/h. */
constexpr double COAST_KMH = 1.0;
/* The driver is down to a lower limit this far before its post, m, so that a TPWS overspeed sensor
   laid on the approach finds the train at the new speed. */
constexpr double LIMIT_LEAD_M = 150.0;
/* A standing driver does not start against a signal at danger this near, m: the starter is in sight. */
constexpr double IN_SIGHT_M = 400.0;
/* Braking for a target ends when it needs less than this part of the planned rate. */
constexpr double BRAKING_ENDS = 0.3;

double KmhToMs(double kmh) { return kmh / 3.6; }

/* One action of the automatic driver; a key's by its name. */
DriverActed Auto(ActionKind action, int32_t value, const char* keyName = "")
{
    DriverActed a;
    a.by = Actor::AutoDriver;
    a.action = action;
    a.value = value;
    a.keyName = keyName;
    return a;
}

} // namespace

AutoDriving::AutoDriving(const Scenario& s, const Line& line) : s_(s), line_(line), lastLocationM_(s.startLocationM)
{
    auto fit = [&](Prompt& p, const char* channel, bool sound, const char* key) {
        try {
            p.index = FindChannel(s.fitting, channel, sound);
            p.key = FindKey(s.fitting, key);
            p.sound = sound;
            p.fitted = true;
            p.keyName = key;
        } catch (const Error&) {
            p.fitted = false;   /* a train without it: nothing to answer */
        }
    };
    fit(aws_, "AWSAlrm.wav", true, "AWSAckn.key");
    fit(vigilance_, "Vigl.bmp", false, "ViglAckn.key");
    /* The stations at or behind the start are behind the driver. */
    const std::vector<StationState>& stations = line_.stations();
    while (nextStation_ < stations.size() &&
           (stations[nextStation_].stop == nullptr ||
            s.startLocationM >= stations[nextStation_].stop->atM - stations[nextStation_].stop->backwardM))
        ++nextStation_;
}

void AutoDriving::Watch(Prompt& p, bool ignored, const DriverView& v, std::vector<DriverActed>& out)
{
    if (!p.fitted)
        return;
    const int32_t value = p.sound ? v.sound[p.index] : v.panel[p.index];
    /* A horn sounds while it loops at any volume; a lamp shows while lit. */
    const bool shows = p.sound ? value > ATS_SOUND_STOP && value <= 0 : value != 0;
    if (shows && !p.was && !ignored)
        p.answerAt = v.nowMs + s_.autoDriver.reactionMs;
    p.was = shows;
    if (v.nowMs >= p.answerAt) {
        p.answerAt = INT64_MAX;
        out.push_back(Auto(ActionKind::Press, p.key, p.keyName));
    }
}

double AutoDriving::PlanRate() const
{
    return s_.deceleration * s_.autoDriver.serviceNotch / s_.brakeNotches + s_.resistance;
}

double AutoDriving::FullServiceRate() const
{
    return s_.deceleration + s_.resistance;
}

/* The least service notch that slows the train by rateKmhS, km/h per s; 0 when coasting does. */
int32_t AutoDriving::NotchFor(double rateKmhS) const
{
    if (rateKmhS <= s_.resistance || s_.deceleration <= 0)
        return 0;
    const double notch = std::ceil((rateKmhS - s_.resistance) * s_.brakeNotches / s_.deceleration - 1e-9);
    return static_cast<int32_t>(std::clamp(notch, 1.0, static_cast<double>(s_.brakeNotches)));
}

void AutoDriving::Handles(int32_t brake, int32_t power, const DriverView& v, std::vector<DriverActed>& out)
{
    /* Power off before the brake goes on, the brake off before power. */
    if (power < v.power)
        out.push_back(Auto(ActionKind::Power, power));
    if (brake != v.brake)
        out.push_back(Auto(ActionKind::Brake, brake));
    if (power > v.power) {
        /* Taking power from off, the driver acknowledges the vigilance device first: a device whose cycle
           is shorter at higher notches would otherwise count the time already run against the shorter
           cycle and brake at once. */
        if (v.power == 0 && vigilance_.fitted && !ignoreVigilance_)
            out.push_back(Auto(ActionKind::Press, vigilance_.key, vigilance_.keyName));
        out.push_back(Auto(ActionKind::Power, power));
    }
}

/* The rate of braking, km/h per s, that slows the train from speedKmh to kmh in dM metres; any rate at
   all when the place is already reached. */
double RateToSlow(double speedKmh, double kmh, double dM)
{
    if (dM <= 0)
        return 1e9;
    return (KmhToMs(speedKmh) * KmhToMs(speedKmh) - KmhToMs(kmh) * KmhToMs(kmh)) / (2 * dM) * 3.6;
}

std::vector<DriverActed> AutoDriving::Decide(const DriverView& v)
{
    std::vector<DriverActed> out;
    Watch(aws_, ignoreAws_, v, out);
    Watch(vigilance_, ignoreVigilance_, v, out);
    if (!passedAtDanger_ && v.locationM > lastLocationM_) {
        const std::vector<RouteSection>& sections = line_.route().sections;
        for (auto it = line_.SectionsAfter(lastLocationM_); it != sections.end() && it->atM <= v.locationM; ++it)
            passedAtDanger_ = passedAtDanger_ || line_.Aspect(it->index) == 0;
    }
    lastLocationM_ = v.locationM;
    if (passedAtDanger_) {
        /* Past a signal at danger: the train is stopped at once and goes no farther. */
        Handles(s_.brakeNotches + 1, 0, v, out);
        return out;
    }
    switch (phase_) {
    case Phase::Starting: StartUp(v, out); break;
    case Phase::Done: Handles(s_.brakeNotches, 0, v, out); break;
    case Phase::Standing: Stand(v, out); break;
    case Phase::Running:
        if (!Arrived(v, out))
            Drive(v, out);
        break;
    }
    return out;
}

void AutoDriving::StartUp(const DriverView& v, std::vector<DriverActed>& out)
{
    /* The driver takes the reverser forward, then drives. */
    if (v.nowMs >= s_.autoDriver.reactionMs) {
        if (v.reverser != 1)
            out.push_back(Auto(ActionKind::Reverser, 1));
        phase_ = Phase::Running;
    }
}

/* At a station: the doors opened, closed when due, and the train away at the departure time. */
void AutoDriving::Stand(const DriverView& v, std::vector<DriverActed>& out)
{
    const AutoDriver& cfg = s_.autoDriver;
    const RouteStation& station = *line_.stations()[standing_].station;
    Handles(s_.brakeNotches, 0, v, out);
    if (v.nowMs >= doorsAt_) {
        doorsAt_ = INT64_MAX;
        if (!doorsOpen_) {
            doorsOpen_ = true;
            DriverActed open = Auto(ActionKind::Doors, 1);
            open.sideShown = true;
            open.doorsSide = station.doors;
            out.push_back(open);
        } else {
            doorsOpen_ = false;
            out.push_back(Auto(ActionKind::Doors, 0));
            departAt_ = v.nowMs + cfg.reactionMs;
        }
    }
    if (station.terminal)
        return;
    const bool due = v.clockS >= standSinceS_ + station.standS && (!station.departureS || v.clockS >= *station.departureS);
    if (doorsOpen_ && doorsAt_ == INT64_MAX && due && v.nowMs >= doorsOpenedMs_ + cfg.dwellMs)
        doorsAt_ = v.nowMs;   /* closes at once: the driver has watched the time */
    if (!doorsOpen_ && departAt_ == INT64_MAX && doorsAt_ == INT64_MAX && due)
        departAt_ = v.nowMs;
    if (v.nowMs >= departAt_) {
        departAt_ = INT64_MAX;
        phase_ = Phase::Running;
        ++nextStation_;
    }
}

/* Come to stand at the next station's stop point: the stand begins. Passes over the stations behind. */
bool AutoDriving::Arrived(const DriverView& v, std::vector<DriverActed>& out)
{
    const std::vector<StationState>& stations = line_.stations();
    while (nextStation_ < stations.size()) {
        const StationState& st = stations[nextStation_];
        if (st.stop != nullptr && st.stood && Line::StandsAt(*st.stop, v.locationM, v.speedKmh)) {
            phase_ = Phase::Standing;
            standing_ = nextStation_;
            standSinceS_ = v.clockS;
            Handles(s_.brakeNotches, 0, v, out);
            if (st.station->doors != DOORS_NONE) {
                doorsAt_ = v.nowMs + s_.autoDriver.reactionMs;
                doorsOpenedMs_ = doorsAt_;
            }
            if (st.station->terminal && st.station->doors == DOORS_NONE)
                phase_ = Phase::Done;
            return true;
        }
        /* A station passed, or one this train does not stop at, is behind the driver. */
        if (st.stop == nullptr || v.locationM > st.stop->atM + st.stop->forwardM)
            ++nextStation_;
        else
            break;
    }
    return false;
}

/* On the move: braking for what lies ahead, else power to the line speed. */
void AutoDriving::Drive(const DriverView& v, std::vector<DriverActed>& out)
{
    const AutoDriver& cfg = s_.autoDriver;
    const std::vector<StationState>& stations = line_.stations();
    const double dtS = s_.frameMs / 1000.0;
    /* The host gives the train one car. */
    const double limit = line_.LimitOver(v.locationM - s_.carLengthM, v.locationM);
    double cruise = std::max(0.0, (limit > 0 ? limit : NO_LIMIT_KMH) - cfg.marginKmh);
    const double speed = std::fabs(v.speedKmh);
    const double travelM = speed / 3.6 * dtS;   /* a frame of travel before the brake acts */
    /* What the targets ahead ask: the rate of braking needed, km/h per s, and whether a stop is near. */
    double needed = 0;
    bool holdAtStop = false;
    auto target = [&](double atM, double kmh, double holdWithinM) {
        const double d = atM - v.locationM - travelM;
        if (kmh <= 0 && d <= holdWithinM && speed < 1.0) {
            holdAtStop = true;
            return;
        }
        if (kmh > 0 && d <= 0) {
            cruise = std::min(cruise, kmh);   /* down to a lower limit already: hold it */
            return;
        }
        if (speed <= kmh)
            return;
        needed = std::max(needed, RateToSlow(speed, kmh, d));
    };
    const std::vector<RouteLimit>& limits = line_.route().limits;
    for (auto it = line_.LimitsAfter(v.locationM); it != limits.end(); ++it) {
        const RouteLimit& l = *it;
        if (l.atM > v.locationM + LOOKAHEAD_M)
            break;
        if (l.kmh > 0 && l.kmh >= limit && limit > 0)
            continue;
        target(l.atM - LIMIT_LEAD_M, std::max(0.0, (l.kmh > 0 ? l.kmh : NO_LIMIT_KMH) - cfg.marginKmh), 0);
    }
    double stationM = INFINITY;     /* the next stop point */
    if (nextStation_ < stations.size() && stations[nextStation_].stop != nullptr) {
        stationM = stations[nextStation_].stop->atM;
        target(stationM, 0, 0.5);
    }
    double dangerRate = 0;          /* what stopping at the signal at danger itself needs, km/h per s */
    const std::vector<RouteSection>& sections = line_.route().sections;
    for (auto it = line_.SectionsAfter(v.locationM); it != sections.end(); ++it) {
        const RouteSection& section = *it;
        if (section.atM > v.locationM + LOOKAHEAD_M)
            break;
        if (line_.Aspect(section.index) == 0) {
            /* Standing, the driver waits for a signal at danger in sight, unless a platform comes first. */
            target(section.atM - SIGNAL_SHORT_M, 0, stationM < section.atM ? 0.5 : IN_SIGHT_M);
            dangerRate = RateToSlow(speed, 0, section.atM - v.locationM - travelM);
            break;
        }
    }

    if (holdAtStop) {
        braking_ = false;
        Handles(s_.brakeNotches, 0, v, out);
        return;
    }
    /* A signal at danger the full service brake cannot stop at: the emergency brake, until the train stands. */
    if (speed > 0 && (emergency_ || dangerRate > FullServiceRate())) {
        emergency_ = true;
        braking_ = true;
        Handles(s_.brakeNotches + 1, 0, v, out);
        return;
    }
    emergency_ = false;
    /* Braking begins when a target needs the planned rate, and then follows the target down. */
    if (needed >= PlanRate())
        braking_ = true;
    else if (needed < BRAKING_ENDS * PlanRate())
        braking_ = false;
    if (braking_) {
        Handles(NotchFor(needed), 0, v, out);
        return;
    }
    /* Power up to the speed, then coast until it has fallen a little: no hunting notch by notch. */
    int32_t brake = 0, power = 0;
    if (speed < cruise - FULL_POWER_BELOW_KMH)
        power = s_.powerNotches;
    else if (speed < cruise && v.power > 0)
        power = v.power;
    else if (speed < cruise - COAST_KMH)
        power = 1;
    else if (speed > cruise + BRAKE_ABOVE_KMH)
        brake = 1;
    Handles(brake, power, v, out);
}

} // namespace footplate
