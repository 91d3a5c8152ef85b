/*
** The driver's vigilance device: a cycle counted while in service, then a
** prompt, an alarm and the emergency brake unless the driver acts.
*/
#ifndef FOOTPLATE_VIGILANCE_H
#define FOOTPLATE_VIGILANCE_H

#include "atsplugin.h"

#include <cstdint>

/* Back to counting from the next frame, lamp dark and alarm silent. */
void InitVigilance();
void DestroyVigilance();
/* One frame of the device: at most one stage moves on. */
void CheckVigilance();
/* A driver's action: a handle, the horn (isKey false) or key number (isKey true). */
void VigilanceKeyPressed(int32_t number, bool isKey);

#endif
