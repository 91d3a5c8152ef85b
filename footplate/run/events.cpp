/*
** The texts the outputs share (see events.h), so that the log, the report
** and any later output say one thing the same way.
*/
#include "events.h"

#include "beacons.h"
#include "confload.h"
#include "common/numbers.h"
#include "fitting.h"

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

std::string ChannelText(const RunInfo& info, const Event& event)
{
    const Channel& c = info.channels[static_cast<size_t>(event.channel)];
    return (c.file.empty() ? c.name : c.file) + " " + (c.sound ? SoundWord(event.value) : std::to_string(event.value));
}

bool WindscreenStep(const Channel& c)
{
    return c.key == OPT_Wipr_bmp || c.key == OPT_Wipr_wav || c.key == OPT_RainDrop1_bmp || c.key == OPT_RainDrop_wav;
}

std::string WindscreenLeftOut(int64_t lines)
{
    return std::to_string(lines) + (lines == 1 ? " line" : " lines") + " of the wiper and the raindrops left out";
}

std::string BeaconTypeName(int32_t type)
{
    for (const BeaconType& b : BEACON_TYPES)
        if (b.type == type)
            return b.name;
    return std::to_string(type);
}

std::string BeaconText(const BeaconPassed& b)
{
    const std::string name = BeaconTypeName(b.type), number = std::to_string(b.type);
    std::string text = "beacon " + (name == number ? number : name + " (" + number + ")") + " signal " +
                       std::to_string(b.signal) + " data " + std::to_string(b.data);
    if (!b.ofRoute)
        return text;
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
    switch (m.mark) {
    case MARK_STATION: return "station " + StationLabel(m);
    case MARK_LIMIT: return m.kmh > 0 ? "limit " + Shortest(m.kmh) + " km/h" : "limit lifted";
    case MARK_STAND:
        return "stands at " + m.station + ", " + Fixed(std::fabs(m.offM), 1) + " m " +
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

} // namespace footplate
