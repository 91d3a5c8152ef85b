/*
** Behaviour tests of the misc module.
*/
#include "fixture.h"

using namespace footplate;
