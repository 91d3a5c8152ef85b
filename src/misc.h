/*
** Cab miscellany: door interlocks and door lamps, the horn lamp, the odometer.
*/
#ifndef FOOTPLATE_MISC_H
#define FOOTPLATE_MISC_H

#include "atsplugin.h"

#include <cstdint>

/* The doors count as open again, holding nothing; the lamps show the stored side. */
void InitMiscellaneous();
void DestroyMiscellaneous();
/* The horn lamp's time-out and the odometer, once per frame. */
void RunMiscellaneous();
/* Applies (open) or withdraws the open doors' power and brake requests; each
   is held once, so only what an opening applied is ever withdrawn. */
void DoorInterlocks(bool open);
/* Records the doors open or closed and redraws the door lamps. */
void setDoorState(bool open);
/* A door-side beacon's side (-1 left, 1 right, 2 both, 0 none); the lamps
   follow at once only at a standstill. */
void setDoorSide(int8_t side);
/* Lights the horn lamp for the time of horn type 0 or 1. */
void hornSounded(int32_t horn);

#endif
