/*
** The texts the outputs share (see events.h), so that the log, the report
** and any later output say one thing the same way.
*/
#include "events.h"

#include "beacons.h"
#include "confload.h"
#include "common/numbers.h"
#include "fitting.h"

#include <algorithm>
#include <cmath>

namespace footplate {

std::string RunTitle(const RunInfo& info)
{
    return info.title.empty() ? info.scenarioFile : info.title;
}

std::string Verdict(const RunSummary& summary)
{
    return std::to_string(summary.passed) + " passed, " + std::to_string(summary.failed) + " failed";
}

// The event must carry a channel index within info.channels, as Panel and Sound events do; the
// default of -1 is not one.
std::string ChannelText(const RunInfo& info, const Event& event)
{
    const Channel& c = info.channels[static_cast<size_t>(event.channel)];
    // A panel element has no file, so it goes by its key name. A sound goes by its attached file
    // if it has one, and its value becomes a word.
    return (c.file.empty() ? c.name : c.file) + " " + (c.sound ? SoundWord(event.value) : std::to_string(event.value));
}

bool WindscreenStep(const Channel& c)
{
    // Compares the key rather than the name, so the later values of a key, such as "#2", count as
    // well: each raindrop element carries the same key.
    return c.key == OPT_Wipr_bmp || c.key == OPT_Wipr_wav || c.key == OPT_RainDrop1_bmp || c.key == OPT_RainDrop_wav;
}

std::string WindscreenLeftOut(int64_t lines)
{
    return std::to_string(lines) + (lines == 1 ? " line" : " lines") + " of the wiper and the raindrops left out";
}

bool GaugeStep(const Channel& c)
{
    // A sound is ruled out first, so the keys below decide for panel elements alone.
    if (c.sound)
        return false;
    switch (c.key) {
    case OPT_Amps_bmp:
    case OPT_TankLevl_bmp:
    case OPT_Tach_bmp:
    case OPT_Temp_bmp:
    case OPT_BoilrPres_bmp:
    case OPT_BoilrLevl_bmp:
    case OPT_DistancX100_bmp:
    case OPT_DistancX10_bmp:
    case OPT_DistancX1_bmp:
    case OPT_DistancX1_10_bmp:
    case OPT_DistancX1_100_bmp: return true;
    default: return false;
    }
}

// Keeps a pointer to the caller's list, not a copy, so that list must stay alive and unchanged
// until the last call of Said. The gauge counts sit at the same indices as the channels.
void StepsLeftOut::Begin(const std::vector<Channel>& channels)
{
    channels_ = &channels;
    gauges_.assign(channels.size(), Gauge{});
}

bool StepsLeftOut::Take(const Event& e)
{
    // The channel is tested for being negative before the cast, which would turn -1 into a huge
    // index. Before Begin the gauge list is empty, so every event is refused here and channels_ is
    // not followed while null.
    if (verbose_ || (e.kind != EventKind::Panel && e.kind != EventKind::Sound) || e.channel < 0 ||
        static_cast<size_t>(e.channel) >= gauges_.size())
        return false;
    const Channel& c = (*channels_)[static_cast<size_t>(e.channel)];
    // The windscreen steps need no more than one total, whichever channel they come from; gauges
    // are counted channel by channel.
    if (WindscreenStep(c)) {
        ++windscreen_;
        return true;
    }
    if (!GaugeStep(c))
        return false;
    Gauge& g = gauges_[static_cast<size_t>(e.channel)];
    // The first step sets both bounds, since the initial zeros are not values seen: steps to 300
    // and then 500 give 300 to 500, not 0 to 500.
    g.lowest = g.steps == 0 ? e.value : std::min(g.lowest, e.value);
    g.highest = g.steps == 0 ? e.value : std::max(g.highest, e.value);
    ++g.steps;
    return true;
}

std::vector<std::string> StepsLeftOut::Said() const
{
    std::vector<std::string> said;
    if (windscreen_ > 0)
        said.push_back(WindscreenLeftOut(windscreen_));
    // Sums the steps of all gauges while their details are joined in channel order. Three steps of
    // one and one of another give "4 lines", then "3 steps" and "1 step" with the range of each.
    // Gauges that never stepped are passed over.
    int64_t lines = 0;
    std::string each;
    for (size_t i = 0; i < gauges_.size(); ++i) {
        const Gauge& g = gauges_[i];
        if (g.steps == 0)
            continue;
        lines += g.steps;
        each += (each.empty() ? "" : "; ") + (*channels_)[i].name + " " + std::to_string(g.steps) +
                (g.steps == 1 ? " step" : " steps") + ", " + std::to_string(g.lowest) + " to " +
                std::to_string(g.highest);
    }
    if (lines > 0)
        said.push_back(std::to_string(lines) + (lines == 1 ? " line" : " lines") + " of the gauges left out: " + each);
    return said;
}

std::string HandleText(const char* name, int32_t out, int32_t driver, const PartySet* by, std::string_view separator)
{
    std::string text = std::string(name) + " " + std::to_string(out) + " (driver " + std::to_string(driver) + ")";
    // A null by means that the holders are not known, and the text then ends after the driver's
    // notch.
    if (by != nullptr)
        text += ": " + CauseText(*by, separator);
    return text;
}

std::string OutputText(const HandlesShown& h)
{
    // The order of this table is the order of the words. Its by members refer into h, which
    // outlives the table, so no party set is copied.
    const struct {
        HandleBit bit;
        const char* name;
        int32_t out, driver;
        const PartySet& by;
    } handles[] = {{HOLDS_BRAKE, "brake", h.output.brake, h.driverBrake, h.causes.brake},
                   {HOLDS_POWER, "power", h.output.power, h.driverPower, h.causes.power},
                   {HOLDS_REVERSER, "reverser", h.output.reverser, h.driverReverser, h.causes.reverser}};
    std::string text;
    // Only handles whose bit is set in shows appear, and the separator goes in once something
    // precedes. With brake and reverser set, power is skipped and one "; " stands between the two.
    for (const auto& handle : handles)
        if (h.shows & handle.bit)
            text += (text.empty() ? "" : "; ") +
                    HandleText(handle.name, handle.out, handle.driver, h.withCauses ? &handle.by : nullptr);
    return text;
}

std::string EventText(const RunInfo& info, const Event& e)
{
    switch (e.kind) {
    case EventKind::Output: return OutputText(e.handles);
    case EventKind::Driver: return DriverText(info, e);
    case EventKind::Beacon: return BeaconText(e.beacon);
    case EventKind::Route: return RouteText(e.route);
    case EventKind::Panel:
    case EventKind::Sound: return ChannelText(info, e);
    case EventKind::ExpectPassed: return "expect passed (line " + std::to_string(e.line) + "): " + e.expected;
    // The words give what was expected; what was seen stays in e.seen for an output to show by
    // itself.
    case EventKind::ExpectFailed: return "expect FAILED (line " + std::to_string(e.line) + "): " + e.expected;
    }
    return {};
}

std::string BeaconTypeName(int32_t type)
{
    for (const BeaconType& b : BEACON_TYPES)
        if (b.type == type)
            return b.name;
    // A type without a name comes back as its plain number, which BeaconText relies on to tell the
    // two cases apart.
    return std::to_string(type);
}

std::string BeaconText(const BeaconPassed& b)
{
    // If name and number are equal the type has no name, and the number is written once: "beacon
    // 7" rather than "beacon 7 (7)".
    const std::string name = BeaconTypeName(b.type), number = std::to_string(b.type);
    std::string text = "beacon " + (name == number ? number : name + " (" + number + ")") + " signal " +
                       std::to_string(b.signal) + " data " + std::to_string(b.data);
    // A beacon of the scenario's own reports no section, so its section and distance are not set
    // and must not be shown.
    if (!b.ofRoute)
        return text;
    // NEXT_STOP_ASPECT in the section field is a marker, not a section number, so neither it nor
    // the distance is printed.
    return text + (b.section == NEXT_STOP_ASPECT ? ", no section ahead at danger"
                                                 : ", section " + std::to_string(b.section) + " in " +
                                                       Fixed(b.distanceM, 1) + " m");
}

std::string StationLabel(const RouteMet& m)
{
    return m.station + (m.passes ? " (passed)" : "");
}

std::string RouteText(const RouteMet& m)
{
    // Every mark returns its own text except the two for a signal, which break out to share the
    // wording below the switch.
    switch (m.mark) {
    case MARK_STATION: return "station " + StationLabel(m) + (m.ranThrough ? ", not stopped at" : "");
    case MARK_DEPART: return "station " + m.station + ": departs";
    case MARK_LIMIT: return m.kmh > 0 ? "limit " + Shortest(m.kmh) + " km/h" : "limit lifted";
    case MARK_STAND:
        // The sign goes into the words, so the figure is printed without it: -2.5 gives "2.5 m
        // short of", and 0 gives "0.0 m beyond".
        return "station " + m.station + ": stands " + Fixed(std::fabs(m.offM), 1) + " m " +
               (m.offM < 0 ? "short of" : "beyond") + " the stop point";
    case MARK_ASPECT:
        return "signal of section " + std::to_string(m.section) + " now shows " + std::to_string(m.aspect);
    case MARK_SIGNAL:
    case MARK_PASSED_AT_DANGER: break;
    }
    std::string text = "signal, section " + std::to_string(m.section) + ", shows " + std::to_string(m.aspect);
    if (m.mark == MARK_PASSED_AT_DANGER)
        text += ": PASSED AT DANGER, the signal at " + Fixed(m.atM, 1) + " m, at " + Fixed(m.kmh, 1) + " km/h";
    return text;
}

std::string DriverText(const RunInfo& info, const Event& e)
{
    const DriverActed& a = e.acted;
    // The host's deeds are settled first, as they have fixed sentences and do not use the action
    // fields that the rest reads.
    if (a.by == Actor::Host) {
        if (a.deed == HostDeed::OpensStartDoors)
            return "host opens the doors of the station it starts at";
        if (a.deed == HostDeed::ClosesStartDoors)
            return "host closes the doors at the departure time";
        // The two door deeds have returned, which leaves the silent loop, the one host deed that
        // needs a valid channel index.
        const Channel& c = info.channels[static_cast<size_t>(e.channel)];
        return "openBVE never starts " + (c.file.empty() ? c.name : c.file) +
               ": it loops from the first frame, where openBVE's copy of the sound array already holds 0, so it "
               "stays silent until the plug-in writes another value";
    }
    const ActionWord& word = ActionWordOf(a.action);
    std::string text = std::string("driver ") + word.shown + " ";
    // The action's word says what kind of value it takes, and that decides which fields of a are
    // read and how they are put.
    switch (word.value) {
    case ActionValue::Notch:
    case ActionValue::Reverser:
    case ActionValue::Horn: text += std::to_string(a.value); break;
    case ActionValue::Key:
        text += a.keyName.empty() ? std::to_string(a.value) : a.keyName + " (" + std::to_string(a.value) + ")";
        // Dividing by 1000.0 keeps the fraction: a hold of 1500 ms is 1.5 s, where whole-number
        // division would give 1.
        if (a.holdShown)
            text += " for " + Shortest(a.holdMs / 1000.0) + " s";
        break;
    case ActionValue::Doors: text += a.value != 0 ? "open" : "close"; break;
    case ActionValue::Ignorable:
        for (const NamedValue& n : IGNORABLE)
            if (n.value == a.value)
                text += n.name;
        break;
    case ActionValue::Place: text += "to " + Shortest(a.jumpM) + " m"; break;
    }
    // Marks what the automatic driver did, after the action's own words. With the side shown it
    // reads "(left, auto)"; a doorsSide that is neither left nor right reads "both".
    if (a.by == Actor::AutoDriver)
        text += a.sideShown ? std::string(" (") +
                                  (a.doorsSide == DOORS_LEFT ? "left" : a.doorsSide == DOORS_RIGHT ? "right" : "both") +
                                  ", auto)"
                            : " (auto)";
    return text;
}

} // namespace footplate
