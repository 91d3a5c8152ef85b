/*
** The observer of a run (see observer.h).
*/
#include "observer.h"

#include <string>

namespace footplate {

// Compares each frame with the state last shown and passes the differences to send_ as events.
// Panel elements and sounds share the positions of channelIndex_ and previous_, with firstSound_
// marking where the sounds begin. SoundsTurned belongs between two calls of Show, as it overwrites
// the sound values that the next comparison uses.
Observer::Observer(const std::vector<Channel>& channels, bool withCauses, Send send)
    : withCauses_(withCauses), send_(std::move(send)), firstSound_(channels.size())
{
    for (size_t i = 0; i < channels.size(); ++i) {
        const Channel& c = channels[i];
        channelIndex_.push_back(c.index);
        /* What the cab shows before the plug-in's first frame: dark lamps, silent sounds. */
        previous_.push_back(c.sound ? ATS_SOUND_STOP : 0);
        // Without sounds, firstSound_ stays at channels.size() and every channel is read as a
        // panel element.
        if (c.sound && firstSound_ == channels.size())
            firstSound_ = i;
    }
}

void Observer::Show(const FrameState& f)
{
    ShowHandles(f);
    ShowChannels(f);
}

/* The handles that changed, or whose holders did; all three in the first frame. */
void Observer::ShowHandles(const FrameState& f)
{
    const ATS_OUTPUTHANDLES& out = f.output;
    // shown_ starts zeroed, so handles at 0 in frame 0 could otherwise go unreported.
    const bool first = f.frame == 0;
    uint8_t shows = 0;
    if (first || out.brake != shown_.brake || f.causes.brake != shownCauses_.brake)
        shows |= HOLDS_BRAKE;
    if (first || out.power != shown_.power || f.causes.power != shownCauses_.power)
        shows |= HOLDS_POWER;
    if (first || out.reverser != shown_.reverser || f.causes.reverser != shownCauses_.reverser)
        shows |= HOLDS_REVERSER;
    if (shows == 0)
        return;
    Event e{};
    e.kind = EventKind::Output;
    e.handles = {shows, out, f.driverBrake, f.driverPower, f.driverReverser, f.causes, withCauses_};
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
    // A played sound that the host has turned makes no event if left alone, but makes one if
    // played again, because the play command then differs from the turned value stored here.
    for (size_t i = firstSound_; i < channelIndex_.size(); ++i)
        previous_[i] = sound[channelIndex_[i]];
}

} // namespace footplate
