/*
** The trace: a CSV file with one row per frame, written as the frames come.
** Header: time_s, location_m, speed_kmh, the output handles, the driver's,
** who holds each output handle when that is known (brake_by, power_by,
** reverser_by: "driver", or the parties joined by "+", as "AWS+TPWS"), then
** one column per fitted panel element and sound, named by its key; on a run
** over a route, last, the line speed at the train's front (line_speed_kmh, 0
** where none is set) and what the train met of the route in that frame
** (route: the log's texts of the stations, signals and limits passed, stands
** at stop points and aspects changed, joined by "; ").
*/
#ifndef FOOTPLATE_TRACE_H
#define FOOTPLATE_TRACE_H

#include "events.h"
#include "common/files.h"

#include <filesystem>
#include <string>
#include <vector>

namespace footplate {

class TraceSink : public RunSink {
public:
    /* Makes the trace's file beside path (name as messages show it); throws
       Error when it cannot. Every write throws Error on failure. */
    TraceSink(const std::filesystem::path& path, const std::string& name);

    void Begin(const RunInfo& info) override;
    void OnEvent(const Event& e) override;
    void OnFrame(const FrameState& frame) override;
    void End(const RunSummary&) override {}

    /* After End: puts the trace in place of the file named (see OutputFile). */
    void Commit() { file_.Commit(); }

private:
    enum class Has;
    struct Column;
    static const Column COLUMNS[];
    char* CauseCell(int handle, char* p, PartySet set);
    char* ChannelCells(char* p, const FrameState& f) const;

    OutputFile        file_;
    std::vector<const Column*> columns_;  /* the run's columns, in order */
    std::vector<char> row_;        /* one row's bytes, reused every frame */
    std::vector<int>  panel_;      /* panel indices of the channel columns, in order */
    std::vector<int>  sound_;      /* then the sound indices */
    std::string       routeMet_;   /* the route column of the next row: this frame's route events */
    /* Each cause column's set and text, the text made again only when the set changes. */
    PartySet          shownSets_[3] = {0, 0, 0};
    std::string       shownTexts_[3] = {"driver", "driver", "driver"};
};

} // namespace footplate

#endif
