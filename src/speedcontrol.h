/*
** Overspeed alarm and brake.
*/
#ifndef FOOTPLATE_SPEEDCONTROL_H
#define FOOTPLATE_SPEEDCONTROL_H

#include "atsplugin.h"

#include <cstdint>

void InitSpeedControl();
void DestroySpeedControl();
void CheckSpeed(float speed);

#endif
