/*
** Behaviour tests of the powercontrol module.
*/
#include "fixture.h"

using namespace footplate;
