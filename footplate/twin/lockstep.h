/*
** Lockstep: the library the tool loads (through PluginHost) and, beside it,
** the tool's own copy of the plug-in (Twin), driven by the same calls with
** the same arguments and the same vehicle state. After every call the
** copy's outputs (the handles Elapse returns, every panel element and every
** sound command) are compared with the library's, so the causes the copy
** names are the library's own: a library that behaves otherwise (another
** version, another plug-in) ends the run at the first difference.
**
** Without a copy, the calls go to the library alone and no causes are known.
** The Lockstep uses the host and the copy it is given for its whole life.
*/
#ifndef FOOTPLATE_TWIN_LOCKSTEP_H
#define FOOTPLATE_TWIN_LOCKSTEP_H

#include "twin.h"

#include "plugin_host.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

namespace footplate {

/* The library's outputs differ from the copy's. what() says where:
   "first difference at frame 12: after Elapse the brake is 0, not 8" (the
   library's value, then the copy's). */
struct LockstepDifference : std::runtime_error {
    int64_t frame;   /* Elapse calls made before the call that differed */
    LockstepDifference(const std::string& what, int64_t frame_) : std::runtime_error(what), frame(frame_) {}
};

class Lockstep {
public:
    /* twin may be null: the library runs alone. */
    Lockstep(PluginHost& host, std::unique_ptr<Twin> twin);

    /* The calls, to the library and then to the copy; each throws
       LockstepDifference when the outputs then differ. */
    void SetVehicleSpec(int32_t brakeNotches, int32_t powerNotches) { SetVehicleSpec({brakeNotches, powerNotches, 0, 0, 1}); }
    void SetVehicleSpec(const ATS_VEHICLESPEC& vehicle);
    void Initialize(int32_t brakeMode);
    void SetPower(int32_t notch);
    void SetBrake(int32_t notch);
    void SetReverser(int32_t position);
    void KeyDown(int32_t key);
    void KeyUp(int32_t key);
    void HornBlow(int32_t horn);
    void DoorOpen();
    void DoorClose();
    void SetSignal(int32_t signal);
    void SetBeaconData(int32_t type, int32_t signal, int32_t data, float distance = 0.0f); /* distance: m to the section */
    /* Elapse with the vehicle state below, without the play-once turn ... */
    ATS_OUTPUTHANDLES ElapseUnturned();
    /* ... which this then makes in both. */
    void TurnPlayedSounds();

    /* The vehicle state passed with the next Elapse: the host's. */
    ATS_VEHICLESTATE& state;

    /* What the host sees: the library's arrays. */
    int32_t Panel(int index) const { return host_.Panel(index); }
    int32_t Sound(int index) const { return host_.Sound(index); }
    const int32_t* PanelArray() const { return host_.PanelArray(); }
    const int32_t* SoundArray() const { return host_.SoundArray(); }

    /* True when a copy runs beside the library. */
    bool HasCauses() const { return twin_ != nullptr; }
    /* Who holds each handle now; all "driver" without a copy. */
    Causes Holders() const;

private:
    /* A call of one integer argument, to both. */
    void One(const char* entry, void (PluginHost::*library)(int32_t), void (Twin::*copy)(int32_t), int32_t value);
    /* Throws LockstepDifference when the outputs differ after the call
       entry(args); library and copy are the handles an Elapse returned. */
    void Check(const char* entry, std::initializer_list<int32_t> args, const ATS_OUTPUTHANDLES* library = nullptr,
               const ATS_OUTPUTHANDLES* copy = nullptr) const;

    PluginHost& host_;
    std::unique_ptr<Twin> twin_;
    int64_t frames_ = 0;   /* Elapse calls made */
};

} // namespace footplate

#endif
