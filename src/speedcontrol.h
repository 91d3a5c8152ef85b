/*
** Overspeed alarm and brake, on the whole-number speed.
*/
#ifndef FOOTPLATE_SPEEDCONTROL_H
#define FOOTPLATE_SPEEDCONTROL_H

#include "atsplugin.h"

#include <cstdint>

/* Watching, with no brake request and a last speed of 0. */
void InitSpeedControl();
void DestroySpeedControl();
/* One frame at the host's speed (km/h, negative running backwards). */
void CheckSpeed(float speed);

#endif
