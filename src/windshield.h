/*
** The windscreen: wiper modes and blade, raindrops.
*/
#ifndef FOOTPLATE_WINDSHIELD_H
#define FOOTPLATE_WINDSHIELD_H

#include "atsplugin.h"

#include <cstdint>

/* The blade parked and off, the screen dry, every drop hidden; writes no element. */
void InitWindshield();
void DestroyWindshield();
/* Steps the blade, clears the drop under it and lets the next drop fall, once per frame. */
void AnimateWindshield();
/* The wiper keys step the mode up or down; other keys are ignored. */
void WindshieldKeyPressed(int32_t key);
/* A rain beacon (type 21, 0 to 100) sets the rain intensity; other beacons are ignored. */
void WindshieldBeacon(ATS_BEACONDATA beacon);

#endif
