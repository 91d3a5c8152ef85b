/*
** Behaviour tests of the br_safety module.
*/
#include "fixture.h"

using namespace footplate;
