/*
** The run: drives a plug-in through a scenario, frame by frame, over
** host/PluginHost, and sends what happens to every RunSink as it happens.
**
** Before the first frame the host calls Load, SetVehicleSpec, Initialize
** (the start mode), then SetPower, SetBrake and SetReverser with the driver's
** starting handles, the order the simulators use. In each frame, in order:
**   1. MoveTrain: the train moved by the last frame's output handles: speed
**      (motion.h: by train.dat for a train from its folder, else by the
**      scenario's rates), then location;
**   2. FollowLine (on a route): the line brought up to the time: the stations
**      the train moved off from, the aspects changed, the stations, signals
**      and limits passed, the stations it came to stand at;
**   3. SendBeacons: every beacon the train's front passed, in the order passed;
**   4. CloseStartDoors: under openBVE, the doors the host opened at the start
**      closed once their time has come;
**   5. ReleaseKeys: every held key whose time has come goes up, in the order
**      pressed, the scripted driver's and the automatic driver's alike (one
**      queue, the Schedule's);
**   6. DriveAuto: the automatic driver's actions;
**   7. ApplyDriver: the scripted driver's actions the Schedule has due, in
**      file order;
**   8. SendSignal (on a route): SetSignal when the aspect has changed;
**   9. Elapse, with the host's own arrays; in the first frame under openBVE,
**      NoteSilentLoops names a loop openBVE would never start;
**  10. Snapshot: the frame as Elapse left it, which the rest of the frame
**      reads: the Observer (observer.h) turns its changes into events, the
**      Checks (checks.h) check the expectations now due, the Schedule
**      (schedule.h) watches the driver's "when" conditions, then every
**      sink's OnFrame;
**  11. TurnSounds: every play-once (1) in the sound array turned into 2, as
**      the simulator does.
** The driver's handles reach the plug-in only when they change; the output
** handles, not the driver's, move the train.
**
** With the causes, the tool's own copy of the plug-in runs in lockstep beside
** the library (twin/lockstep.h) and names who holds each output handle; a
** handle's log line then comes when its output changes and also when the
** parties that hold it change.
*/
#ifndef FOOTPLATE_RUN_H
#define FOOTPLATE_RUN_H

#include "call_list.h"
#include "events.h"
#include "scenario.h"

#include <filesystem>
#include <vector>

namespace footplate {

/* Runs the scenario through the library and returns how it ended; with a
   call list, every call of an entry point is written to it; with causes, the
   tool's copy of the plug-in runs beside the library. Throws Error, at
   libraryName (as messages show the library), when the library cannot be
   loaded or lacks an entry point; an output's Error passes through, and so
   does the LockstepDifference of a library that behaves otherwise than the copy. */
RunSummary RunScenario(const Scenario& s, const std::filesystem::path& library, const std::string& libraryName,
                       const std::vector<RunSink*>& sinks, bool causes, CallList* calls = nullptr);

} // namespace footplate

#endif
