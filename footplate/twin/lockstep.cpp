/*
** Driving the library and the copy in lockstep, and comparing their outputs.
*/
#include "lockstep.h"

#include <cstring>

namespace footplate {

namespace {

/* "KeyDown(0)", "SetBeaconData(44000, 1, 0)", "Elapse": a call as a message names it. */
std::string CallText(const char* entry, std::initializer_list<int32_t> args)
{
    std::string text = entry;
    // A call without arguments is named bare, without parentheses, as in "DoorOpen".
    if (args.size() == 0)
        return text;
    text += '(';
    for (const int32_t* a = args.begin(); a != args.end(); ++a)
        text += (a == args.begin() ? "" : ", ") + std::to_string(*a);
    return text + ')';
}

/* The first index at which two arrays of the host's size differ, or -1. */
int FirstDifference(const int32_t* a, const int32_t* b)
{
    // Equal arrays are settled by this one comparison; the loop runs only after a difference, to
    // find its lowest index.
    if (std::memcmp(a, b, sizeof(int32_t) * ATS_ARRAY_SIZE) == 0)
        return -1;
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i)
        if (a[i] != b[i])
            return i;
    return -1;
}

/* "the brake is 0, not 8": what the library shows, then what the copy does. */
std::string Is(const std::string& what, int32_t library, int32_t copy)
{
    return what + " is " + std::to_string(library) + ", not " + std::to_string(copy);
}

} // namespace

// The member state is declared ahead of host_ and so is bound first; it has to come from the
// parameter, since host_ is not yet set at that point.
Lockstep::Lockstep(PluginHost& host, std::unique_ptr<Twin> twin)
    : state(host.state), host_(host), twin_(std::move(twin))
{
}

Causes Lockstep::Holders() const
{
    return twin_ ? twin_->Holders() : Causes{};
}

// Needs a copy: twin_ is used without a test, so callers ask for it first. The two handle pointers
// are given together or both left null; library alone decides whether handles are compared. The
// search goes handles, panel, sounds and stops at the first difference, so one message names one
// value even when several differ.
void Lockstep::Check(const char* entry, std::initializer_list<int32_t> args, const ATS_OUTPUTHANDLES* library,
                     const ATS_OUTPUTHANDLES* copy) const
{
    std::string seen;
    if (library != nullptr) {
        const struct {
            const char* name;
            int32_t library, copy;
        } handles[] = {{"the brake", library->brake, copy->brake},
                       {"the power", library->power, copy->power},
                       {"the reverser", library->reverser, copy->reverser},
                       {"the fourth output field", library->constantSpeed, copy->constantSpeed}};
        // The order of the rows decides what is reported: if both the brake and the power differ,
        // only the brake is named.
        for (const auto& h : handles) {
            if (h.library != h.copy) {
                seen = Is(h.name, h.library, h.copy);
                break;
            }
        }
    }
    const int32_t* panel = host_.PanelArray();
    const int32_t* sound = host_.SoundArray();
    // The arrays are compared after every kind of call, not just Elapse, but a handle difference
    // already found takes precedence over them.
    if (seen.empty()) {
        if (int i = FirstDifference(panel, twin_->PanelArray()); i >= 0)
            seen = Is("panel element " + std::to_string(i), panel[i], twin_->PanelArray()[i]);
        else if (int j = FirstDifference(sound, twin_->SoundArray()); j >= 0)
            seen = Is("sound " + std::to_string(j), sound[j], twin_->SoundArray()[j]);
    }
    // The frame number is the count of Elapse calls already completed: a difference in the very
    // first Elapse is reported at frame 0, and so is one in a call made before it.
    if (!seen.empty())
        throw LockstepDifference("first difference at frame " + std::to_string(frames_) + ": after " +
                                     CallText(entry, args) + " " + seen,
                                 frames_);
}

void Lockstep::SetVehicleSpec(const ATS_VEHICLESPEC& vehicle)
{
    host_.SetVehicleSpec(vehicle);
    if (twin_) {
        twin_->SetVehicleSpec(vehicle);
        Check("SetVehicleSpec", {vehicle.brakeNotchCount, vehicle.powerNotchCount});
    }
}

void Lockstep::Initialize(int32_t brakeMode)
{
    host_.Initialize(brakeMode);
    if (twin_) {
        twin_->Initialize(brakeMode);
        Check("Initialize", {brakeMode});
    }
}

// Takes the same entry point as a member pointer of each class, so that both sides get one value
// and one check. The two pointers and the name must belong together; the compiler checks only
// their signatures.
void Lockstep::One(const char* entry, void (PluginHost::*library)(int32_t), void (Twin::*copy)(int32_t),
                   int32_t value)
{
    (host_.*library)(value);
    if (twin_) {
        (twin_.get()->*copy)(value);
        Check(entry, {value});
    }
}

void Lockstep::SetPower(int32_t notch) { One("SetPower", &PluginHost::SetPower, &Twin::SetPower, notch); }
void Lockstep::SetBrake(int32_t notch) { One("SetBrake", &PluginHost::SetBrake, &Twin::SetBrake, notch); }
void Lockstep::SetReverser(int32_t position) { One("SetReverser", &PluginHost::SetReverser, &Twin::SetReverser, position); }
void Lockstep::KeyDown(int32_t key) { One("KeyDown", &PluginHost::KeyDown, &Twin::KeyDown, key); }
void Lockstep::KeyUp(int32_t key) { One("KeyUp", &PluginHost::KeyUp, &Twin::KeyUp, key); }
void Lockstep::HornBlow(int32_t horn) { One("HornBlow", &PluginHost::HornBlow, &Twin::HornBlow, horn); }
void Lockstep::SetSignal(int32_t signal) { One("SetSignal", &PluginHost::SetSignal, &Twin::SetSignal, signal); }

void Lockstep::DoorOpen()
{
    host_.DoorOpen();
    if (twin_) {
        twin_->DoorOpen();
        Check("DoorOpen", {});
    }
}

void Lockstep::DoorClose()
{
    host_.DoorClose();
    if (twin_) {
        twin_->DoorClose();
        Check("DoorClose", {});
    }
}

void Lockstep::SetBeaconData(int32_t type, int32_t signal, int32_t data, float distance)
{
    host_.SetBeaconData(type, signal, data, distance);
    if (twin_) {
        twin_->SetBeaconData(type, signal, data, distance);
        // The distance goes to both sides above but is not part of the message, which lists
        // integers only.
        Check("SetBeaconData", {type, signal, data});
    }
}

ATS_OUTPUTHANDLES Lockstep::ElapseUnturned()
{
    const ATS_OUTPUTHANDLES library = host_.ElapseUnturned();
    if (twin_) {
        // The copy reads the same state object as the library, so a change to it between the two
        // calls would make them run on different input.
        const ATS_OUTPUTHANDLES copy = twin_->Elapse(host_.state);
        Check("Elapse", {}, &library, &copy);
    }
    // Counted only after the check, so an Elapse that differs throws with its own index and is not
    // added.
    ++frames_;
    return library;
}

// Belongs after ElapseUnturned, whose check sees the sounds as both sides left them. Both must
// turn: if one side kept a 1 where the other had moved on to 2, the next check would report that
// sound as a difference. Nothing is compared here, so such a mismatch shows up only at the next
// call.
void Lockstep::TurnPlayedSounds()
{
    host_.TurnPlayedSounds();
    if (twin_)
        twin_->TurnPlayedSounds();
}

} // namespace footplate
