/*
** The observer of a run (see observer.h).
*/
#include "observer.h"

#include <string>

namespace footplate {

Observer::Observer(const std::vector<Channel>& channels, bool withCauses, Send send)
    : withCauses_(withCauses), send_(std::move(send)), firstSound_(channels.size())
{
    for (size_t i = 0; i < channels.size(); ++i) {
        const Channel& c = channels[i];
        channelIndex_.push_back(c.index);
        /* What the cab shows before the plug-in's first frame: dark lamps, silent sounds. */
        previous_.push_back(c.sound ? ATS_SOUND_STOP : 0);
        if (c.sound && firstSound_ == channels.size())
            firstSound_ = i;
    }
}

void Observer::Show(const FrameState& f)
{
    ShowHandles(f);
    ShowChannels(f);
}

/* One line for the handles that changed, or whose holders did: "brake 9 (driver 0): AWS; power 0 (driver 4): doors". */
void Observer::ShowHandles(const FrameState& f)
{
    const ATS_OUTPUTHANDLES& out = f.output;
    if (out.brake == shown_.brake && out.power == shown_.power && out.reverser == shown_.reverser &&
        f.causes == shownCauses_ && f.frame != 0)
        return;
    const struct {
        const char* name;
        int32_t out, was, driver;
        PartySet by, wasBy;
    } handles[] = {{"brake", out.brake, shown_.brake, f.driverBrake, f.causes.brake, shownCauses_.brake},
                   {"power", out.power, shown_.power, f.driverPower, f.causes.power, shownCauses_.power},
                   {"reverser", out.reverser, shown_.reverser, f.driverReverser, f.causes.reverser,
                    shownCauses_.reverser}};
    Event e{};
    e.kind = EventKind::Output;
    for (const auto& h : handles) {
        if (h.out == h.was && h.by == h.wasBy && f.frame != 0)
            continue;
        e.text += (e.text.empty() ? "" : "; ") + HandleText(h.name, h.out, h.driver, withCauses_ ? &h.by : nullptr);
    }
    send_(std::move(e));
    shown_ = out;
    shownCauses_ = f.causes;
}

void Observer::ShowChannels(const FrameState& f)
{
    for (size_t i = 0; i < channelIndex_.size(); ++i) {
        const int32_t v = i < firstSound_ ? f.panel[channelIndex_[i]] : f.sound[channelIndex_[i]];
        if (v == previous_[i])
            continue;
        previous_[i] = v;
        Event e{};
        e.kind = i < firstSound_ ? EventKind::Panel : EventKind::Sound;
        e.channel = static_cast<int>(i);
        e.value = v;
        send_(std::move(e));
    }
}

void Observer::SoundsTurned(const int32_t* sound)
{
    for (size_t i = firstSound_; i < channelIndex_.size(); ++i)
        previous_[i] = sound[channelIndex_[i]];
}

} // namespace footplate
