/*
** Behaviour tests of the speedcontrol module.
*/
#include "fixture.h"

using namespace footplate;
