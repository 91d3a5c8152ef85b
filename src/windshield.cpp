/*
** The windscreen: wiper modes and blade, raindrops.
*/
#include "windshield.h"

void InitWindshield()
{
}

void DestroyWindshield()
{
}

void AnimateWindshield()
{
}

void WindshieldKeyPressed(int32_t key)
{
}

void WindshieldBeacon(ATS_BEACONDATA beacon)
{
}

