/*
** The report page, fed directly with the events and frames of made-up runs:
** which rows it draws, how failures and the log appear, that its size does not
** grow with the length of the run nor its log past a page's worth, and what
** happens when it cannot be written or is never committed.
*/
#include "common/files.h"
#include "run/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace footplate;

namespace {

/* A panel of two lamps and one sound: a lamp that flashes, one that never
   changes, and a bell that plays once. */
struct Cab {
    std::array<int32_t, 256> panel{};
    std::array<int32_t, 256> sound{};
    Cab() { sound.fill(-10000); }
};

RunInfo Info(double durationS)
{
    RunInfo info;
    info.title = "Test <run> & more";
    info.scenarioFile = "test.toml";
    info.plugin = "ATS.dll";
    info.brakeNotches = 7;
    info.powerNotches = 4;
    info.frameMs = 20;
    info.durationS = durationS;
    info.channels = {{"Flash.bmp", false, 10}, {"Still.bmp", false, 11}, {"Bell.wav", true, 3}};
    return info;
}

FrameState Frame(int64_t n, const Cab& cab)
{
    FrameState f{};
    f.frame = n;
    f.timeS = n * 0.02;
    f.speedKmh = static_cast<double>(n % 5000) / 50.0; /* a sawtooth up to 100 km/h */
    f.locationM = n * 0.5;
    f.output.brake = n % 3000 < 100 ? 8 : 0;
    f.driverPower = 4;
    f.output.power = 4;
    f.panel = cab.panel.data();
    f.sound = cab.sound.data();
    return f;
}

/* The names of the files in a folder. */
std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Slurp(const fs::path& path)
{
    std::string bytes, reason;
    EXPECT_TRUE(ReadInputFile(path, bytes, reason)) << path << ": " << reason;
    return bytes;
}

class Report : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("footplate-report-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    /* The path of name in the test's folder. */
    std::string In(const std::string& name) const { return (dir / name).string(); }

    /* Runs durationS of frames, the lamp flashing every 500 ms and the bell
       playing once at 1 s, and returns the page. */
    std::string Run(double durationS, const std::string& name)
    {
        const std::string path = In(name);
        ReportSink report(path);
        report.Begin(Info(durationS));
        Cab cab;
        const int64_t frames = static_cast<int64_t>(durationS / 0.02) + 1;
        for (int64_t n = 0; n < frames; ++n) {
            cab.panel[10] = (n / 25) % 2;
            cab.sound[3] = n == 50 ? 1 : n > 50 ? 2 : -10000;
            report.OnFrame(Frame(n, cab));
        }
        EXPECT_NO_THROW(report.End({frames, 0, 0}));
        EXPECT_NO_THROW(report.Commit());
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{name}) << "nothing but the page is left";
        const std::string page = Slurp(path);
        fs::remove(path);
        return page;
    }
};

TEST_F(Report, DrawsARowForEveryLampAndSoundThatChangedAndNoOther)
{
    const std::string page = Run(60, "rows.html");
    for (const char* row : {"speed", "brake", "power", "Flash.bmp", "Bell.wav"})
        EXPECT_NE(page.find(std::string("data-row=\"") + row + "\""), std::string::npos) << row;
    EXPECT_EQ(page.find("data-row=\"Still.bmp\""), std::string::npos);
    EXPECT_NE(page.find("<svg id=\"timeline\""), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("http://", page.find("</svg>")), std::string::npos) << "no link after the SVG's namespace";
    /* The title is escaped, not markup. */
    EXPECT_NE(page.find("Test &lt;run&gt; &amp; more"), std::string::npos);
}

TEST_F(Report, KeepsItsSizeHoweverLongTheRun)
{
    /* The same run for one hour and for ten: the flashing lamp changes 72000
       times in the longer run, yet the timeline keeps one column per pixel,
       so the page grows by the busier columns, not ten times. */
    const size_t hour = Run(3600, "hour.html").size();
    const size_t tenHours = Run(36000, "ten.html").size();
    EXPECT_LT(tenHours, 2 * hour);
}

