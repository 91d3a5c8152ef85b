/*
** The line under a run on a route: what the route's signals show as the run
** goes, what each of its beacons sends when passed, and where the train
** stands against its stations and speed limits.
**
** Aspects, with no other train on the route: every section shows its last
** aspect, except
**   - a section the scenario holds ([[signal]]), which shows the held aspect
**     while its window lasts;
**   - the departure signal of a station that holds it at danger (the first
**     section beginning after the station's stop point), which shows 0 until
**     the train has stood at the stop point and the departure time has come
**     (BVE), or while the clock is short of the departure time less 15 s or
**     the train's front short of the stop point less its backward tolerance
**     (openBVE);
**   - the sections behind a section held at danger: the k-th section behind
**     it shows its aspect a_k when index-based (its last when its list is
**     shorter), the least of its aspects above the aspect of the section
**     ahead when value-based.
** A section that can show only danger (buffer stops) is no train and holds
** nothing behind it.
**
** Under openBVE a section whose signal stands at no X offset is invisible:
** the train never enters it, so its current section, the one SetSignal
** reports and the one a "next section at danger" beacon searches from, is
** the last visible section begun at or before its front.
**
** The Line keeps a pointer to the scenario's route, which must outlive it.
*/
#ifndef FOOTPLATE_LINE_H
#define FOOTPLATE_LINE_H

#include "host_policy.h"
#include "place_cursor.h"
#include "route/route.h"
#include "scenario.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace footplate {

/* What a route beacon sends when it is passed. */
struct BeaconSignal {
    int     section;         /* the absolute section it reports; NEXT_STOP_ASPECT when none lies ahead at danger */
    int32_t aspect;          /* that section's aspect */
    float   distanceM;       /* m from the train's front to that section's start */
};

/* A station's stop as the train meets it. */
struct StationState {
    const RouteStation* station;
    const RouteStop*    stop;         /* where the train stops; null: it passes the station */
    int                 heldSection = -1; /* the departure signal held at danger until departure; -1 none */
    bool                stood = false;    /* the train has stood at the stop point */
    double              stoodAtS = 0;     /* the time of day it first stood there, s */
};

class Line {
public:
    Line(const Scenario& s);

    const Route& route() const { return *route_; }
    const std::vector<StationState>& stations() const { return stations_; }

    /* Brings the aspects up to the run's time: nowMs since the start, clockS the time of day. The train's
       place and speed tell whether it stands at a stop point. Returns the stations it came to stand at
       this frame, by index. */
    std::vector<size_t> Update(int64_t nowMs, double clockS, double locationM, double speedKmh);

    /* The section the place lies in: the last begun at or before it. */
    int SectionAt(double m) const;
    /* The section a train with its front at m is in, as the host counts it: SectionAt, or under openBVE the
       last visible section begun at or before m. */
    int CurrentSection(double m) const;
    int32_t Aspect(int section) const { return aspects_[static_cast<size_t>(section)]; }
    /* What a route beacon sends with the train's front at locationM. */
    BeaconSignal Signal(const RouteBeacon& b, double locationM) const;
    /* The line speed at a place, km/h; 0 where no limit holds. */
    double LimitAt(double m) const;
    /* The line speed a train from rearM to frontM must keep, km/h, 0 for none: a lower limit holds from
       its post at once, a higher one only once the rear has passed it. */
    double LimitOver(double rearM, double frontM) const;
    /* The first limit, and the first section, that begins beyond m: where a look ahead starts. */
    std::vector<RouteLimit>::const_iterator LimitsAfter(double m) const;
    std::vector<RouteSection>::const_iterator SectionsAfter(double m) const;
    /* Whether the train at locationM at speed stands within the stop's tolerance. */
    static bool StandsAt(const RouteStop& stop, double locationM, double speedKmh);

    /* The sections whose aspect changed at the last Update. */
    const std::vector<int>& changed() const { return changed_; }

private:
    void Recompute(int64_t nowMs);

    /* Whether the station's departure signal is held at danger now. */
    bool DepartureHeld(const StationState& st) const;

    const Route* route_;
    const HostPolicy* host_;
    const std::vector<SignalHold>* holds_;
    std::vector<StationState> stations_;
    std::vector<int32_t> aspects_;     /* each section's aspect now */
    double clockS_ = 0;                /* the time of day of the last Update, s */
    double frontM_ = 0;                /* the train's front at the last Update, m */
    std::vector<int32_t> held_;        /* Recompute's: each section's held aspect, -1 none (kept, so a frame
                                          allocates nothing) */
    std::vector<int> changed_;
    /* So that a frame's cost does not grow with the route: */
    std::vector<size_t> stops_;        /* the stations the train stops at, by stop point */
    double widestBackwardM_ = 0, widestForwardM_ = 0; /* the widest stop tolerances, m */
    std::vector<size_t> awaiting_;     /* stations stood at whose departure signal is still held */
    std::vector<char> holdActive_;     /* each [[signal]] hold's window was open at the last Recompute */
    /* Where the last lookups ended: the next ones start there (the train has moved little). */
    mutable PlaceCursor sectionCursor_, limitCursor_;
    PlaceCursor stopCursor_;
    /* Under openBVE's rule a held departure signal clears when the clock reaches its time or the front its
       place: those times (s) and places (m), sorted, so a frame looks up only whether it crossed one. */
    std::vector<double> releaseTimesS_, releasePlacesM_;
};

/* Where openBVE starts a train on a route: the first station's stop point for the train's cars, with the
   clock at its arrival time, else its departure time less its stand. */
struct RouteStart {
    const RouteStation* station;
    double atM;                       /* m */
    std::optional<double> clockS;     /* time of day, s; none when the station has neither time */
};
/* Null station when the route's first station has no stop point (or there is no station). */
RouteStart StationStart(const Route& route, int cars);

/* Where a scenario the host starts at the route's first station begins when it names no place or time:
   openBVE's start (StationStart) for what it leaves out. */
void StartWhereHostDoes(Scenario& s, bool locationGiven, bool clockGiven);

/* How the host puts the train at its start before the first frame. */
struct StartPlan {
    double fromM = 0;                 /* where the train is built, m: nothing is passed on the way there */
    std::vector<double> moves;        /* the front's places in turn, m, each reached sending every beacon
                                         passed on the way */
    int     doors = DOORS_NONE;       /* the side whose doors the host opens in the first frame */
    int64_t doorsCloseMs = INT64_MAX; /* ms since the start at which it closes them */
};
/* BVE puts the train in place; openBVE moves it back one car length and forward again, and on a route
   builds it at 0 m first and opens the doors of the station it starts at, closing them at the departure
   time (the stand's end when that comes later or there is none). */
StartPlan PlanStart(const Scenario& s);

/* Whether a route beacon reaches the plug-in under the host: openBVE drops the rain beacons a CSV or RW
   route makes from Track.Rain. */
bool ReachesPlugin(const RouteBeacon& b, const Route& route, const HostPolicy& host);

} // namespace footplate

#endif
