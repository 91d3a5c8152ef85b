/*
** The meaning of a beacon (see beacon_meaning.h). Each case follows the
** plug-in's handler of that type: powercontrol (gaps), windshield (rain),
** traction (filling points), misc (door side) and br_safety (AWS, TPWS).
*/
#include "beacon_meaning.h"

#include "beacons.h"
#include "confload.h"
#include "events.h"

namespace footplate {

namespace {

/* The aspect from which an AWS magnet gives a clear indication. */
constexpr int32_t AWS_CLEAR_ASPECT = 4;
/* "SafetySystem=": what it fits. */
constexpr int32_t SYSTEM_AWS = 1, SYSTEM_AWS_TPWS = 2, SYSTEM_TRAIN_STOP = 3;
/* The highest rain intensity. */
constexpr int32_t RAIN_MAX = 100;

/* A type's name in the table, as words: "door-side" is "door side", "aws" "AWS". */
std::string Words(int32_t type)
{
    std::string name = BeaconTypeName(type);
    for (char& c : name)
        if (c == '-')
            c = ' ';
    for (const char* system : {"aws", "tpws"})
        if (name.rfind(system, 0) == 0)
            for (size_t i = 0; system[i] != '\0'; ++i)
                name[i] = static_cast<char>(name[i] - 'a' + 'A');
    return name;
}

std::string Signal(int32_t signal)
{
    return ", signal " + std::to_string(signal);
}

std::string Safety(int32_t type, int32_t signal, int32_t data, double speed, const ConfigValues& v)
{
    const std::string name = Words(type);
    const int32_t system = v[OPT_SafetySystem][0];
    const bool aws = type == BEACON_AWS || type == BEACON_AWS_WARNING;
    const bool considered = aws ? system == SYSTEM_AWS || system == SYSTEM_AWS_TPWS
                                : system == SYSTEM_AWS_TPWS || (system == SYSTEM_TRAIN_STOP && type == BEACON_TRAIN_STOP);
    const std::string limit = " " + std::to_string(data) + " km/h";
    const std::string head = type == BEACON_TPWS_SPEED  ? name + limit
                             : type == BEACON_TPWS_OSS ? name + Signal(signal) + "," + limit
                                                       : name + Signal(signal);
    if (!considered)
        return head + (aws ? ": no AWS fitted" : ": no TPWS fitted");
    if (speed < 0)
        return head + ": passed backwards, not acted on";
    switch (type) {
    case BEACON_AWS:
        if (signal < AWS_CLEAR_ASPECT)
            return head + ": warning";
        return head + (speed > v[OPT_AWSSpeedMin][0] ? ": clear" : ": warning, at or below \"AWSSpeedMin=\"");
    case BEACON_AWS_WARNING: return head + ": warning";
    case BEACON_TRAIN_STOP: return head + (signal <= 0 ? ": at danger" : ": off");
    case BEACON_TPWS_OSS:
        if (signal > 0)
            return head + ": signal off";
        return head + (speed > data ? ": over the limit" : ": within the limit");
    default: return head + (speed > data ? ": over the limit" : ": within the limit");
    }
}

std::string DoorSide(int32_t data)
{
    /* The plug-in reads the lowest byte, as a signed character. */
    switch (static_cast<int8_t>(data & 0xFF)) {
    case -1: return "door side left";
    case 0: return "door side none";
    case 1: return "door side right";
    case 2: return "door side both";
    default: return "door side " + std::to_string(static_cast<int8_t>(data & 0xFF)) + ": not acted on";
    }
}

} // namespace

std::string BeaconMeaning(int32_t type, int32_t signal, int32_t data, double speedKmh, const ConfigValues& values)
{
    switch (type) {
    case BEACON_GAP:
        if (data <= 0)
            return "gap " + std::to_string(data) + " m: no gap";
        return "gap " + std::to_string(data) + " m" + (values[OPT_ElecGap_ThrtlEffect][0] == 0 ? ": gaps ignored" : "");
    case BEACON_RAIN:
        return "rain " + std::to_string(data) + (data < 0 || data > RAIN_MAX ? ": not acted on (0 to 100)" : "");
    case BEACON_FILLING_POINT:
        if (speedKmh == 0)
            return "filling point: passed at a standstill, not acted on";
        /* Data 1 marks where a filling point begins for a train running forward. */
        return (data == 1) == (speedKmh > 0) ? "filling point begins" : "filling point ends";
    case BEACON_DOOR_SIDE: return DoorSide(data);
    case BEACON_AWS:
    case BEACON_AWS_WARNING:
    case BEACON_TPWS_OSS:
    case BEACON_TRAIN_STOP:
    case BEACON_TPWS_SPEED: return Safety(type, signal, data, speedKmh, values);
    default: return "beacon " + std::to_string(type) + ": not acted on";
    }
}

} // namespace footplate
