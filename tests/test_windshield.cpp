/*
** Behaviour tests of the windshield module.
*/
#include "fixture.h"

using namespace footplate;
