/*
** Behaviour tests of the traction module.
*/
#include "fixture.h"

using namespace footplate;
