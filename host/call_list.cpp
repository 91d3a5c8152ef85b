/*
** Writing the call list. Numbers go through std::to_chars, so the Linux and
** both Windows builds write the same bytes.
*/
#include "call_list.h"

#include <charconv>

namespace footplate {

namespace {

/* Room for one line: an entry name and ten numbers of at most 24 characters each. */
constexpr size_t LINE_ROOM = 300;

char* PutNumber(char* p, double v)
{
    *p++ = ' ';
    return std::to_chars(p, p + 32, v).ptr;
}

char* PutNumber(char* p, int32_t v)
{
    *p++ = ' ';
    return std::to_chars(p, p + 16, v).ptr;
}

} // namespace

void CallList::Line(const std::string& text)
{
    std::string line = text + '\n';
    write_(line.data(), line.size());
}

void CallList::Call(const std::string& entry, const std::vector<int32_t>& args)
{
    char line[LINE_ROOM];
    char* p = line;
    for (char c : entry)
        *p++ = c;
    for (int32_t a : args)
        p = PutNumber(p, a);
    *p++ = '\n';
    write_(line, static_cast<size_t>(p - line));
}

void CallList::VehicleSpec(const ATS_VEHICLESPEC& s)
{
    Call("SetVehicleSpec", {s.brakeNotchCount, s.powerNotchCount, s.atsNotch, s.b67Notch, s.cars});
}

void CallList::Beacon(const ATS_BEACONDATA& b)
{
    char line[LINE_ROOM] = "SetBeaconData";
    char* p = line + 13;
    p = PutNumber(p, b.beaconType);
    p = PutNumber(p, b.beaconSignal);
    p = PutNumber(p, static_cast<double>(b.distance));
    p = PutNumber(p, b.beaconData);
    *p++ = '\n';
    write_(line, static_cast<size_t>(p - line));
}

void CallList::Elapse(const ATS_VEHICLESTATE& s)
{
    char line[LINE_ROOM] = "Elapse";
    char* p = line + 6;
    p = PutNumber(p, s.clockMs);
    p = PutNumber(p, s.routeLocation);
    for (float v : {s.trainSpeed, s.bcPressure, s.mrPressure, s.erPressure, s.bpPressure, s.sapPressure, s.current})
        p = PutNumber(p, static_cast<double>(v));
    *p++ = '\n';
    write_(line, static_cast<size_t>(p - line));
}

} // namespace footplate
