/*
** The electric supply: pick-up gaps, the line-voltage lamp and the engine-kill switch.
*/
#include "powercontrol.h"

void InitPowerControl()
{
}

void DestroyPowerControl()
{
}

void PowerControl()
{
}

void PowerBeacon(ATS_BEACONDATA beacon)
{
}

void PowerControlKeyPressed(int32_t key)
{
}

