/*
** The observer of a run: what changed in a frame, turned into events. The
** output handles make one event when they or who holds them change, the
** fitted panel elements and sounds one each when their value changes. It
** keeps what it last showed, so that a frame in which nothing changed makes
** nothing and allocates nothing.
*/
#ifndef FOOTPLATE_OBSERVER_H
#define FOOTPLATE_OBSERVER_H

#include "events.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace footplate {

class Observer {
public:
    using Send = std::function<void(Event e)>;

    /* channels: the fitted panel elements, then the sounds; withCauses: who holds a handle is known. */
    Observer(const std::vector<Channel>& channels, bool withCauses, Send send);

    /* The changes of this frame, handles first, then the channels in order. */
    void Show(const FrameState& f);
    /* After the host turned the played-once sounds: the values the next frame is compared with. */
    void SoundsTurned(const int32_t* sound);

private:
    void ShowHandles(const FrameState& f);
    void ShowChannels(const FrameState& f);

    bool withCauses_;
    Send send_;
    std::vector<int> channelIndex_;      /* the array index of each fitted channel */
    std::vector<int32_t> previous_;      /* each channel's value as last shown */
    size_t firstSound_;                  /* channels from here on are sounds */
    ATS_OUTPUTHANDLES shown_{};          /* the handles the log last showed */
    Causes shownCauses_;                 /* who held them when the log last showed them */
};

} // namespace footplate

#endif
