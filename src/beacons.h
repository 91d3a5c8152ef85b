/*
** The beacon types the plug-in acts on: the one table of them. Each module's
** beacon handler tests a beacon's type against these constants; the tool
** names them from the table in scenarios, in its report and in
** docs/scenario.md. A beacon of any other type is passed over by every module.
*/
#ifndef FOOTPLATE_BEACONS_H
#define FOOTPLATE_BEACONS_H

#include <cstdint>

static const int32_t BEACON_GAP = 20;            /* the start of a gap in the supply: powercontrol */
static const int32_t BEACON_RAIN = 21;           /* the rain intensity, in data: windshield */
static const int32_t BEACON_FILLING_POINT = 22;  /* a water column or fuel point: traction */
static const int32_t BEACON_DOOR_SIDE = 23;      /* the side the doors open on, in data: misc */
static const int32_t BEACON_AWS = 44000;         /* AWS magnet: clear or warning by the aspect: br_safety */
static const int32_t BEACON_AWS_WARNING = 44001; /* AWS magnet that always warns */
static const int32_t BEACON_TPWS_OSS = 44002;    /* overspeed sensor at a signal at danger */
static const int32_t BEACON_TRAIN_STOP = 44003;  /* train stop at a signal */
static const int32_t BEACON_TPWS_SPEED = 44004;  /* overspeed sensor on the approach to a restriction */

struct BeaconType {
    int32_t     type;
    const char* name;     /* as scenarios write it */
    const char* meaning;  /* what the plug-in does with it, for a train author (Markdown) */
};

/* Every beacon type, by number. */
inline constexpr BeaconType BEACON_TYPES[] = {
    {BEACON_GAP, "gap", "a pick-up gap"},
    {BEACON_RAIN, "rain", "rain intensity, in `data`"},
    {BEACON_FILLING_POINT, "filling-point", "a filling point for the tank"},
    {BEACON_DOOR_SIDE, "door-side", "the side the doors open on, in `data` (-1 left, 1 right, 2 both)"},
    {BEACON_AWS, "aws", "an AWS magnet: clear when `signal` is 4 or more"},
    {BEACON_AWS_WARNING, "aws-warning", "an AWS magnet that always warns"},
    {BEACON_TPWS_OSS, "tpws-danger", "a TPWS overspeed sensor at a signal at danger"},
    {BEACON_TRAIN_STOP, "train-stop", "a train stop at a signal at danger"},
    {BEACON_TPWS_SPEED, "tpws-speed", "a TPWS overspeed sensor, limit in `data`"},
};

#endif
