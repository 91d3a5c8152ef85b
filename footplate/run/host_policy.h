/*
** How a host drives a plug-in, where the simulators differ: one small policy
** the run is given. "bve" is BVE's way (and the default); "openbve" is
** openBVE's with a legacy Win32 plug-in: its horn and start-mode numbers,
** SetSignal only when the aspect changes, the back-and-forward move before
** the first frame, a clock that counts on past midnight, the refusal of
** outputs it does not accept, and no reverser sent again after a jump.
*/
#ifndef FOOTPLATE_HOST_POLICY_H
#define FOOTPLATE_HOST_POLICY_H

#include "atsplugin.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace footplate {

/* Where a start mode puts the driver's brake handle: released, full service N, openBVE's B67 notch
   (0.7 N rounded half to even), or emergency N+1. */
enum class StartBrake { Released, Service, B67, Emergency };

/* When a station's departure signal, held at danger, clears. */
enum class DepartureRule {
    StoodAndDue,      /* BVE: once the train has stood at the stop point and the departure time has come */
    ReachedAndDue,    /* openBVE: while the train's front is at or beyond the stop point less its backward
                         tolerance and the clock has reached the departure time less 15 s (the arrival time
                         when the station has no departure time) */
};

/* A start mode as a scenario names it, what Initialize is given and where it puts the driver's handles. */
struct StartMode {
    const char* name;
    int32_t     initialize;
    StartBrake  brake;
    int32_t     reverser = 0;   /* openBVE's start in service has the reverser forward */
};

struct HostPolicy {
    const char* name;                    /* as [run] host names it */
    int32_t hornBase;                    /* the host's number of the primary horn: scenario horn h goes as h + this */
    std::vector<StartMode> startModes;   /* by name; "released" only where the host has it */
    int32_t defaultStart;                /* Initialize's mode when the scenario names none */
    bool    signalOnEveryEntry;          /* SetSignal on entering a section even at the same aspect */
    bool    backAndForthAtStart;         /* the train moved back one car length and forward before the first frame */
    int64_t clockWrapMs;                 /* the time of day given to Elapse counts from 0 up to this, ms */
    bool    refusesBadOutputs;           /* a sound value or ConstantSpeed it does not accept ends the run */
    bool    reverserAfterJump;           /* SetReverser is sent again after a jump */
    DepartureRule departure;             /* when a held departure signal clears */
    bool    invisibleSignals;            /* a section whose signal stands at no X offset is never entered */
    bool    routeRainBeacons;            /* a CSV or RW route's Track.Rain reaches the plug-in as beacons */
    bool    startFromRouteStart;         /* on a route the train is built at 0 m and moved to its start,
                                            passing every beacon between; at a station's stop point the
                                            doors open in the first frame and close at departure */
    bool    derivesNotches;              /* AtsNotch and B67Notch come from the brake notches when the
                                            scenario gives none */
    bool    soundCopyFromZero;           /* the host's copy of the sound array starts at 0, so a loop at
                                            full volume (0) written in the first frame never starts */
    bool    emergencyReleaseViaService;  /* from emergency the brake goes first to full service N */

    /* The driver's brake handle after Initialize(mode): N+1, N, the B67 notch, or released (also for a mode
       the host has no name for). */
    int32_t DriverBrakeAt(int32_t mode, int32_t brakeNotches) const;
    /* The driver's reverser after Initialize(mode). */
    int32_t DriverReverserAt(int32_t mode) const;
    /* Why openBVE would refuse this frame's outputs (empty: it accepts them): the first sound value
       other than -10000 to 0, 1 or 2, or a ConstantSpeed other than 0, 1 or 2. */
    std::string Refusal(const ATS_OUTPUTHANDLES& output, const int32_t* sound) const;
    /* What SetVehicleSpec sends at the start: the notches, the ATS and B67 notches (the scenario's, else derived
       where the host derives them: AtsNotch 1, 2 with a hold brake; B67Notch 0.7 N rounded half to even),
       and the cars. atsNotch or b67Notch below 0: not given. */
    ATS_VEHICLESPEC VehicleSpec(int32_t brakeNotches, int32_t powerNotches, int32_t atsNotch, int32_t b67Notch,
                                bool holdBrake, int32_t cars) const;
};

extern const HostPolicy BVE_HOST;
extern const HostPolicy OPENBVE_HOST;

/* The policy of a host by its name; null when there is none of that name. */
const HostPolicy* HostPolicyNamed(std::string_view name);

} // namespace footplate

#endif
