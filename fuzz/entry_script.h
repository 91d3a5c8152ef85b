/*
** The entry-point script: how the bytes of an input of the entry-point
** corpus decode to a train and a sequence of host calls. The fuzz target
** calls the plug-in in-process by this script and the replay program calls
** a loaded library through the host by it, so both see the same run.
**
** An input is: one byte choosing the configuration, two for the notch
** counts, one for the start-up brake mode, then calls until the bytes run
** out (at most SCRIPT_CALLS_MAX). Every run opens with Load, SetVehicleSpec,
** Initialize and a frame at the start state, so that it starts from a known
** state even where the library's statics outlive a run (in-process).
*/
#ifndef FOOTPLATE_ENTRY_SCRIPT_H
#define FOOTPLATE_ENTRY_SCRIPT_H

#include "../src/atsplugin.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace footplate {

/* Calls beyond this are not decoded: a run stays short enough to fuzz fast. */
constexpr size_t SCRIPT_CALLS_MAX = 4096;

enum class ScriptOp : uint8_t {
    SetVehicleSpec,     /* a, b: brake and power notch counts */
    Initialize,         /* a: start-up brake mode */
    Elapse,             /* state, with the host's own arrays */
    ElapseOther,        /* state, with a second pair of arrays */
    SetPower,           /* a */
    SetBrake,           /* a */
    SetReverser,        /* a */
    KeyDown,            /* a */
    KeyUp,              /* a */
    HornBlow,           /* a */
    DoorOpen,
    DoorClose,
    SetSignal,          /* a */
    SetBeaconData,      /* a type, b signal, c data */
    Count
};

struct ScriptCall {
    ScriptOp         op;
    int32_t          a = 0, b = 0, c = 0;
    ATS_VEHICLESTATE state{};    /* Elapse and ElapseOther only */
};

struct EntryScript {
    int                     config = 0;   /* index into EntryConfigs() */
    std::vector<ScriptCall> calls;        /* the prologue included */
};

/* One configuration of the set the entry-point inputs choose from. */
struct EntryConfig {
    const char* name;
    std::string text;
};

/* The set, in a fixed order (built from fuzz/configs/). */
const std::vector<EntryConfig>& EntryConfigs();

EntryScript DecodeEntryScript(const uint8_t* data, size_t size);

const char* ScriptOpName(ScriptOp op);

} // namespace footplate

#endif
