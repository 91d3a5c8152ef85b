/*
** The texts the outputs share (see events.h), so that the log, the report
** and any later output say one thing the same way.
*/
#include "events.h"

#include "beacons.h"
#include "confload.h"
#include "fitting.h"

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
    return c.name + " " + (c.sound ? SoundWord(event.value) : std::to_string(event.value));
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

} // namespace footplate
