/*
** What the format readers share: each reader hands the builder the commands
** that concern a plug-in, each at its place and with its file and line, in
** file order; the builder sorts them by place (keeping file order at one
** place), numbers the sections, turns every beacon's relative section into an
** absolute one, gives the stop points to their stations, and makes the rain
** beacons of the route's 25 m blocks. Errors from the readers and from the
** building come back in one list, by file (in the order first read) and line,
** and so do the findings.
**
** What differs between the formats when the commands are put together:
**   CSV, RW  at one place a command counts in file order, so a beacon written
**            before a signal stands in the section behind it; a station whose
**            train stops but that has no stop point is passed; the last
**            station ends the journey.
**   BVE 5    a beacon counts every section begun at its place or before,
**            whatever the file order.
**
** Internal to footplate/route.
*/
#ifndef FOOTPLATE_ROUTE_BUILDER_H
#define FOOTPLATE_ROUTE_BUILDER_H

#include "route.h"
#include "route_findings.h"

#include <string>
#include <vector>

namespace footplate {

/* The beacon type the route's rain blocks send, and the length of a block, m. */
constexpr int32_t RAIN_BEACON = 21;
constexpr double DEFAULT_BLOCK_M = 25.0;

class RouteBuilder {
public:
    explicit RouteBuilder(const std::string& routeFile);

    /* Names a file the route reads; the number stands for it in the calls below. */
    int File(const std::string& name);
    const std::string& FileName(int file) const { return files_[file]; }

    const std::string& RouteFile() const { return routeFile_; }

    /* "file:line: error: message"; line 0 leaves the line out. */
    void Error(int file, int line, const std::string& message);
    /* A warning or note at a place (route_findings.h). */
    void Finding(int file, int line, FindingCode code, const std::string& message);

    /* The commands, in file order. relativeSection: 0 the section the beacon
       stands in, 1 the next, ..., NEXT_STOP_ASPECT. */
    void Section(double atM, int file, int line, std::vector<int> aspects, bool valueBased, bool invisible = false);
    void Beacon(double atM, int file, int line, int32_t type, int relativeSection, int32_t data);
    void Station(double atM, int file, int line, RouteStation station);
    void Stop(double atM, int file, int line, RouteStop stop);  /* a stop point of the last station before it */
    void Limit(double atM, int file, int line, double kmh);
    void Rain(double atM, int file, int line, int32_t intensity);

    void SetBlockLength(double m) { blockM_ = m; }
    /* Forgets every command handed so far: a map the simulator makes nothing of. */
    void DropCommands() { commands_.clear(); }

    /* How the route's files are decoded (route_text.h): the encoding the user
       gave ("" none), the one the route's own file was read in, and whether a
       BVE 5 map has named Shift-JIS, which the simulator then holds for every
       map file after it that names none. */
    struct Text {
        std::string given;
        std::string route;
        bool        shiftJisMap = false;
    };
    Text& TextState() { return text_; }

    RouteReading Finish(RouteFormat format);

private:
    enum class Kind { Section, Beacon, Station, Stop, Limit, Rain };
    struct Command {
        double  atM;
        Kind    kind;
        int     file, line;
        int32_t a = 0, b = 0, c = 0;   /* beacon: type, relative section, data; rain: intensity */
        double  value = 0;             /* limit: km/h */
        size_t  detail = 0;            /* section: its aspects; station: the station; stop: the stop point */
        bool    valueBased = false;
        bool    invisible = false;     /* section: its signal stands at no X offset */
    };

    struct Found {
        int         file, line;
        std::string text;   /* the whole "file:line: error: ..." */
    };

    RouteSource Source(const Command& c, size_t order) const;
    /* The steps of Finish, in its order. */
    void SortCommands(bool bve5);
    /* The record's items from the commands; ahead: for each beacon, whether it reports a
       section ahead of its own; returns the rain of each block that sets one. */
    std::vector<std::pair<int64_t, int32_t>> PlaceCommands(Route& r, std::vector<bool>& ahead);
    void FinishStations(Route& r);
    void OrderAsFired(Route& r, const std::vector<bool>& ahead);
    void AddRainBeacons(Route& r, const std::vector<std::pair<int64_t, int32_t>>& rainBlocks) const;
    void Report(RouteReading& reading);
    int FileOf(const std::string& name) const;

    std::string routeFile_;
    std::vector<std::string> files_;
    std::vector<Found> errors_;
    std::vector<std::pair<int, RouteFinding>> findings_;  /* with the file's number, for the order */
    std::vector<Command> commands_;
    std::vector<std::vector<int>> aspects_;
    std::vector<RouteStation> stations_;
    std::vector<RouteStop> stops_;
    double blockM_ = DEFAULT_BLOCK_M;
    Text text_;
};

} // namespace footplate

#endif
