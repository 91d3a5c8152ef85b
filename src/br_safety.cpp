/*
** Train protection: the AWS, the TPWS with train stops and override, and the start-up test.
*/
#include "br_safety.h"

void InitBRSafety()
{
}

void DestroyBRSafety()
{
}

void BRSafety()
{
}

void SetBRSafetyStatus(ATS_BEACONDATA beacon)
{
}

void BRSafetyKeyPressed(int32_t key)
{
}

void BRSafetyKeyReleased(int32_t key)
{
}

void BRSafetyReverserMovedOff()
{
}

