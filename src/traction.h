/*
** Traction: engine temperature, ammeter and tank; the diesel-mechanical gearbox; the steam locomotive.
*/
#ifndef FOOTPLATE_TRACTION_H
#define FOOTPLATE_TRACTION_H

#include "atsplugin.h"

#include <cstdint>

void InitTraction();
void DestroyTraction();
void RunTraction();
void TractionSetData(ATS_BEACONDATA beacon);
void TractionKeyPressed(int32_t key);

#endif