TEST_F(Report, ListsTheEventLogAndMarksFailedExpectationsInRed)
{
    const std::string path = In("log.html");
    ReportSink report(path);
    report.Begin(Info(10));
    Cab cab;
    report.OnEvent({EventKind::Beacon, 2.0, 40.0, 72.0, "beacon aws (44000) signal 1 data 0", -1, 44000, 12, {}, {}});
    Event failed{EventKind::ExpectFailed, 5.0, 100.0, 72.0, "expect FAILED (line 30): brake 8", -1, 0, 30, {}, {}};
    failed.expected = "brake 8";
    failed.seen = "brake <0>";
    report.OnEvent(failed);
    report.OnEvent({EventKind::Sound, 6.0, 120.0, 72.0, "", 2, 1, 0, {}, {}});
    for (int64_t n = 0; n <= 500; ++n)
        report.OnFrame(Frame(n, cab));
    report.End({501, 3, 1});
    report.Commit();
    const std::string page = Slurp(path);

    EXPECT_NE(page.find("class=\"status fail\">3 passed, 1 failed<"), std::string::npos);
    EXPECT_NE(page.find("<li>line 30, 5.000 s, 100.0 m: expected brake 8; seen brake &lt;0&gt;</li>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"beacon\">   2.000 s    40.0 m  72.0 km/h  beacon aws (44000) signal 1 data 0</span>"),
              std::string::npos);
    EXPECT_NE(page.find("<span class=\"fail\">   5.000 s   100.0 m  72.0 km/h  expect FAILED (line 30): brake 8; seen: brake &lt;0&gt;</span>"),
              std::string::npos);
    EXPECT_NE(page.find("Bell.wav play"), std::string::npos);
    /* One red mark across the plot, at 5 s of 10: halfway along the plot's 960 pixels. */
    const size_t marks = page.find("<g class=\"fail\">");
    ASSERT_NE(marks, std::string::npos);
    EXPECT_NE(page.find("<line x1=\"680.0\"", marks), std::string::npos);
    /* The beacon's name above the plot. */
    EXPECT_NE(page.find(">aws</text>"), std::string::npos);
}

TEST_F(Report, CutsALongLogShortButKeepsEveryFailure)
{
    const std::string path = In("long.html");
    ReportSink report(path);
    report.Begin(Info(3600));
    Cab cab;
    for (int i = 0; i < 60000; ++i)
        report.OnEvent({EventKind::Panel, i * 0.05, 0.0, 0.0, "", 0, i % 2, 0, {}, {}});
    report.OnEvent({EventKind::ExpectFailed, 3000.0, 0.0, 0.0, "expect FAILED (line 9): brake 8", -1, 0, 9,
                    "brake 8", "brake 0"});
    report.OnFrame(Frame(0, cab));
    report.End({1, 0, 1});
    report.Commit();
    const std::string page = Slurp(path);

    EXPECT_NE(page.find("<p>10000 later events are left out here"), std::string::npos);
    EXPECT_NE(page.find("expect FAILED (line 9): brake 8; seen: brake 0"), std::string::npos);
}

TEST_F(Report, NeverCommittedLeavesTheFileNamedAsItWas)
{
    for (const char* before : {"", "an older report\n"}) {
        SCOPED_TRACE(before);
        const fs::path path = dir / "unended.html";
        if (*before != '\0')
            std::ofstream(path, std::ios::binary) << before;
        {
            ReportSink report(path.string());
            report.Begin(Info(10));
            report.OnEvent({EventKind::Beacon, 2.0, 40.0, 72.0, "beacon aws (44000) signal 1 data 0", -1, 44000, 12, {}, {}});
            report.End({1, 0, 0});
        }
        if (*before == '\0') {
            EXPECT_EQ(FilesIn(dir), std::vector<std::string>{});
        } else {
            EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"unended.html"});
            EXPECT_EQ(Slurp(path), before);
        }
        fs::remove(path);
    }
}

TEST_F(Report, ThatCannotBeWrittenIsRefusedBeforeTheRun)
{
    const std::string path = (dir / "no-such-folder" / "page.html").string();
    try {
        ReportSink report(path);
        ADD_FAILURE() << "a report in a folder that does not exist was made";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), path + ": error: cannot be written: No such file or directory");
    }
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{});
}

} // namespace
