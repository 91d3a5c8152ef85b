/*
** The windscreen: wiper modes and blade, raindrops.
*/
#ifndef FOOTPLATE_WINDSHIELD_H
#define FOOTPLATE_WINDSHIELD_H

#include "atsplugin.h"

#include <cstdint>

void InitWindshield();
void DestroyWindshield();
void AnimateWindshield();
void WindshieldKeyPressed(int32_t key);
void WindshieldBeacon(ATS_BEACONDATA beacon);

#endif
