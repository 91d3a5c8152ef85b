/*
** Cab miscellany: door interlocks and door lamps, the horn lamp, the odometer.
*/
#ifndef FOOTPLATE_MISC_H
#define FOOTPLATE_MISC_H

#include "atsplugin.h"

#include <cstdint>

void InitMiscellaneous();
void DestroyMiscellaneous();
void RunMiscellaneous();
void DoorInterlocks(bool open);
void setDoorState(bool open);
void setDoorSide(int8_t side);
void hornSounded(int32_t horn);

#endif
