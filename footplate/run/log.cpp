/*
** Writing the event log as the run goes.
*/
#include "log.h"

#include "common/error.h"
#include "common/numbers.h"

#include <cerrno>
#include <cstring>

namespace footplate {

// Turns the run's events into log lines as they arrive and gathers what can only be told at its
// end. Begin comes first, since later lines draw on the run info it stores. An event that passes
// the detail filter is written at once, except output handles, which go through a small state
// machine that can hold changes back. Held changes are released by whichever comes first: a change
// that is no quick return, a frame late enough after the last one, or the end of the run.
std::string WhenWhere(double timeS, double locationM, double speedKmh)
{
    return Pad(Fixed(timeS, 3), 8) + " s" + Pad(Fixed(locationM, 1), 8) + " m" + Pad(Fixed(speedKmh, 1), 6) + " km/h";
}

void LogSink::Write(const std::string& text)
{
    // An empty text passes, as 0 bytes written equals the 0 asked for.
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size())
        Failed();
}

void LogSink::Failed()
{
    throw Error("footplate", 0, std::string("the log cannot be written: ") + std::strerror(errno));
}

void LogSink::Begin(const RunInfo& info)
{
    info_ = info;
    leftOut_.Begin(info_.channels);
    if (detail_ != LogDetail::Quiet)
        Write(RunTitle(info) + "\n");
}

void LogSink::OnEvent(const Event& e)
{
    // Kept before the detail check below, so that a quiet run still has its failures to print in
    // End.
    if (e.kind == EventKind::ExpectFailed)
        failures_.push_back(e);
    if (detail_ == LogDetail::Quiet || leftOut_.Take(e))
        return;
    if (detail_ == LogDetail::Summary && e.kind != EventKind::Route && e.kind != EventKind::ExpectPassed &&
        e.kind != EventKind::ExpectFailed)
        return;
    if (e.kind == EventKind::Output) {
        ShowOutput(e);
        return;
    }
    Write(WhenWhere(e.timeS, e.locationM, e.speedKmh) + "  " + EventText(info_, e) + "\n");
}

/* A change back to the handles' line before the last, soon after the last, is a quick return; a gear
   change's short dip is one. From the second quick return in a row the handles flicker: the changes are
   held back and counted for as long as they keep going to and fro as quickly. */
void LogSink::ShowOutput(const Event& e)
{
    // The -1 that lastOutputS_ starts with keeps the first line from counting as a return. With
    // handles A at 1.0 s, B at 1.2 s, A at 1.4 s and B at 1.6 s, the third is return one and still
    // written, the fourth is return two and held.
    const bool quickReturn = lastOutputS_ >= 0 && e.timeS - lastOutputS_ < FLICKER_S && e.handles == outputBefore_;
    quickReturns_ = quickReturn ? quickReturns_ + 1 : 0;
    if (quickReturns_ >= 2) {
        if (flickers_ == 0)
            flickerFromS_ = e.timeS;
        ++flickers_;
        // The held change equals outputBefore_, so a swap makes it the latest, and the next change
        // is tested against the other position.
        std::swap(lastOutput_, outputBefore_);
        lastOutputS_ = e.timeS;
        return;
    }
    if (flickers_ > 0)
        EndFlicker(e.timeS, e.locationM, e.speedKmh);
    Write(WhenWhere(e.timeS, e.locationM, e.speedKmh) + "  " + OutputText(e.handles) + "\n");
    outputBefore_ = lastOutput_;
    lastOutput_ = e.handles;
    lastOutputS_ = e.timeS;
}

void LogSink::EndFlicker(double timeS, double locationM, double speedKmh)
{
    Write(WhenWhere(timeS, locationM, speedKmh) + "  " + OutputText(lastOutput_) + ", after " +
          std::to_string(flickers_) + (flickers_ == 1 ? " more change" : " more changes") + " to and from " +
          OutputText(outputBefore_) + ", each less than " + Shortest(FLICKER_S) + " s after the one before, " +
          (flickers_ == 1 ? "at " + Fixed(lastOutputS_, 3)
                          : "from " + Fixed(flickerFromS_, 3) + " s to " + Fixed(lastOutputS_, 3)) +
          " s\n");
    // With quickReturns_ back at 0 too, a new flicker needs two fresh quick returns before a
    // change is held.
    flickers_ = 0;
    quickReturns_ = 0;
}

void LogSink::OnFrame(const FrameState& f)
{
    frameS_ = f.timeS;
    frameM_ = f.locationM;
    frameKmh_ = f.speedKmh;
    if (flickers_ > 0 && f.timeS - lastOutputS_ >= FLICKER_S)
        EndFlicker(f.timeS, f.locationM, f.speedKmh);
}

void LogSink::End(const RunSummary& summary)
{
    // The run can end less than FLICKER_S after the last held change, before OnFrame would release
    // it.
    if (flickers_ > 0)
        EndFlicker(frameS_, frameM_, frameKmh_);
    if (detail_ == LogDetail::Full)
        for (const std::string& said : leftOut_.Said())
            Write(said + " (--verbose shows them)\n");
    for (const Event& f : failures_) {
        Write("\nFAILED " + info_.scenarioFile + ":" + std::to_string(f.line) + "\n" +
              "  when:     " + Fixed(f.timeS, 3) + " s\n" +
              "  where:    " + Fixed(f.locationM, 1) + " m at " + Fixed(f.speedKmh, 1) + " km/h\n" +
              "  expected: " + f.expected + "\n" +
              "  seen:     " + f.seen + "\n");
    }
    if (!failures_.empty() || detail_ != LogDetail::Quiet)
        Write("\n");
    Write(Verdict(summary) + "\n");
    // Output is buffered, so a write error may show only at the flush.
    if (std::fflush(out_) != 0 || std::ferror(out_))
        Failed();
}

} // namespace footplate
