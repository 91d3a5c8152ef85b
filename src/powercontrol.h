/*
** The electric supply: pick-up gaps, the line-voltage lamp and the engine-kill switch.
*/
#ifndef FOOTPLATE_POWERCONTROL_H
#define FOOTPLATE_POWERCONTROL_H

#include "atsplugin.h"

#include <cstdint>

void InitPowerControl();
void DestroyPowerControl();
void PowerControl();
void PowerBeacon(ATS_BEACONDATA beacon);
void PowerControlKeyPressed(int32_t key);

#endif
