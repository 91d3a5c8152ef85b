/*
** Ordering what a route's reader found and resolving its references; see
** route_builder.h.
**
** Invariant of a finished route: sections[i].index == i and sections begin in
** travel order, section 0 at 0 m; every beacon's section is an index into
** sections or NEXT_STOP_ASPECT; every list is sorted by place, and items at
** one place keep their file order (the route's own rain beacons first).
*/
#include "route_builder.h"

#include <algorithm>
#include <cmath>

namespace footplate {

namespace {

/* The aspects of the section the route begins with, before any signal: danger, or clear. */
const std::vector<int> START_ASPECTS = {0, 4};

/* A place that a unit of length makes a hair short of a block's start still
   falls in that block: the fraction of a block forgiven, as the simulator does. */
constexpr double BLOCK_SLACK = 0.001;

} // namespace

const char* RouteFormatName(RouteFormat format)
{
    switch (format) {
    case RouteFormat::Csv: return "csv";
    case RouteFormat::Rw: return "rw";
    case RouteFormat::Bve5: return "bve5";
    }
    return "csv";
}

RouteBuilder::RouteBuilder(const std::string& routeFile) : routeFile_(routeFile) {}

int RouteBuilder::File(const std::string& name)
{
    files_.push_back(name);
    return static_cast<int>(files_.size()) - 1;
}

void RouteBuilder::Error(int file, int line, const std::string& message)
{
    std::string where = files_[file];
    if (line > 0)
        where += ":" + std::to_string(line);
    errors_.push_back(Found{file, line, where + ": error: " + message});
}

void RouteBuilder::Section(double atM, int file, int line, std::vector<int> aspects, bool valueBased, bool invisible)
{
    Command c{atM, Kind::Section, file, line};
    c.detail = aspects_.size();
    c.valueBased = valueBased;
    c.invisible = invisible;
    aspects_.push_back(std::move(aspects));
    commands_.push_back(c);
}

void RouteBuilder::Beacon(double atM, int file, int line, int32_t type, int relativeSection, int32_t data)
{
    Command c{atM, Kind::Beacon, file, line};
    c.a = type;
    c.b = relativeSection;
    c.c = data;
    commands_.push_back(c);
}

void RouteBuilder::Station(double atM, int file, int line, RouteStation station)
{
    Command c{atM, Kind::Station, file, line};
    c.detail = stations_.size();
    stations_.push_back(std::move(station));
    commands_.push_back(c);
}

void RouteBuilder::Stop(double atM, int file, int line, RouteStop stop)
{
    Command c{atM, Kind::Stop, file, line};
    c.detail = stops_.size();
    stops_.push_back(stop);
    commands_.push_back(c);
}

void RouteBuilder::Limit(double atM, int file, int line, double kmh)
{
    Command c{atM, Kind::Limit, file, line};
    c.value = kmh;
    commands_.push_back(c);
}

void RouteBuilder::Rain(double atM, int file, int line, int32_t intensity)
{
    Command c{atM, Kind::Rain, file, line};
    c.a = intensity;
    commands_.push_back(c);
}

RouteSource RouteBuilder::Source(const Command& c, size_t order) const
{
    return RouteSource{files_[c.file], c.line, static_cast<int64_t>(order)};
}

RouteReading RouteBuilder::Finish(RouteFormat format)
{
    RouteReading reading;
    Route& r = reading.route;
    r.file = routeFile_;
    r.format = format;

    std::stable_sort(commands_.begin(), commands_.end(),
                     [](const Command& x, const Command& y) { return x.atM < y.atM; });

    r.sections.push_back(RouteSection{0, 0.0, START_ASPECTS, false, RouteSource{routeFile_, 0, -1}});
    /* The rain of each block that a rain command sets, in travel order: the last command in a block holds. */
    std::vector<std::pair<int64_t, int32_t>> rainBlocks;
    for (size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        switch (c.kind) {
        case Kind::Section:
            r.sections.push_back(RouteSection{static_cast<int>(r.sections.size()), c.atM,
                                              std::move(aspects_[c.detail]), c.valueBased, Source(c, i),
                                              c.invisible});
            break;
        case Kind::Beacon: {
            const int current = static_cast<int>(r.sections.size()) - 1;
            const int section = c.b == NEXT_STOP_ASPECT ? NEXT_STOP_ASPECT : current + c.b;
            r.beacons.push_back(RouteBeacon{c.atM, c.a, section, c.c, Source(c, i)});
            break;
        }
        case Kind::Station: {
            RouteStation s = std::move(stations_[c.detail]);
            s.atM = c.atM;
            s.source = Source(c, i);
            for (RouteStop& stop : s.stopPoints)
                stop.source = s.source;
            r.stations.push_back(std::move(s));
            break;
        }
        case Kind::Stop:
            if (r.stations.empty()) {
                Error(c.file, c.line, "this stop point comes before any station");
                break;
            }
            r.stations.back().stopPoints.push_back(stops_[c.detail]);
            r.stations.back().stopPoints.back().atM = c.atM;
            r.stations.back().stopPoints.back().source = Source(c, i);
            break;
        case Kind::Limit:
            r.limits.push_back(RouteLimit{c.atM, c.value, Source(c, i)});
            break;
        case Kind::Rain: {
            const int64_t block = static_cast<int64_t>(std::floor(c.atM / blockM_ + BLOCK_SLACK));
            if (!rainBlocks.empty() && rainBlocks.back().first == block)
                rainBlocks.back().second = c.a;
            else
                rainBlocks.emplace_back(block, c.a);
            break;
        }
        }
    }

    /* A section referred to past the route's last is no section: it reports the next stop aspect. */
    const int sectionCount = static_cast<int>(r.sections.size());
    for (RouteBeacon& b : r.beacons)
        if (b.section >= sectionCount)
            b.section = NEXT_STOP_ASPECT;

    /* The route is dry before its start; each block whose rain differs from the one before sends it. */
    int32_t rain = 0;
    std::vector<RouteBeacon> rainBeacons;
    for (const auto& [block, intensity] : rainBlocks) {
        if (intensity == rain)
            continue;
        rain = intensity;
        const double at = static_cast<double>(block) * blockM_;
        const auto after = std::upper_bound(r.sections.begin(), r.sections.end(), at,
                                            [](double place, const RouteSection& s) { return place < s.atM; });
        const int section = after == r.sections.begin() ? 0 : (after - 1)->index;
        rainBeacons.push_back(RouteBeacon{at, RAIN_BEACON, section, intensity, RouteSource{routeFile_, 0, -1}});
    }
    if (!rainBeacons.empty()) {
        std::vector<RouteBeacon> merged;
        merged.reserve(r.beacons.size() + rainBeacons.size());
        std::merge(rainBeacons.begin(), rainBeacons.end(), r.beacons.begin(), r.beacons.end(),
                   std::back_inserter(merged),
                   [](const RouteBeacon& x, const RouteBeacon& y) { return x.atM < y.atM; });
        r.beacons = std::move(merged);
    }

    std::stable_sort(errors_.begin(), errors_.end(), [](const Found& x, const Found& y) {
        return x.file != y.file ? x.file < y.file : x.line < y.line;
    });
    for (Found& f : errors_)
        reading.errors.push_back(std::move(f.text));
    if (!reading.errors.empty())
        reading.route = Route{routeFile_, format, {}, {}, {}, {}};
    return reading;
}

const RouteStop* StopPointFor(const RouteStation& station, int cars)
{
    const RouteStop* last = nullptr;
    for (const RouteStop& s : station.stopPoints) {
        if (s.cars == 0 || s.cars >= cars)
            return &s;
        last = &s;
    }
    return last;
}

} // namespace footplate
