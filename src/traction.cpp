/*
** Traction: engine temperature, ammeter and tank; the diesel-mechanical gearbox; the steam locomotive.
*/
#include "traction.h"

void InitTraction()
{
}

void DestroyTraction()
{
}

void RunTraction()
{
}

void TractionSetData(ATS_BEACONDATA beacon)
{
}

void TractionKeyPressed(int32_t key)
{
}

