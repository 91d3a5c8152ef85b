/*
** The plug-in's view of a read route, for its author: the beacons the
** plug-in reads whose data it cannot use, AWS magnets and train stops that
** report no signal, signals with no AWS magnet on their approach, train stops
** away from their signal, and door-side beacons that disagree with the
** station they announce. Each is a warning with a code in RT4xx
** (docs/routes.md gives each rule).
**
** Internal to footplate/route.
*/
#ifndef FOOTPLATE_ROUTE_REVIEW_H
#define FOOTPLATE_ROUTE_REVIEW_H

#include "route.h"

namespace footplate {

/* Adds the review's findings to route.findings, after those of the reading. */
void ReviewRoute(Route& route);

} // namespace footplate

#endif
