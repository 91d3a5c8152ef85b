/*
** The log alone, fed a run's events: how it folds output handles that
** flicker between two positions into one line, and leaves a handle's
** real quick changes (a gear change's short dip) as they are.
*/
#include "run/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace footplate;

namespace {

/* The output handles' changes the log is fed: the power at the driver's 1 or cut by the gearbox, and the
   brake of a vigilance trip. */
HandlesShown Power(int32_t out, Party by)
{
    HandlesShown h;
    h.shows = HOLDS_POWER;
    h.output.power = out;
    h.driverPower = 1;
    h.causes.power = by == Party::Count ? 0 : PartyBit(by);
    h.withCauses = true;
    return h;
}

const HandlesShown A = Power(1, Party::Count);
const HandlesShown B = Power(0, Party::Gearbox);
const HandlesShown C = [] {
    HandlesShown h;
    h.shows = HOLDS_BRAKE;
    h.output.brake = 8;
    h.causes.brake = PartyBit(Party::Vigilance);
    h.withCauses = true;
    return h;
}();

struct Change {
    double timeS;
    HandlesShown shown;
};

/* The lines the full log writes for output changes at these times, with a frame every 20 ms to endS. */
std::vector<std::string> LogOf(const std::vector<Change>& changes, double endS)
{
    std::FILE* out = std::tmpfile();
    LogSink log(out, LogDetail::Full);
    RunInfo info{};
    info.scenarioFile = "s.toml";
    log.Begin(info);
    size_t next = 0;
    for (int64_t frame = 0; frame * 0.02 <= endS + 1e-9; ++frame) {
        const double t = frame * 0.02;
        for (; next < changes.size() && changes[next].timeS <= t + 1e-9; ++next) {
            Event e{};
            e.kind = EventKind::Output;
            e.timeS = t;
            e.handles = changes[next].shown;
            log.OnEvent(e);
        }
        FrameState f{};
        f.frame = frame;
        f.timeS = t;
        log.OnFrame(f);
    }
    log.End(RunSummary{});
    std::rewind(out);
    std::vector<std::string> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
        std::string line(buffer);
        line.pop_back();
        /* The words after the time, place and speed; the time kept apart as "1.000". */
        if (line.size() > 33 && line.compare(8, 2, " s") == 0)
            line = line.substr(line.find_first_not_of(' '), 8 - line.find_first_not_of(' ')) + " " + line.substr(33);
        lines.push_back(line);
    }
    std::fclose(out);
    return lines;
}

TEST(LogTest, HandlesThatFlickerTakeOneLineOnceTheySettle)
{
    struct Case {
        const char* what;
        std::vector<Change> changes;
        double endS;
        std::vector<std::string> lines;   /* before the blank line and the count */
    } cases[] = {
        {"a gear change's dip, back within 0.5 s once, is two lines",
         {{1.0, A}, {5.0, B}, {5.3, A}},
         6.0,
         {"1.000 power 1 (driver 1): driver", "5.000 power 0 (driver 1): gearbox", "5.300 power 1 (driver 1): driver"}},
        {"to and fro every 20 to 80 ms: the third line on, one line once 0.5 s pass without a change",
         {{1.0, A}, {1.02, B}, {1.04, A}, {1.1, B}, {1.12, A}, {1.2, B}, {1.28, A}, {1.3, B}, {3.0, A}},
         4.0,
         {"1.000 power 1 (driver 1): driver", "1.020 power 0 (driver 1): gearbox", "1.040 power 1 (driver 1): driver",
          "1.800 power 0 (driver 1): gearbox, after 5 more changes to and from power 1 (driver 1): driver, each less "
          "than 0.5 s after the one before, from 1.100 s to 1.300 s",
          "3.000 power 1 (driver 1): driver"}},
        {"changes 0.5 s apart are no flicker",
         {{1.0, A}, {1.5, B}, {2.0, A}, {2.5, B}},
         3.0,
         {"1.000 power 1 (driver 1): driver", "1.500 power 0 (driver 1): gearbox", "2.000 power 1 (driver 1): driver",
          "2.500 power 0 (driver 1): gearbox"}},
        {"a third position ends the flicker at once",
         {{1.0, A}, {1.02, B}, {1.04, A}, {1.06, B}, {1.08, C}},
         2.0,
         {"1.000 power 1 (driver 1): driver", "1.020 power 0 (driver 1): gearbox", "1.040 power 1 (driver 1): driver",
          "1.080 power 0 (driver 1): gearbox, after 1 more change to and from power 1 (driver 1): driver, each less "
          "than 0.5 s after the one before, at 1.060 s",
          "1.080 brake 8 (driver 0): vigilance"}},
        {"a flicker still going at the end of the run is told before the count",
         {{1.0, A}, {1.02, B}, {1.04, A}, {1.06, B}, {1.08, A}},
         1.2,
         {"1.000 power 1 (driver 1): driver", "1.020 power 0 (driver 1): gearbox", "1.040 power 1 (driver 1): driver",
          "1.200 power 1 (driver 1): driver, after 2 more changes to and from power 0 (driver 1): gearbox, each less "
          "than 0.5 s after the one before, from 1.060 s to 1.080 s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> expected{"s.toml"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.push_back("");
        expected.push_back("0 passed, 0 failed");
        EXPECT_EQ(LogOf(c.changes, c.endS), expected);
    }
}

} // namespace
