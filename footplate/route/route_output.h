/*
** What footplate route prints: a route's record as a listing in travel order
** for a reader, or as one JSON object for a program. Both are the same bytes
** on every build.
*/
#ifndef FOOTPLATE_ROUTE_OUTPUT_H
#define FOOTPLATE_ROUTE_OUTPUT_H

#include "route.h"

#include <cstdint>
#include <string>
#include <vector>

namespace footplate {

/* The name of a beacon type the plug-in reads, as scenarios name it ("aws"), or null for any other type. */
const char* ReadBeaconName(int32_t type);

/* A summary line, then one line for each section, beacon, station and limit, in travel order. */
std::string RouteListing(const Route& route);

/* {"file", "format", "sections", "beacons", "stations", "limits", "findings"}, one item a line (docs/routes.md). */
std::string RouteJson(const Route& route, const std::vector<RouteFinding>& findings = {});

/* The findings one a line, after a line counting them; "" when there are none. */
std::string FindingsListing(const std::vector<RouteFinding>& findings);

} // namespace footplate

#endif
