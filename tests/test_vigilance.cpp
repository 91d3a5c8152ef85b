/*
** Behaviour tests of the vigilance module.
*/
#include "fixture.h"

using namespace footplate;
