/*
** The electric supply: pick-up gaps, the line-voltage lamp and the engine-kill switch.
*/
#ifndef FOOTPLATE_POWERCONTROL_H
#define FOOTPLATE_POWERCONTROL_H

#include "atsplugin.h"

#include <cstdint>

/* Forgets every gap and cut (the request counters were cleared just before)
   and lights the line-voltage lamp. */
void InitPowerControl();
/* Frees the queued gap events. */
void DestroyPowerControl();
/* Fires every gap event the train has run past, once per frame. */
void PowerControl();
/* Queues the pick-ups' events of a gap beacon (type 20); other beacons are ignored. */
void PowerBeacon(ATS_BEACONDATA beacon);
/* The engine-kill key engages or releases the kill; other keys are ignored. */
void PowerControlKeyPressed(int32_t key);

#endif
