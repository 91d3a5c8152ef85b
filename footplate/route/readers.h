/*
** The format readers behind ReadRoute. Each reads the route file already as
** text (file is its number in the builder), reads the files it includes
** itself, and hands the builder every command that concerns a plug-in.
**
** Internal to footplate/route.
*/
#ifndef FOOTPLATE_ROUTE_READERS_H
#define FOOTPLATE_ROUTE_READERS_H

#include "route_builder.h"

#include <string>

namespace footplate {

/* What a route may read with every file its includes expand to, counted as
   each include is about to be read, before anything of it is built: the
   text's bytes, how many includes are expanded, and how deep they nest. The
   simulator itself has no bound, so a route that includes itself, or doubles
   at every level, never loads there; here it ends with an error at the
   include that passes a bound. 64 MiB is a route file's own bound: a real
   route with all its includes stays far below it, and reading it holds a
   few hundred MiB at most. 10,000 expansions is far above the hundreds of
   includes of the largest real routes. */
constexpr size_t MAX_ROUTE_BYTES = 64u << 20;
constexpr int MAX_INCLUDES = 10000;
constexpr int MAX_INCLUDE_DEPTH = 16;

class IncludeBudget {
public:
    explicit IncludeBudget(size_t routeBytes) : bytes_(routeBytes) {}
    /* Takes an include of bytes from the budget; false, with why, when it would pass a bound. */
    bool Take(size_t bytes, std::string& why);

private:
    size_t bytes_;
    int    includes_ = 0;
};

/* The text of a route file as UTF-8, in the route's encoding (route_text.h):
   false, with why, when it cannot be read. */
enum class TextKind { Csv, Bve5Map, Bve5List };
bool ReadRouteText(RouteBuilder& builder, int file, TextKind kind, std::string& text, std::string& why);

/* CSV, or RW when rw: openBVE's line-based formats, which share their commands. */
void ReadCsvRoute(RouteBuilder& builder, int file, const std::string& text, bool rw);

/* A BVE 5 map file, from its "BveTs Map" line on. */
void ReadBve5Route(RouteBuilder& builder, int file, const std::string& text);

} // namespace footplate

#endif
