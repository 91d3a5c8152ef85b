/*
** The in-process host and its invariant checks.
*/
#include "harness.h"

#include "../src/probe.h"
#include "../src/traincontrol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace footplate {

namespace {

// Prints the rule that failed and ends the process. The index counts calls from 0, so the first
// call of a run is call 0. Since it never returns, code after a failed test may take the tested
// condition as true.
[[noreturn]] void Broken(const char* after, long index, const char* what, long long value)
{
    std::fprintf(stderr, "invariant broken after call %ld (%s): %s (%lld)\n", index, after, what, value);
    std::abort();
}

bool IsSoundCommand(int32_t v)
{
    return v == ATS_SOUND_STOP || v == ATS_SOUND_PLAYLOOP || v == ATS_SOUND_PLAY;
}

// Rebuilds the expected request counts from what each party reports holding, then compares them
// with the counters notch by notch. A request withdrawn twice or never withdrawn therefore shows
// up at the call that caused it, even if the output handles still look right.
void CheckArbitration(const char* after, long index)
{
    if (ProbeBrakeCount(0) < 0)
        return;     /* no counters in force: nothing is requested */
    int32_t n = BrakeNotches();
    int32_t p = PowerNotches();
    if (gHandles.brake < 0 || gHandles.brake > n + 1)
        Broken(after, index, "output brake outside 0..N+1", gHandles.brake);
    if (gHandles.power < 0 || gHandles.power > p)
        Broken(after, index, "output power outside 0..P", gHandles.power);
    if (gHandles.reverser < -1 || gHandles.reverser > 1)
        Broken(after, index, "output reverser outside -1..1", gHandles.reverser);

    int32_t emergencies = ProbeAwsHolds() + ProbeTpwsHolds() + ProbeVigilanceHolds();
    /* The position each party holds a brake request for, -1 for none. */
    const int32_t held[] = {
        gDriver.brake, ProbeNeutralBrakeHeld(), ProbeDoorBrakeHeld(), ProbeAwsHolds() ? n + 1 : -1,
        ProbeTpwsHolds() ? n + 1 : -1, ProbeVigilanceHolds() ? n + 1 : -1, ProbeOverspeedHolds() ? n : -1,
    };
    // Stays -1 when no brake request is found. The output brake has already been checked to be at
    // least 0, so a state without a single brake request fails the comparison after the loop.
    int32_t highest = -1;
    for (int32_t notch = 0; notch <= n + 1; ++notch) {
        int32_t expected = 0;
        // A held position of -1 matches no notch, because the loop starts at 0. Parties at the
        // same notch add up: with N = 7, the driver at 8 and the AWS holding, notch 8 must count
        // exactly 2.
        for (int32_t position : held)
            expected += position == notch;
        int32_t count = ProbeBrakeCount(notch);
        if (count != expected)
            Broken(after, index, "brake count differs from the requests held at notch", notch);
        if (count > 0)
            highest = notch;
    }
    if (gHandles.brake != highest)
        Broken(after, index, "output brake is not the highest requested", gHandles.brake);
    if (emergencies > 0 && gHandles.brake != n + 1)
        Broken(after, index, "an emergency request is held but the brake is", gHandles.brake);
    // Less-than rather than unequal, because a stronger request may be in force as well: with N =
    // 7 the overspeed control asks for 7, and an emergency at 8 still satisfies it.
    if (ProbeOverspeedHolds() && gHandles.brake < n)
        Broken(after, index, "the overspeed request is held but the brake is", gHandles.brake);

    /* The power notch each party of one request holds, -1 for none; the gaps may hold several. */
    const int32_t heldPower[] = {
        gDriver.power, ProbeDoorPowerHeld() ? 0 : -1, ProbeEngineKillHeld() ? 0 : -1, ProbeTankCutHeld() ? 0 : -1,
        ProbeTemperatureTripHeld() ? 0 : -1, ProbeGearboxPowerHeld(), ProbeSteamPowerHeld(),
    };
    for (int32_t notch = 0; notch <= p; ++notch) {
        // Gaps start the sum as a count, since several can hold the same notch. With two gaps and
        // the driver at notch 3, the counter there must read 3.
        int32_t expected = ProbeGapPowerCount(notch);
        for (int32_t position : heldPower)
            expected += position == notch;
        if (ProbePowerCount(notch) != expected)
            Broken(after, index, "power count differs from the requests held at notch", notch);
    }
    if (ProbeInterlockCutsPower() && gHandles.power != 0)
        Broken(after, index, "the brake interlock is in force but the power is", gHandles.power);
    if (ProbePowerCount(gDriver.power) < 1)
        Broken(after, index, "the driver's power is not requested", gDriver.power);
    if (gHandles.power > gDriver.power)
        Broken(after, index, "output power above the driver's", gHandles.power);

    /* Forward and backward are requested by the driver and the steam model
       alone; neutral also by every reverser move at speed that latched it. */
    for (int32_t r = -1; r <= 1; ++r) {
        const int32_t held = (gDriver.reverser == r) + ProbeSteamReverserCount(r);
        const int32_t count = ProbeReverserCount(r);
        // An exact match is required for forward and backward, but only a lower bound for neutral.
        if (r == 0 ? count < held : count != held)
            Broken(after, index, "reverser count differs from the requests held at", r);
    }
    if (ProbeReverserCount(gDriver.reverser) < 1)
        Broken(after, index, "the driver's reverser is not requested", gDriver.reverser);
    // Neutral wins over a direction: with the driver in forward and a neutral request latched,
    // both counts are 1 and the output must be 0.
    if (ProbeReverserCount(0) > 0 && gHandles.reverser != 0)
        Broken(after, index, "neutral is requested but the reverser is", gHandles.reverser);
}

} // namespace

