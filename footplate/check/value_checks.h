/*
** The checks of the values the plug-in holds after reading a file: indices
** out of range or shared, mode values not listed, keys whose system is off,
** raindrops over other elements, one key number bound to several functions.
*/
#ifndef FOOTPLATE_CHECK_VALUE_CHECKS_H
#define FOOTPLATE_CHECK_VALUE_CHECKS_H

#include "check.h"
#include "findings.h"

namespace footplate {

/* Adds the findings on the effective values to out. */
void CheckValues(const std::array<EffectiveValue, OPTION_COUNT>& values, Findings& out);

} // namespace footplate

#endif
