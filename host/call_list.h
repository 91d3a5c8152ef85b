/*
** CallList: the host's side of a run as text, one line for every call of an
** entry point, with every argument as the plug-in receives it:
**   Load | Dispose | DoorOpen | DoorClose
**   SetVehicleSpec BRAKE_NOTCHES POWER_NOTCHES ATS_NOTCH B67_NOTCH CARS
**   Initialize MODE | SetPower N | SetBrake N | SetReverser R
**   KeyDown K | KeyUp K | HornBlow H | SetSignal ASPECT
**   SetBeaconData TYPE SIGNAL DISTANCE DATA
**   Elapse CLOCK_MS LOCATION SPEED BC MR ER BP SAP CURRENT
** Integers in decimal; every float and double in the shortest text that reads
** back as the same number, a float as the double it widens to. A caller may
** add lines of its own (Line) before the calls; docs/scenario.md gives the file.
*/
#ifndef FOOTPLATE_CALL_LIST_H
#define FOOTPLATE_CALL_LIST_H

#include "../src/atsplugin.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace footplate {

class CallList {
public:
    /* Every line goes to write, whole, as it is made: the caller owns the
       file (and says what a failed write means). */
    using Writer = std::function<void(const char* data, size_t size)>;
    explicit CallList(Writer write) : write_(std::move(write)) {}

    void Line(const std::string& text);
    void Call(const std::string& entry, const std::vector<int32_t>& args);
    void VehicleSpec(const ATS_VEHICLESPEC& vehicle);
    void Beacon(const ATS_BEACONDATA& beacon);
    void Elapse(const ATS_VEHICLESTATE& state);

private:
    Writer write_;
};

} // namespace footplate

#endif
