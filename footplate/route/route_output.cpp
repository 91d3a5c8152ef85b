/*
** The listing and the JSON of a route; see route_output.h. Numbers are written
** with std::to_chars and nlohmann-json's own number writer, never the C
** runtime's, so the Linux and Windows builds print the same bytes.
*/
#include "route_output.h"

#include "beacons.h"
#include "common/numbers.h"
#include "route_syntax.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace footplate {

namespace {

const char* DoorsName(int doors)
{
    return doors == DOORS_LEFT ? "left" : doors == DOORS_RIGHT ? "right" : doors == DOORS_BOTH ? "both" : "none";
}

/* A place or length in metres: the shortest text that reads back, with at least one decimal. */
std::string Metres(double m)
{
    // Negative zero also equals 0, so it is replaced by plain 0.0 and no minus sign is printed.
    std::string s = Shortest(m == 0 ? 0.0 : m);
    // 25 becomes "25.0", while 12.5 stays. A number with an exponent is left alone, as a ".0"
    // after the exponent would spoil it.
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

/* A time of day, hh:mm:ss; hours go on past 24 for a journey past midnight. */
std::string Clock(double seconds)
{
    // 36930.5 splits into 36930 whole seconds, written 10:15:30, and a fraction of .5 that is
    // appended.
    const double whole = std::floor(seconds);
    // The cap keeps the conversion to int within range for huge times.
    const int total = static_cast<int>(std::min(whole, 1e9));
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", total / 3600, total / 60 % 60, total % 60);
    std::string text = buffer;
    if (seconds > whole) {
        const std::string f = Shortest(seconds - whole);
        text += f.substr(f.find('.'));
    }
    return text;
}

std::string Where(const RouteSource& s)
{
    return s.line == 0 ? "" : "  (" + s.file + ":" + std::to_string(s.line) + ")";
}

/* A text as JSON; bytes that are not UTF-8 (a route saved in another encoding) show as U+FFFD. */
std::string Json(const std::string& text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A whole number keeps its decimal (25.0), and the library writes an infinity or NaN as null.
std::string Json(double v) { return nlohmann::json(v).dump(); }

std::string SectionText(int section)
{
    // Used by the listing only; the JSON gives the bare number, this special value included.
    return section == NEXT_STOP_ASPECT ? "next stop aspect" : std::to_string(section);
}

} // namespace

const char* ReadBeaconName(int32_t type)
{
    for (const BeaconType& b : BEACON_TYPES)
        if (b.type == type)
            return b.name;
    return nullptr;
}

// Turns the route's four separate lists into text lines that carry their place and order, sorts
// them together, and puts a summary line in front.
std::string RouteListing(const Route& route)
{
    struct Line {
        double      atM;
        // The item's order from its source, which decides between items at the same place.
        int64_t     order;
        std::string text;
    };
    std::vector<Line> lines;
    for (const RouteSection& s : route.sections) {
        std::string t = "section " + std::to_string(s.index) + "  aspects";
        for (int a : s.aspects)
            t += " " + std::to_string(a);
        lines.push_back({s.atM, s.source.order, t + (s.valueBased ? "  value-based" : "") + Where(s.source)});
    }
    for (const RouteBeacon& b : route.beacons) {
        const char* name = ReadBeaconName(b.type);
        std::string t = "beacon " + (name ? std::string(name) + " (" + std::to_string(b.type) + ")" : std::to_string(b.type));
        t += "  section " + SectionText(b.section) + "  data " + std::to_string(b.data);
        lines.push_back({b.atM, b.source.order, t + (b.source.line == 0 ? "  (the route's rain)" : Where(b.source))});
    }
    for (const RouteStation& s : route.stations) {
        /* A station stands in the listing where the train stops, which is what the train meets. */
        const RouteStop* stop = StopPointFor(s, INT32_MAX);
        std::string t = "station " + s.name;
        // Tested first, so a station the train passes shows no stop point even if it has one; its
        // line still stands at that point's place.
        if (!s.stops) {
            t += "  passed";
        } else if (stop) {
            t += "  stop " + Metres(stop->atM) + " m (" + Metres(stop->backwardM) + " m short, " +
                 Metres(stop->forwardM) + " m beyond)";
        } else {
            t += "  no stop point";
        }
        t += std::string("  doors ") + DoorsName(s.doors);
        // Tests whether a time was given, not its value, so midnight (0) still prints as 00:00:00.
        if (s.arrivalS)
            t += "  arrives " + Clock(*s.arrivalS);
        if (s.departureS)
            t += "  departs " + Clock(*s.departureS);
        if (s.terminal)
            t += "  terminus";
        if (s.stops)
            t += "  stand " + Shortest(s.standS) + " s";
        if (s.forcedRedSignal)
            t += "  departure signal at danger until departure";
        // Place and order both come from the stop point, so that the station sorts properly among
        // its neighbours; the file and line shown remain the station's own. Without a stop point
        // all of them are the station's.
        lines.push_back({stop ? stop->atM : s.atM, stop ? stop->source.order : s.source.order, t + Where(s.source)});
    }
    // A speed of 0 stands for the end of a limit, not for a standstill.
    for (const RouteLimit& l : route.limits)
        lines.push_back({l.atM, l.source.order,
                         (l.kmh == 0 ? std::string("limit lifted") : "limit " + Shortest(l.kmh) + " km/h") +
                             Where(l.source)});
    // Lines equal in both place and order keep the sequence they were added in: sections, beacons,
    // stations, limits.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.atM != b.atM ? a.atM < b.atM : a.order < b.order;
    });

