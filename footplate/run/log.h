/*
** The event log on the terminal: one line per change, with time, place and
** speed in fixed decimals ("  12.400 s  1200.0 m  80.0 km/h  AWSAlrm.wav loop");
** at the end a block for each failed expectation (when, where, expected, seen)
** and a last line counting passed and failed. Quiet, only the blocks and the
** last line are written; in summary, the route as the train passes it
** (stations, signals, limits, stands at stop points) and the expectations as
** they pass or fail, before the blocks and the last line. The wiper's and the
** raindrops' steps are left out unless verbose, and a line before the last
** says how many were.
*/
#ifndef FOOTPLATE_LOG_H
#define FOOTPLATE_LOG_H

#include "events.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace footplate {

/* How much of the run the log shows. */
enum class LogDetail { Full, Summary, Quiet };

class LogSink : public RunSink {
public:
    LogSink(std::FILE* out, LogDetail detail, bool verbose = false) : out_(out), detail_(detail), verbose_(verbose) {}
    void Begin(const RunInfo& info) override;
    void OnEvent(const Event& event) override;
    void OnFrame(const FrameState&) override {}
    void End(const RunSummary& summary) override;

private:
    /* Throws Error when the text cannot be written: the run stops rather than go on unseen. */
    void Write(const std::string& text);
    [[noreturn]] void Failed();
    /* A windscreen step the log does not show; counts it. */
    bool LeftOut(const Event& event);

    std::FILE*           out_;
    LogDetail            detail_;
    bool                 verbose_;
    int64_t              leftOut_ = 0; /* windscreen steps not written */
    RunInfo              info_;
    std::vector<Event>   failures_;   /* kept for the blocks at the end; one per failed expectation */
};

/* "  12.400 s  1200.0 m  80.0 km/h": when and where, as every log line starts. */
std::string WhenWhere(double timeS, double locationM, double speedKmh);

} // namespace footplate

#endif
