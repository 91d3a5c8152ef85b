/*
** Twin: the tool's own copy of the plug-in, linked into the program and
** compiled with the probe, so that it can say which party holds each output
** handle. It is driven with the same calls as the library the tool loads
** (see lockstep.h) and reads the same ATS.cfg: it is told the library's path
** and takes that as its own.
**
** The copy keeps its state in the plug-in's file-level variables, which hold
** their values at load only until the copy is first used: so a process makes
** one Twin at most, and a second is refused. It also holds the plug-in's
** option store, which the configuration readers of the tool (fitting, check)
** use between, never during, the Twin's life.
*/
#ifndef FOOTPLATE_TWIN_TWIN_H
#define FOOTPLATE_TWIN_TWIN_H

#include "causes.h"

#include "atsplugin.h"

#include <array>
#include <cstdint>
#include <filesystem>

namespace footplate {

class Twin {
public:
    /* Takes libraryPath as the copy's own path, so that its initialisation
       reads the configuration of that name, and calls Load. Throws
       std::logic_error when the process has made a Twin before, and
       std::runtime_error when the path is too long for the platform. */
    explicit Twin(const std::filesystem::path& libraryPath);
    /* Calls Dispose. */
    ~Twin();
    Twin(const Twin&) = delete;
    Twin& operator=(const Twin&) = delete;

    /* The entry points, as PluginHost calls them; Elapse passes the copy's
       own panel and sound arrays, which start as the host's do (all 0). */
    void SetVehicleSpec(const ATS_VEHICLESPEC& vehicle);
    void Initialize(int32_t brakeMode);
    ATS_OUTPUTHANDLES Elapse(const ATS_VEHICLESTATE& state);
    void SetPower(int32_t notch);
    void SetBrake(int32_t notch);
    void SetReverser(int32_t position);
    void KeyDown(int32_t key);
    void KeyUp(int32_t key);
    void HornBlow(int32_t horn);
    void DoorOpen();
    void DoorClose();
    void SetSignal(int32_t signal);
    void SetBeaconData(int32_t type, int32_t signal, int32_t data, float distance);

    /* What the simulator does after a frame: every play-once (1) becomes 2. */
    void TurnPlayedSounds();

    const int32_t* PanelArray() const { return panel_.data(); }
    const int32_t* SoundArray() const { return sound_.data(); }

    /* Who holds each output handle now, from the requests each party holds:
       a party is named when its request is the one the output follows (the
       highest brake, the lowest power notch, the reverser position that
       wins). The gearbox and the steam model, whose power requests follow
       the driver's notch, are named only while theirs is below it; the brake
       interlock only while it holds the power at 0 against a driver's notch
       above 0. */
    Causes Holders() const;

private:
    std::array<int32_t, ATS_ARRAY_SIZE> panel_{};
    std::array<int32_t, ATS_ARRAY_SIZE> sound_{};
};

} // namespace footplate

#endif
