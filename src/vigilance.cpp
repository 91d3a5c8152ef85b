/*
** The driver's vigilance device.
*/
#include "vigilance.h"

void InitVigilance()
{
}

void DestroyVigilance()
{
}

void CheckVigilance()
{
}

void VigilanceKeyPressed(int32_t number, bool isKey)
{
}