// The guard words must be in place before the first call is checked, as the zeros the members
// start with would count as changed guards.
InProcessHost::InProcessHost()
{
    Fill(host_);
    Fill(other_);
    Load();
}

InProcessHost::~InProcessHost()
{
    Dispose();
}

// Writes the guard word over the whole of both arrays first, then resets the elements between the
// fences, so the second loop must come after the other two.
void InProcessHost::Fill(Arrays& a)
{
    for (int32_t& w : a.panel)
        w = GUARD_WORD;
    for (int32_t& w : a.sound)
        w = GUARD_WORD;
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i) {
        a.Panel()[i] = 0;
        a.Sound()[i] = ATS_SOUND_STOP;
    }
}

// Judges only the sound elements that differ from the copy taken before the call. Run itself turns
// a played command into 2, which is no valid command, and such an element must pass as long as the
// plug-in leaves it alone.
void InProcessHost::CheckArrays(const char* after, long index, Arrays& a, const int32_t* soundBefore)
{
    for (int i = 0; i < GUARD; ++i) {
        if (a.panel[i] != GUARD_WORD || a.panel[GUARD + ATS_ARRAY_SIZE + i] != GUARD_WORD)
            Broken(after, index, "a word beside the panel array changed at guard", i);
        if (a.sound[i] != GUARD_WORD || a.sound[GUARD + ATS_ARRAY_SIZE + i] != GUARD_WORD)
            Broken(after, index, "a word beside the sound array changed at guard", i);
    }
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i)
        if (a.Sound()[i] != soundBefore[i] && !IsSoundCommand(a.Sound()[i]))
            Broken(after, index, "a sound command outside -10000, 0, 1 was written", a.Sound()[i]);
}

// Copies the sounds, makes the call, then checks both pairs of arrays and the arbitration,
// whatever kind of call it was.
void InProcessHost::Run(const ScriptCall& call)
{
    int32_t hostBefore[ATS_ARRAY_SIZE];
    int32_t otherBefore[ATS_ARRAY_SIZE];
    std::memcpy(hostBefore, host_.Sound(), sizeof hostBefore);
    std::memcpy(otherBefore, other_.Sound(), sizeof otherBefore);

    // Stays null for calls that are not frames. It selects the arrays for the shared Elapse below
    // and later limits the checks of the returned handles to frames.
    Arrays* framed = nullptr;
    switch (call.op) {
    case ScriptOp::SetVehicleSpec: SetVehicleSpec(ATS_VEHICLESPEC{call.a, call.b, 0, 0, 1}); break;
    case ScriptOp::Initialize: Initialize(call.a); break;
    case ScriptOp::Elapse: framed = &host_; break;
    case ScriptOp::ElapseOther: framed = &other_; break;
    case ScriptOp::SetPower: SetPower(call.a); break;
    case ScriptOp::SetBrake: SetBrake(call.a); break;
    case ScriptOp::SetReverser: SetReverser(call.a); break;
    case ScriptOp::KeyDown: KeyDown(call.a); break;
    case ScriptOp::KeyUp: KeyUp(call.a); break;
    case ScriptOp::HornBlow: HornBlow(call.a); break;
    case ScriptOp::DoorOpen: DoorOpen(); break;
    case ScriptOp::DoorClose: DoorClose(); break;
    case ScriptOp::SetSignal: SetSignal(call.a); break;
    case ScriptOp::SetBeaconData: SetBeaconData(ATS_BEACONDATA{call.a, call.b, 0.0f, call.c}); break;
    case ScriptOp::Count: break;
    }
    ATS_OUTPUTHANDLES out{};
    if (framed != nullptr)
        out = Elapse(call.state, framed->Panel(), framed->Sound());

    const char* name = ScriptOpName(call.op);
    long index = calls_++;
    CheckArrays(name, index, host_, hostBefore);
    CheckArrays(name, index, other_, otherBefore);
    CheckArbitration(name, index);
    if (framed != nullptr) {
        // The value reported is the brake, whichever of the three handles differs.
        if (out.brake != gHandles.brake || out.power != gHandles.power || out.reverser != gHandles.reverser)
            Broken(name, index, "Elapse returned other handles than the output", out.brake);
        if (out.constantSpeed != 0)
            Broken(name, index, "the fourth output field is not 0", out.constantSpeed);
        /* The host has played each play-once command; a later 1 is a new play. */
        for (int i = 0; i < ATS_ARRAY_SIZE; ++i)
            if (framed->Sound()[i] == ATS_SOUND_PLAY)
                framed->Sound()[i] = 2;
    }
}

} // namespace footplate
