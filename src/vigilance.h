/*
** The driver's vigilance device.
*/
#ifndef FOOTPLATE_VIGILANCE_H
#define FOOTPLATE_VIGILANCE_H

#include "atsplugin.h"

#include <cstdint>

void InitVigilance();
void DestroyVigilance();
void CheckVigilance();
void VigilanceKeyPressed(int32_t number, bool isKey);

#endif