    auto count = [](size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string out = route.file + ": " + RouteFormatName(route.format) + " route, " +
                      count(route.sections.size(), "section", "sections") + ", " +
                      count(route.beacons.size(), "beacon", "beacons") + ", " +
                      count(route.stations.size(), "station", "stations") + ", " +
                      count(route.limits.size(), "speed limit", "speed limits") + "\n";
    for (const Line& l : lines) {
        // Places are set flush right in 12 columns: "1250.5 m" has 8 characters and gets 4 spaces.
        // The size is tested before subtracting because the type is unsigned, and a longer place
        // would wrap to a huge count; it is printed in full instead.
        std::string place = Metres(l.atM) + " m";
        out += std::string(place.size() < 12 ? 12 - place.size() : 0, ' ') + place + "  " + l.text + "\n";
    }
    return out;
}

std::string FindingsListing(const std::vector<RouteFinding>& findings)
{
    if (findings.empty())
        return "";
    size_t warnings = 0;
    for (const RouteFinding& f : findings)
        warnings += f.severity == "warning";
    const size_t notes = findings.size() - warnings;
    std::string out = std::to_string(warnings) + (warnings == 1 ? " warning, " : " warnings, ") +
                      std::to_string(notes) + (notes == 1 ? " note" : " notes") + ":\n";
    for (const RouteFinding& f : findings)
        out += FindingText(f) + "\n";
    return out;
}

// The layout is written by hand so that keys keep a fixed order and each item has its own line;
// only texts and fractional numbers go through the JSON library. The format's name goes in
// unescaped, so it must hold no quote or backslash.
std::string RouteJson(const Route& route, const std::vector<RouteFinding>& findings)
{
    std::string out = "{\"file\": " + Json(route.file) + ", \"format\": \"" + RouteFormatName(route.format) + "\",\n";
    /* One array: each item on a line of its own. */
    auto array = [&out](const char* name, size_t count, auto item, bool last) {
        // The separator is written before each item, so none trails after the last; an empty list
        // stays on one line as []. The call with last set also closes the whole object, so it must
        // be the final one and the only one.
        out += std::string(" \"") + name + "\": [";
        for (size_t i = 0; i < count; ++i)
            out += (i == 0 ? "\n  " : ",\n  ") + item(i);
        out += count == 0 ? "]" : "\n ]";
        out += last ? "}\n" : ",\n";
    };
    array("sections", route.sections.size(), [&](size_t i) {
        const RouteSection& s = route.sections[i];
        std::string a;
        for (size_t k = 0; k < s.aspects.size(); ++k)
            a += (k == 0 ? "" : ", ") + std::to_string(s.aspects[k]);
        // The listing's value-based mark and source line are not carried over here; a program gets
        // the index, place and aspects.
        return "{\"index\": " + std::to_string(s.index) + ", \"at_m\": " + Json(s.atM) + ", \"aspects\": [" + a + "]}";
    }, false);
    array("beacons", route.beacons.size(), [&](size_t i) {
        const RouteBeacon& b = route.beacons[i];
        return "{\"at_m\": " + Json(b.atM) + ", \"type\": " + std::to_string(b.type) + ", \"section\": " +
               std::to_string(b.section) + ", \"data\": " + std::to_string(b.data) + ", \"file\": " +
               Json(b.source.file) + ", \"line\": " + (b.source.line == 0 ? "null" : std::to_string(b.source.line)) + "}";
    }, false);
    array("stations", route.stations.size(), [&](size_t i) {
        const RouteStation& s = route.stations[i];
        const RouteStop* stop = StopPointFor(s, INT32_MAX);
        // Adds the quotes itself, because a missing time must be a bare null and not the text
        // "null".
        auto clock = [](const std::optional<double>& t) { return t ? "\"" + Clock(*t) + "\"" : std::string("null"); };
        // stop_m is the stop point's place or null; the station's own place is not put in its
        // stead, unlike in the listing.
        return "{\"name\": " + Json(s.name) + ", \"stop_m\": " + (stop ? Json(stop->atM) : "null") +
               ", \"doors\": \"" + DoorsName(s.doors) + "\", \"passes\": " + (s.stops ? "false" : "true") +
               ", \"arrives\": " + clock(s.arrivalS) + ", \"departs\": " + clock(s.departureS) +
               ", \"terminus\": " + (s.terminal ? "true" : "false") + ", \"stand_s\": " + Json(s.standS) +
               ", \"signal_held\": " + (s.forcedRedSignal ? "true" : "false") +
               ", \"line\": " + std::to_string(s.source.line) + "}";
    }, false);
    array("limits", route.limits.size(), [&](size_t i) {
        const RouteLimit& l = route.limits[i];
        // A lifted limit is given as null, so that no program takes 0 for a speed to keep to.
        return "{\"at_m\": " + Json(l.atM) + ", \"kmh\": " + (l.kmh == 0 ? "null" : Json(l.kmh)) + "}";
    }, false);
    array("findings", findings.size(), [&](size_t i) {
        const RouteFinding& f = findings[i];
        return "{\"file\": " + Json(f.file) + ", \"line\": " + (f.line == 0 ? "null" : std::to_string(f.line)) +
               ", \"severity\": \"" + f.severity + "\", \"code\": \"" + f.code + "\", \"message\": " +
               Json(f.message) + "}";
    }, true);
    return out;
}

} // namespace footplate
