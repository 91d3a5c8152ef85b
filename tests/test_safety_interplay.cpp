/*
** The safety systems together: no request of one is lost to what the driver
** or the others do.
*/
#include "fixture.h"

using namespace footplate;
