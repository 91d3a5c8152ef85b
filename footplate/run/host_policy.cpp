/*
** The two hosts' policies (see host_policy.h).
*/
#include "host_policy.h"

#include <cmath>

namespace footplate {

namespace {

/* BVE's Elapse time is the time of day; openBVE's counts on past midnight and wraps only here. */
constexpr int64_t DAY_MS = 86400000;
constexpr int64_t OPENBVE_WRAP_MS = 2073600000;

/* The modes Initialize takes. */
constexpr int32_t BVE_SERVICE = 0, BVE_EMERGENCY = 1, BVE_RELEASED = 2;
constexpr int32_t OPENBVE_SERVICE = -1, OPENBVE_EMERGENCY = 0, OPENBVE_EMERGENCY_NO_SAFETY = 1;

/* openBVE's B67 notch is this share of the brake notches, rounded half to even (.NET's Math.Round). The
   default floating-point rounding mode rounds half to even, which std::nearbyint follows. */
constexpr double B67_SHARE = 0.7;

/* The sound command the simulator leaves after a play-once: "go on as you are". */
constexpr int32_t SOUND_CONTINUE = 2;

} // namespace

const HostPolicy BVE_HOST{"bve",
                          0,
                          {{"emergency", BVE_EMERGENCY, StartBrake::Emergency},
                           {"service", BVE_SERVICE, StartBrake::Service},
                           {"released", BVE_RELEASED, StartBrake::Released}},
                          BVE_RELEASED,
                          true,
                          false,
                          DAY_MS,
                          false,
                          true,
                          DepartureRule::StoodAndDue,
                          false,
                          true,
                          false,
                          false,
                          false,
                          false};

const HostPolicy OPENBVE_HOST{"openbve",
                              1,
                              {{"service", OPENBVE_SERVICE, StartBrake::B67, 1},
                               {"emergency", OPENBVE_EMERGENCY, StartBrake::Emergency},
                               {"emergency-no-safety", OPENBVE_EMERGENCY_NO_SAFETY, StartBrake::Emergency}},
                              OPENBVE_SERVICE,
                              false,
                              true,
                              OPENBVE_WRAP_MS,
                              true,
                              false,
                              DepartureRule::ReachedAndDue,
                              true,
                              false,
                              true,
                              true,
                              true,
                              true};

/* openBVE's B67 notch: its share of the brake notches, rounded half to even. */
static int32_t B67Of(int32_t brakeNotches) { return static_cast<int32_t>(std::nearbyint(B67_SHARE * brakeNotches)); }

int32_t HostPolicy::DriverBrakeAt(int32_t mode, int32_t brakeNotches) const
{
    for (const StartMode& m : startModes)
        if (m.initialize == mode)
            switch (m.brake) {
            case StartBrake::Emergency: return brakeNotches + 1;
            case StartBrake::Service: return brakeNotches;
            case StartBrake::B67: return B67Of(brakeNotches);
            case StartBrake::Released: return 0;
            }
    return 0;
}

int32_t HostPolicy::DriverReverserAt(int32_t mode) const
{
    for (const StartMode& m : startModes)
        if (m.initialize == mode)
            return m.reverser;
    return 0;
}

std::string HostPolicy::Refusal(const ATS_OUTPUTHANDLES& output, const int32_t* sound) const
{
    if (!refusesBadOutputs)
        return {};
    for (int i = 0; i < 256; ++i) {
        const int32_t v = sound[i];
        if (!((v >= ATS_SOUND_STOP && v <= ATS_SOUND_PLAYLOOP) || v == ATS_SOUND_PLAY || v == SOUND_CONTINUE))
            return "sound " + std::to_string(i) + " is " + std::to_string(v) +
                   ", which openBVE refuses (it takes -10000 to 0, 1 or 2)";
    }
    if (output.constantSpeed < 0 || output.constantSpeed > 2)
        return "ConstantSpeed is " + std::to_string(output.constantSpeed) +
               ", which openBVE refuses (it takes 0, 1 or 2)";
    return {};
}

ATS_VEHICLESPEC HostPolicy::VehicleSpec(int32_t brakeNotches, int32_t powerNotches, int32_t atsNotch,
                                        int32_t b67Notch, bool holdBrake, int32_t cars) const
{
    if (atsNotch < 0)
        atsNotch = derivesNotches ? (holdBrake ? 2 : 1) : 0;
    if (b67Notch < 0)
        b67Notch = derivesNotches ? B67Of(brakeNotches) : 0;
    return {brakeNotches, powerNotches, atsNotch, b67Notch, cars};
}

const HostPolicy* HostPolicyNamed(std::string_view name)
{
    for (const HostPolicy* p : {&BVE_HOST, &OPENBVE_HOST})
        if (name == p->name)
            return p;
    return nullptr;
}

} // namespace footplate
