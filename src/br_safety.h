/*
** Train protection: the AWS, the TPWS with train stops and override, and the start-up test.
*/
#ifndef FOOTPLATE_BR_SAFETY_H
#define FOOTPLATE_BR_SAFETY_H

#include "atsplugin.h"

#include <cstdint>

void InitBRSafety();
void DestroyBRSafety();
void BRSafety();
void SetBRSafetyStatus(ATS_BEACONDATA beacon);
void BRSafetyKeyPressed(int32_t key);
void BRSafetyKeyReleased(int32_t key);
void BRSafetyReverserMovedOff();

#endif
