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

#include "route_review.h"

#include "common/error.h"
#include "common/text.h"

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
    const auto known = std::find(files_.begin(), files_.end(), name);
    if (known != files_.end())
        return static_cast<int>(known - files_.begin());
    files_.push_back(name);
    return static_cast<int>(files_.size()) - 1;
}

void RouteBuilder::Error(int file, int line, const std::string& message)
{
    errors_.push_back(Found{file, line, footplate::Error(files_[file], line, message).what()});
}

void RouteBuilder::Finding(int file, int line, FindingCode code, const std::string& message)
{
    const FindingKind& kind = KindOf(code);
    findings_.emplace_back(file, RouteFinding{files_[file], line, kind.warning ? "warning" : "note", kind.name, message});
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
    const bool bve5 = format == RouteFormat::Bve5;
    SortCommands(bve5);
    std::vector<bool> ahead;
    const std::vector<std::pair<int64_t, int32_t>> rainBlocks = PlaceCommands(r, ahead);
    if (!bve5) {
        FinishStations(r);
        OrderAsFired(r, ahead);
    }
    /* A section referred to past the route's last is no section: it reports the next stop aspect. */
    const int sectionCount = static_cast<int>(r.sections.size());
    for (RouteBeacon& b : r.beacons)
        if (b.section >= sectionCount)
            b.section = NEXT_STOP_ASPECT;
    AddRainBeacons(r, rainBlocks);
    Report(reading);
    return reading;
}

void RouteBuilder::SortCommands(bool bve5)
{
    /* By place, file order kept; in BVE 5 a section at a place counts for everything there. */
    std::stable_sort(commands_.begin(), commands_.end(), [bve5](const Command& x, const Command& y) {
        if (x.atM != y.atM)
            return x.atM < y.atM;
        return bve5 && x.kind == Kind::Section && y.kind != Kind::Section;
    });
}

std::vector<std::pair<int64_t, int32_t>> RouteBuilder::PlaceCommands(Route& r, std::vector<bool>& ahead)
{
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
            ahead.push_back(c.b != NEXT_STOP_ASPECT && c.b > 0);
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
                Finding(c.file, c.line, FindingCode::StopWithoutStation,
                        "this stop point comes before any station; the simulator reads past it");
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
    return rainBlocks;
}

void RouteBuilder::OrderAsFired(Route& r, const std::vector<bool>& ahead)
{
    /* The simulator gives a beacon that reports a section ahead to that section when the
       section is made, so at one place it comes after those that report a section already made. */
    std::vector<size_t> order(r.beacons.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        const RouteBeacon &a = r.beacons[x], &b = r.beacons[y];
        return a.atM < b.atM || (a.atM == b.atM && !ahead[x] && ahead[y]);
    });
    std::vector<RouteBeacon> sorted;
    sorted.reserve(order.size());
    for (size_t i : order)
        sorted.push_back(std::move(r.beacons[i]));
    r.beacons = std::move(sorted);
}

void RouteBuilder::AddRainBeacons(Route& r, const std::vector<std::pair<int64_t, int32_t>>& rainBlocks) const
{
    /* The route is dry before its start; each block whose rain differs from the one before
       sends it, first at its place, naming no section. */
    int32_t rain = 0;
    std::vector<RouteBeacon> rainBeacons;
    for (const auto& [block, intensity] : rainBlocks) {
        if (intensity == rain)
            continue;
        rain = intensity;
        rainBeacons.push_back(RouteBeacon{static_cast<double>(block) * blockM_, RAIN_BEACON, NEXT_STOP_ASPECT,
                                          intensity, RouteSource{routeFile_, 0, -1}});
    }
    if (rainBeacons.empty())
        return;
    std::vector<RouteBeacon> merged;
    merged.reserve(r.beacons.size() + rainBeacons.size());
    std::merge(rainBeacons.begin(), rainBeacons.end(), r.beacons.begin(), r.beacons.end(), std::back_inserter(merged),
               [](const RouteBeacon& x, const RouteBeacon& y) { return x.atM < y.atM; });
    r.beacons = std::move(merged);
}

void RouteBuilder::Report(RouteReading& reading)
{
    std::stable_sort(errors_.begin(), errors_.end(), [](const Found& x, const Found& y) {
        return x.file != y.file ? x.file < y.file : x.line < y.line;
    });
    for (Found& f : errors_)
        reading.errors.push_back(std::move(f.text));
    Route& r = reading.route;
    if (!reading.errors.empty()) {
        r = Route{routeFile_, r.format, {}, {}, {}, {}, {}, {}};
        return;
    }
    std::stable_sort(findings_.begin(), findings_.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first : x.second.line < y.second.line;
    });
    for (auto& f : findings_)
        r.findings.push_back(std::move(f.second));
    r.files = files_;
    ReviewRoute(r);
}

void RouteBuilder::FinishStations(Route& r)
{
    for (RouteStation& s : r.stations) {
        if (s.stops && s.stopPoints.empty()) {
            s.stops = false;
            Finding(FileOf(s.source.file), s.source.line, FindingCode::StationWithoutStop,
                    "the station " + QuoteEscaped(s.name) +
                        " has no stop point (Track.Stop) after it: the simulator lets every train pass it");
        }
    }
    /* openBVE ends the journey at the last station whatever its departure says; the record
       keeps what the route writes, for the hosts that do not, and the author is told. */
    if (!r.stations.empty() && !r.stations.back().terminal) {
        const RouteStation& last = r.stations.back();
        Finding(FileOf(last.source.file), last.source.line, FindingCode::LastStationTerminal,
                "the last station, " + QuoteEscaped(last.name) + ", does not end the journey (no T departure); "
                "openBVE ends it there all the same");
    }
}

int RouteBuilder::FileOf(const std::string& name) const
{
    const auto found = std::find(files_.begin(), files_.end(), name);
    return found == files_.end() ? 0 : static_cast<int>(found - files_.begin());
}

std::string FindingText(const RouteFinding& f)
{
    return f.file + (f.line > 0 ? ":" + std::to_string(f.line) : "") + ": " + f.severity + ": " + f.message + " [" +
           f.code + "]";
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
