/*
** The copy's entry points are the plug-in's own, linked in; the parties'
** requests are read through the probe.
*/
#include "twin.h"

#include "probe.h"
#include "traincontrol.h"

#include <stdexcept>

namespace footplate {

namespace {

/* A Twin has been made in this process: the copy no longer holds its values at load. */
bool twinMade = false;

/* The brake position each braking party holds a request for, -1 for none. */
struct BrakeParty {
    Party party;
    int32_t (*held)();
};

const BrakeParty BRAKE_PARTIES[] = {
    {Party::Aws, [] { return ProbeAwsHolds() ? BrakeNotches() + 1 : -1; }},
    {Party::Tpws, [] { return ProbeTpwsHolds() ? BrakeNotches() + 1 : -1; }},
    {Party::Vigilance, [] { return ProbeVigilanceHolds() ? BrakeNotches() + 1 : -1; }},
    {Party::Overspeed, [] { return ProbeOverspeedHolds() ? BrakeNotches() : -1; }},
    {Party::Doors, ProbeDoorBrakeHeld},
    {Party::Neutral, ProbeNeutralBrakeHeld},
};

/* The requests each power party holds at a notch. */
struct PowerParty {
    Party party;
    int32_t (*count)(int32_t notch);
};

const PowerParty POWER_PARTIES[] = {
    {Party::Doors, [](int32_t n) { return int32_t(n == 0 && ProbeDoorPowerHeld()); }},
    {Party::Gap, ProbeGapPowerCount},
    {Party::EngineKill, [](int32_t n) { return int32_t(n == 0 && ProbeEngineKillHeld()); }},
    {Party::Tank, [](int32_t n) { return int32_t(n == 0 && ProbeTankCutHeld()); }},
    {Party::Temperature, [](int32_t n) { return int32_t(n == 0 && ProbeTemperatureTripHeld()); }},
};

/* The power limits that follow the driver's notch, less what the engine
   cannot give: at the driver's notch they take nothing away. */
struct LimitParty {
    Party party;
    int32_t (*held)();
};

const LimitParty LIMIT_PARTIES[] = {
    {Party::Gearbox, ProbeGearboxPowerHeld},
    {Party::Steam, ProbeSteamPowerHeld},
};

PartySet BrakeHolders()
{
    PartySet set = 0;
    for (const BrakeParty& p : BRAKE_PARTIES)
        if (p.held() == gHandles.brake)
            set |= PartyBit(p.party);
    return set;
}

PartySet PowerHolders()
{
    const int32_t out = gHandles.power;
    PartySet set = 0;
    for (const PowerParty& p : POWER_PARTIES)
        if (p.count(out) > 0)
            set |= PartyBit(p.party);
    for (const LimitParty& p : LIMIT_PARTIES) {
        const int32_t held = p.held();
        if (held == out && held < gDriver.power)
            set |= PartyBit(p.party);
    }
    if (ProbeInterlockCutsPower() && gDriver.power > 0)
        set |= PartyBit(Party::Interlock);
    return set;
}

PartySet ReverserHolders()
{
    const int32_t out = gHandles.reverser;
    PartySet set = 0;
    if (ProbeSteamReverserCount(out) > 0)
        set |= PartyBit(Party::Steam);
    /* The moves at speed are the one party that never withdraws: its
       requests are the neutral ones that neither the driver nor the steam
       model holds. */
    const int32_t latched = ProbeReverserCount(0) - (gDriver.reverser == 0 ? 1 : 0) - ProbeSteamReverserCount(0);
    if (out == 0 && latched > 0)
        set |= PartyBit(Party::MovedAtSpeed);
    return set;
}

} // namespace

Twin::Twin(const std::filesystem::path& libraryPath)
{
    if (twinMade)
        throw std::logic_error("the plug-in's copy runs once per process");
    if (!ProbeSetModulePath(libraryPath.c_str()))
        throw std::runtime_error("the library's path is too long");
    twinMade = true;
    ::Load();
}

Twin::~Twin()
{
    ::Dispose();
}

void Twin::SetVehicleSpec(const ATS_VEHICLESPEC& vehicle) { ::SetVehicleSpec(vehicle); }

void Twin::Initialize(int32_t brakeMode) { ::Initialize(brakeMode); }

ATS_OUTPUTHANDLES Twin::Elapse(const ATS_VEHICLESTATE& state)
{
    return ::Elapse(state, panel_.data(), sound_.data());
}

void Twin::SetPower(int32_t notch) { ::SetPower(notch); }
void Twin::SetBrake(int32_t notch) { ::SetBrake(notch); }
void Twin::SetReverser(int32_t position) { ::SetReverser(position); }
void Twin::KeyDown(int32_t key) { ::KeyDown(key); }
void Twin::KeyUp(int32_t key) { ::KeyUp(key); }
void Twin::HornBlow(int32_t horn) { ::HornBlow(horn); }
void Twin::DoorOpen() { ::DoorOpen(); }
void Twin::DoorClose() { ::DoorClose(); }
void Twin::SetSignal(int32_t signal) { ::SetSignal(signal); }

void Twin::SetBeaconData(int32_t type, int32_t signal, int32_t data, float distance)
{
    ::SetBeaconData(ATS_BEACONDATA{type, signal, distance, data});
}

void Twin::TurnPlayedSounds()
{
    for (int32_t& s : sound_)
        s += s == ATS_SOUND_PLAY;
}

Causes Twin::Holders() const
{
    return Causes{BrakeHolders(), PowerHolders(), ReverserHolders()};
}

} // namespace footplate
