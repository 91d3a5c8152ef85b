/*
** The trace: a CSV file with one row per frame, written as the frames come.
** Header: time_s, location_m, speed_kmh, the output handles, the driver's,
** then one column per fitted panel element and sound, named by its key.
*/
#ifndef FOOTPLATE_TRACE_H
#define FOOTPLATE_TRACE_H

#include "common/error.h"
#include "events.h"

#include <cstdio>
#include <string>
#include <vector>

namespace footplate {

class TraceSink : public RunSink {
public:
    /* Opens the file at path (UTF-8, as the user named it) for writing; throws Error when it cannot. */
    explicit TraceSink(const std::string& path);
    ~TraceSink() override;
    TraceSink(const TraceSink&) = delete;
    TraceSink& operator=(const TraceSink&) = delete;

    void Begin(const RunInfo& info) override;
    void OnEvent(const Event&) override {}
    void OnFrame(const FrameState& frame) override;
    void End(const RunSummary&) override;

private:
    std::FILE*        file_;
    std::vector<char> row_;        /* one row's bytes, reused every frame */
    std::vector<int>  panel_;      /* panel indices of the columns, in order */
    std::vector<int>  sound_;      /* then the sound indices */
};

} // namespace footplate

#endif
