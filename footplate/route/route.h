/*
** Reading a route: a CSV, RW or BVE 5 map file in, one plain record out of
** what a train running over it meets and what reaches a plug-in, in travel
** order: sections, beacons, stations and speed limits. The three formats are
** told apart by content and read by one reader each (csv_reader.cpp for CSV
** and RW, bve5_reader.cpp for BVE 5 maps); every format quirk stays inside
** its reader, and route_builder.cpp orders what they read and resolves the
** sections the beacons refer to.
**
** Commands that concern no plug-in (structures, rails, geometry, backgrounds,
** sounds) are read past. Where the simulator reads past a command or repairs
** it, so does the reader, and says so in a finding; only what makes the
** simulator refuse the route is an error "file:line: error: ...", and a route
** with errors gives no record.
**
** The record owns all its data; nothing in it points into the reader.
*/
#ifndef FOOTPLATE_ROUTE_H
#define FOOTPLATE_ROUTE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace footplate {

enum class RouteFormat { Csv, Rw, Bve5 };

/* The name of a format as the JSON gives it: "csv", "rw", "bve5". */
const char* RouteFormatName(RouteFormat format);

/* A beacon's section that is no fixed section: the next one ahead showing a
   stop aspect (0) when the beacon is passed. Also what a reference past the
   route's last section becomes. */
constexpr int NEXT_STOP_ASPECT = -1;

/* Door sides, as the plug-in's door-side beacon (type 23) carries them. */
constexpr int DOORS_NONE = 0;
constexpr int DOORS_LEFT = -1;
constexpr int DOORS_RIGHT = 1;
constexpr int DOORS_BOTH = 2;

/* What every item shares: where it came from and its place among the others. */
struct RouteSource {
    std::string file;        /* as the route names it; an included file beside the file that includes it */
    int         line = 0;    /* 1-based; 0 for what the route makes itself (section 0, rain beacons) */
    int64_t     order = 0;   /* position among all items at one place: file order; -1 for the route's
                                own rain beacons, which come first there */
};

/* A signalling section: it begins at a signal or section command and runs to the next one. */
struct RouteSection {
    int              index;  /* 0 at the route's start, then one more at each section begun */
    double           atM;    /* where it begins, m */
    std::vector<int> aspects;/* index-based: a_k shown with k sections ahead free, the last with more */
    bool             valueBased = false; /* shows the least aspect above the section ahead's, else the last */
    RouteSource      source;
    bool             invisible = false;  /* a signal drawn nowhere (no X offset): openBVE's train does not enter it */
};

struct RouteBeacon {
    double      atM;         /* m */
    int32_t     type;
    int         section;     /* the absolute section it reports, or NEXT_STOP_ASPECT */
    int32_t     data;
    RouteSource source;
};

/* A stop point of a station. */
struct RouteStop {
    double      atM;              /* m, where the train's front stops */
    double      backwardM = 5;    /* tolerance short of the point, m */
    double      forwardM = 5;     /* tolerance beyond it, m */
    int         cars = 0;         /* trains of up to this many cars stop here; 0 any train */
    RouteSource source;
};

struct RouteStation {
    std::string name;
    double      atM;              /* where the station begins, m */
    bool        stops = true;     /* false: the train passes it */
    bool        terminal = false; /* the train's journey ends here */
    std::optional<double> arrivalS;   /* time of day, s since midnight */
    std::optional<double> departureS; /* time of day, s since midnight */
    double      standS = 15;      /* the shortest stand, s */
    int         doors = DOORS_NONE;
    bool        forcedRedSignal = false; /* the departure signal stays at danger until the departure time */
    std::vector<RouteStop> stopPoints;   /* in travel order */
    RouteSource source;
};

struct RouteLimit {
    double      atM;              /* where the limit's post stands, m */
    double      kmh;              /* km/h; 0 lifts the limit */
    RouteSource source;
};

/* Something the reading met that the simulator reads past or repairs, or that
   a route author should know: a warning or a note with a stable code
   (docs/routes.md lists them). */
struct RouteFinding {
    std::string file;
    int         line = 0;         /* 0 for the file as a whole */
    std::string severity;         /* "warning" or "note" */
    std::string code;             /* "RT101" ... */
    std::string message;
};

struct Route {
    std::string file;             /* as given to ReadRoute */
    RouteFormat format = RouteFormat::Csv;
    std::vector<RouteSection> sections;  /* in travel order: sections[i].index == i */
    std::vector<RouteBeacon>  beacons;   /* in travel order, file order at one place */
    std::vector<RouteStation> stations;  /* in travel order */
    std::vector<RouteLimit>   limits;    /* in travel order */
    std::vector<RouteFinding> findings;  /* by file (in the order first read) and line */
    std::vector<std::string>  files;     /* every file the reading opened (the route, its includes, station
                                            lists), as ReadRoute names them, each once: the route's inputs */
};

struct RouteReading {
    Route route;                  /* empty when there are errors */
    std::vector<std::string> errors; /* each a whole "file:line: error: ..." line, in reading order */
};

struct RouteOptions {
    /* The text encoding of the route's files, as a user names it ("shift_jis",
       "windows-1252", "utf-8"); empty: each file's own (its byte-order mark,
       a BVE 5 header's name, else detected). */
    std::string encoding;
};

/* Reads the route at file (UTF-8 path), with every file it includes. */
RouteReading ReadRoute(const std::string& file, const RouteOptions& options = {});

/* "file:line: warning: message [RT101]", as footplate route prints a finding. */
std::string FindingText(const RouteFinding& finding);

/* The stop point of a station for a train of cars cars: the first whose car
   count reaches the train's (or is 0), else the last; null when the station
   has none. */
const RouteStop* StopPointFor(const RouteStation& station, int cars);

} // namespace footplate

#endif
