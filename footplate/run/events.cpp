/*
** The texts the outputs share (see events.h), so that the log, the report
** and any later output say one thing the same way.
*/
#include "events.h"

#include "beacons.h"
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

std::string BeaconTypeName(int32_t type)
{
    for (const BeaconType& b : BEACON_TYPES)
        if (b.type == type)
            return b.name;
    return std::to_string(type);
}

} // namespace footplate
