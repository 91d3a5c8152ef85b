/*
** Cab miscellany: door interlocks and door lamps, the horn lamp, the odometer.
*/
#include "misc.h"

void InitMiscellaneous()
{
}

void DestroyMiscellaneous()
{
}

void RunMiscellaneous()
{
}

void DoorInterlocks(bool open)
{
}

void setDoorState(bool open)
{
}

void setDoorSide(int8_t side)
{
}

void hornSounded(int32_t horn)
{
}

