/*
** Overspeed alarm and brake.
*/
#include "speedcontrol.h"

void InitSpeedControl()
{
}

void DestroySpeedControl()
{
}

void CheckSpeed(float speed)
{
}

