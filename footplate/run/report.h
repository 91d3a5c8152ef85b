/*
** The run report: one self-contained HTML page (no network, no scripts) with
** the run's title and summary, a timeline drawn as inline SVG (speed, the
** output brake and power against the driver's, one row per lamp and sound that
** changed, beacons and driver actions marked, failed expectations in red) and
** the event log below it, without the wiper's, the raindrops' and the
** gauges' steps unless verbose (the timeline draws them all).
**
** The event log is kept up to LOG_LINES lines (and every failed expectation),
** and the timeline downsampled to one column per pixel, so the report's
** memory does not grow with the length of the run. End writes the page to the
** report's own file and Commit puts it in place of the file named; a report
** destroyed before that leaves the file named as it was (see OutputFile).
*/
#ifndef FOOTPLATE_REPORT_H
#define FOOTPLATE_REPORT_H

#include "common/error.h"
#include "events.h"

#include <memory>
#include <string>

namespace footplate {

class ReportSink final : public RunSink {
public:
    ~ReportSink() override;
    ReportSink(const ReportSink&) = delete;
    ReportSink& operator=(const ReportSink&) = delete;

    /* Creates the page and its part file at path (UTF-8, as the user named
       it); throws Error when either cannot be made, leaving nothing behind.
       Verbose, its event log shows the wiper's, the raindrops' and the gauges' steps too. */
    explicit ReportSink(const std::string& path, bool verbose = false);

    void Begin(const RunInfo& info) override;
    void OnEvent(const Event& event) override;
    void OnFrame(const FrameState& frame) override;
    /* Writes the page; throws Error when it cannot be written whole. */
    void End(const RunSummary& summary) override;

    /* After End: puts the page in place of the file named; throws Error. */
    void Commit();

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace footplate

#endif
