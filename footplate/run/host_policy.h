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

/* Where a start mode puts the driver's brake handle. */
enum class StartBrake { Released, Service, Emergency };

/* A start mode as a scenario names it, what Initialize is given and where it puts the driver's brake. */
struct StartMode {
    const char* name;
    int32_t     initialize;
    StartBrake  brake;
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

    /* The driver's brake handle after Initialize(mode): N+1, N, or released (also for a mode the host
       has no name for). */
    int32_t DriverBrakeAt(int32_t mode, int32_t brakeNotches) const;
    /* Why openBVE would refuse this frame's outputs (empty: it accepts them): the first sound value
       other than -10000 to 0, 1 or 2, or a ConstantSpeed other than 0, 1 or 2. */
    std::string Refusal(const ATS_OUTPUTHANDLES& output, const int32_t* sound) const;
};

extern const HostPolicy BVE_HOST;
extern const HostPolicy OPENBVE_HOST;

/* The policy of a host by its name; null when there is none of that name. */
const HostPolicy* HostPolicyNamed(std::string_view name);

} // namespace footplate

#endif
