/*
** Writing the event log as the run goes.
*/
#include "log.h"

#include "common/error.h"
#include "common/numbers.h"

#include <cerrno>
#include <cstring>

namespace footplate {

std::string WhenWhere(double timeS, double locationM, double speedKmh)
{
    return Pad(Fixed(timeS, 3), 8) + " s" + Pad(Fixed(locationM, 1), 8) + " m" + Pad(Fixed(speedKmh, 1), 6) + " km/h";
}

void LogSink::Write(const std::string& text)
{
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
    if (detail_ != LogDetail::Quiet)
        Write(RunTitle(info) + "\n");
}

void LogSink::OnEvent(const Event& e)
{
    if (e.kind == EventKind::ExpectFailed)
        failures_.push_back(e);
    if (detail_ == LogDetail::Quiet || LeftOut(e))
        return;
    if (detail_ == LogDetail::Summary && e.kind != EventKind::Route && e.kind != EventKind::ExpectPassed &&
        e.kind != EventKind::ExpectFailed)
        return;
    std::string line = WhenWhere(e.timeS, e.locationM, e.speedKmh) + "  ";
    line += e.kind == EventKind::Panel || e.kind == EventKind::Sound ? ChannelText(info_, e) : e.text;
    Write(line + "\n");
}

bool LogSink::LeftOut(const Event& e)
{
    if (verbose_ || (e.kind != EventKind::Panel && e.kind != EventKind::Sound) ||
        !WindscreenStep(info_.channels[static_cast<size_t>(e.channel)]))
        return false;
    ++leftOut_;
    return true;
}

void LogSink::End(const RunSummary& summary)
{
    if (leftOut_ > 0 && detail_ == LogDetail::Full)
        Write(WindscreenLeftOut(leftOut_) + " (--verbose shows them)\n");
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
    if (std::fflush(out_) != 0 || std::ferror(out_))
        Failed();
}

} // namespace footplate
