/*
** The format readers behind ReadRoute. Each reads the route file already in
** bytes (file is its number in the builder), reads the files it includes
** itself, and hands the builder every command that concerns a plug-in.
**
** Internal to footplate/route.
*/
#ifndef FOOTPLATE_ROUTE_READERS_H
#define FOOTPLATE_ROUTE_READERS_H

#include "route_builder.h"

#include <string>

namespace footplate {

/* The most a route reads with every file it includes, bytes, and how deep includes may nest:
   bounds that end a route which includes itself, or doubles at every level, with an error. */
constexpr size_t MAX_ROUTE_BYTES = 256u << 20;
constexpr int MAX_INCLUDE_DEPTH = 16;

/* CSV, or RW when rw: openBVE's line-based formats, which share their commands. */
void ReadCsvRoute(RouteBuilder& builder, int file, const std::string& bytes, bool rw);

/* A BVE 5 map file, from its "BveTs Map" line on. */
void ReadBve5Route(RouteBuilder& builder, int file, const std::string& bytes);

} // namespace footplate

#endif
