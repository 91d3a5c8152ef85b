/*
** The event log on the terminal: one line per change, with time, place and
** speed in fixed decimals ("  12.400 s  1200.0 m  80.0 km/h  AWSAlrm.wav loop");
** at the end a block for each failed expectation (when, where, expected, seen)
** and a last line counting passed and failed. Quiet, only the blocks and the
** last line are written; in summary, the route as the train passes it
** (stations stood at, departed and passed, signals, limits) and the expectations as
** they pass or fail, before the blocks and the last line. The wiper's and the
** raindrops' steps and the gauges' are left out unless verbose, and lines
** before the last say how many were. Output handles that flicker between two
** positions, going to and fro at least twice with each change less than
** FLICKER_S after the one before, take one line for the rest of the flicker
** once they settle, with the number of changes.
*/
#ifndef FOOTPLATE_LOG_H
#define FOOTPLATE_LOG_H

#include "events.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace footplate {

/* Changes of the output handles closer together than this, s, are a flicker: quicker than a driver sees
   a needle or a lamp settle. */
constexpr double FLICKER_S = 0.5;

/* How much of the run the log shows. */
enum class LogDetail { Full, Summary, Quiet };

class LogSink : public RunSink {
public:
    LogSink(std::FILE* out, LogDetail detail, bool verbose = false) : out_(out), detail_(detail), leftOut_(verbose) {}
    void Begin(const RunInfo& info) override;
    void OnEvent(const Event& event) override;
    void OnFrame(const FrameState& frame) override;
    void End(const RunSummary& summary) override;

private:
    /* Throws Error when the text cannot be written: the run stops rather than go on unseen. */
    void Write(const std::string& text);
    [[noreturn]] void Failed();
    /* An output handles' line: written, or held as a step of a flicker. */
    void ShowOutput(const Event& event);
    /* The line of a flicker that has settled, at the time and place given. */
    void EndFlicker(double timeS, double locationM, double speedKmh);

    std::FILE*           out_;
    LogDetail            detail_;
    StepsLeftOut         leftOut_;
    RunInfo              info_;
    /* The output handles' last two lines and when the last came, s. */
    HandlesShown         lastOutput_, outputBefore_;
    double               lastOutputS_ = -1;
    int                  quickReturns_ = 0; /* quick returns to the line before the last, in a row */
    int64_t              flickers_ = 0;     /* changes held back since flickerFromS_ */
    double               flickerFromS_ = 0;
    double               frameS_ = 0, frameM_ = 0, frameKmh_ = 0; /* the last frame's time, place and speed */
    std::vector<Event>   failures_;   /* kept for the blocks at the end; one per failed expectation */
};

/* "  12.400 s  1200.0 m  80.0 km/h": when and where, as every log line starts. */
std::string WhenWhere(double timeS, double locationM, double speedKmh);

} // namespace footplate

#endif
