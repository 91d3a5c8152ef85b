/*
** The report page, fed directly with the events and frames of made-up runs:
** which rows it draws, how failures and the log appear, that its size does not
** grow with the length of the run nor its log past a page's worth, and what
** happens when it cannot be written or is never committed.
*/
#include "common/files.h"
#include "common/plugin_config.h"
#include "confload.h"
#include "run/beacon_meaning.h"
#include "run/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace footplate;

namespace {

/* A panel of two lamps and one sound: a lamp that flashes, one that never
   changes, and a bell that plays once. */
struct Cab {
    // The frames made by Frame() point into these two arrays, so a test changes a lamp or a sound
    // here, in place, before it hands over the next frame.
    std::array<int32_t, 256> panel{};
    std::array<int32_t, 256> sound{};
    // In the plug-in interface 0 plays a sound in a loop and -10000 stops it, so arrays left at
    // zero would start with every channel sounding.
    Cab() { sound.fill(-10000); }
};

// Describes the run that most tests share. Causes and route are left unset; a test that needs them
// sets the field on the returned value before Begin().
RunInfo Info(double durationS)
{
    RunInfo info;
    // The angle brackets and the ampersand are there for the escaping check: as raw markup they
    // would break the page.
    info.title = "Test <run> & more";
    info.scenarioFile = "test.toml";
    info.plugin = "ATS.dll";
    info.brakeNotches = 7;
    info.powerNotches = 4;
    info.frameMs = 20;
    info.durationS = durationS;
    // Each entry is a name, whether it is a sound, and its index in the panel or sound array.
    // Events refer to a channel by its position in this list instead: 2 is Bell.wav, whose sound
    // index is 3.
    info.channels = {{"Flash.bmp", false, 10}, {"Still.bmp", false, 11}, {"Bell.wav", true, 3}};
    return info;
}

// Builds frame n of a run at 20 ms a frame, the same step as frameMs in Info(). The result borrows
// the cab's arrays, so the cab must outlive it and hold this frame's values when OnFrame() reads
// them.
FrameState Frame(int64_t n, const Cab& cab)
{
    // Value-initialised, so the fields not set below, among them the causes and the line speed,
    // are zero unless a test fills them in.
    FrameState f{};
    f.frame = n;
    f.timeS = n * 0.02;
    // The cast comes before the division, or the speed would move in whole km/h. Frame 2500 gives
    // 50 km/h, frame 4999 gives 99.98, and frame 5000 starts again from 0.
    f.speedKmh = static_cast<double>(n % 5000) / 50.0; /* a sawtooth up to 100 km/h */
    f.locationM = n * 0.5;
    // Notch 8 is one past the 7 service notches, for the first 2 s of every minute. Even a short
    // run therefore has a change of brake at frame 100, while the power stays at 4 throughout.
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
    // A directory iterator gives its entries in no particular order; sorting lets the callers
    // compare the result with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// A read that fails marks the test as failed but does not stop it; the caller goes on with
// whatever bytes came back.
std::string Slurp(const fs::path& path)
{
    std::string bytes, reason;
    EXPECT_TRUE(ReadInputFile(path, bytes, reason)) << path << ": " << reason;
    return bytes;
}

class Report : public ::testing::Test {
protected:
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders. That matters because several tests check the folder's whole contents.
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
        // The extra frame puts the last one at the end of the run itself: 60 s gives 3001 frames,
        // numbered 0 to 3000, and frame 3000 falls at 60 s.
        const int64_t frames = static_cast<int64_t>(durationS / 0.02) + 1;
        for (int64_t n = 0; n < frames; ++n) {
            // Integer division makes blocks of 25 frames: 0 to 24 dark, 25 to 49 lit, 50 to 74
            // dark again.
            cab.panel[10] = (n / 25) % 2;
            // Frame 50 starts the bell with 1 (play once); the 2 after it means carry on, so it
            // does not start the bell again.
            cab.sound[3] = n == 50 ? 1 : n > 50 ? 2 : -10000;
            report.OnFrame(Frame(n, cab));
        }
        // The three values are the frames run, the expectations passed and the expectations
        // failed.
        EXPECT_NO_THROW(report.End({frames, 0, 0}));
        EXPECT_NO_THROW(report.Commit());
        // Checked while the sink still exists, so a working file must be gone once Commit()
        // returns, not merely after destruction.
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{name}) << "nothing but the page is left";
        const std::string page = Slurp(path);
        // Lets a test call Run() more than once: the next call again expects its own page to be
        // alone in the folder.
        fs::remove(path);
        return page;
    }
};

TEST_F(Report, DrawsARowForEveryLampAndSoundThatChangedAndNoOther)
{
    const std::string page = Run(60, "rows.html");
    // The power never moves in this run and its row is still expected, so the speed and handle
    // rows do not depend on a change as the lamp and sound rows do.
    for (const char* row : {"speed", "brake", "power", "Flash.bmp", "Bell.wav"})
        EXPECT_NE(page.find(std::string("data-row=\"") + row + "\""), std::string::npos) << row;
    EXPECT_EQ(page.find("data-row=\"Still.bmp\""), std::string::npos);
    EXPECT_NE(page.find("<svg id=\"timeline\""), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // The search starts at the closing tag because the namespace in the opening tag is itself an
    // http address.
    EXPECT_EQ(page.find("http://", page.find("</svg>")), std::string::npos) << "no link after the SVG's namespace";
    /* The title is escaped, not markup. */
    EXPECT_NE(page.find("Test &lt;run&gt; &amp; more"), std::string::npos);
}

/* The AWS holds the brake from 1 s, the TPWS with it from 2 s, both let go at 3 s; the doors hold
   the power for the one frame at 3.5 s. */
TEST_F(Report, ShadesTheBrakeAndPowerRowsByWhoHeldThem)
{
    for (bool known : {true, false}) {
        SCOPED_TRACE(known ? "the causes known" : "run alone");
        ReportSink report(In("causes.html"));
        RunInfo info = Info(4);
        // Tells the report whether the causes in the frames mean anything. Without it, zero causes
        // stand for "not known" rather than "held by nobody".
        info.causes = known;
        report.Begin(info);
        Cab cab;
        for (int64_t n = 0; n <= 200; ++n) {
            FrameState f = Frame(n, cab);
            if (known) {
                // Frame 75 carries the AWS bit alone, frame 120 both bits, and frame 150 none,
                // which ends the second span at 3.000 s.
                f.causes.brake = n >= 50 && n < 150 ? PartyBit(Party::Aws) | (n >= 100 ? PartyBit(Party::Tpws) : 0) : 0;
                f.causes.power = n == 175 ? PartyBit(Party::Doors) : 0;
            }
            report.OnFrame(f);
        }
        report.End({201, 0, 0});
        report.Commit();
        const std::string page = Slurp(In("causes.html"));
        // The second pass writes to the same name and must not find the first pass's page there.
        fs::remove(In("causes.html"));
        if (!known) {
            EXPECT_EQ(page.find("class=\"cause\""), std::string::npos);
            EXPECT_EQ(page.find("held by"), std::string::npos);
            continue;
        }
        /* One stripe per party, in their order, each with who and when in its tooltip; a span of one frame shows too. */
        EXPECT_NE(page.find("<g class=\"cause\"><title>brake held by AWS, 1.000 s to 2.000 s</title><rect x=\"540.0\" "
                            "y=\"218.0\" width=\"240.0\" height=\"60.0\" fill=\"#e53935\"/></g>"),
                  std::string::npos);
        // Two parties share the row's height of 60, so each stripe is 30 high and the second
        // starts at 218 + 30 = 248.
        EXPECT_NE(page.find("<g class=\"cause\"><title>brake held by AWS, TPWS, 2.000 s to 3.000 s</title>"
                            "<rect x=\"780.0\" y=\"218.0\" width=\"240.0\" height=\"30.0\" fill=\"#e53935\"/>"
                            "<rect x=\"780.0\" y=\"248.0\" width=\"240.0\" height=\"30.0\" fill=\"#8e24aa\"/></g>"),
                  std::string::npos);
        // Frame 175 is at 3.5 s, so x = 300 + 3.5 * 240 = 1140. One frame of 0.02 s is 4.8 pixels
        // wide, and the span ends where the next frame begins.
        EXPECT_NE(page.find("<g class=\"cause\"><title>power held by doors, 3.500 s to 3.520 s</title><rect x=\"1140.0\" "
                            "y=\"286.0\" width=\"4.8\" height=\"60.0\" fill=\"#43a047\"/></g>"),
                  std::string::npos);
        // Matched as a whole paragraph, so a party that held nothing in this run would make the
        // check fail if the legend listed it.
        EXPECT_NE(page.find("<p class=\"legend causes\">brake and power held by: <span><b style=\"background:#e53935\">"
                            "</b>AWS</span> <span><b style=\"background:#8e24aa\"></b>TPWS</span> <span><b style=\""
                            "background:#43a047\"></b>doors</span></p>"),
                  std::string::npos);
    }
}

TEST_F(Report, NamesEachRowByWhatItIsAndDrawsTheRaindropsAsOneRow)
{
    /* Four drops and two raindrop sounds, as a configuration fits them, beside the AWS indicator. */
    RunInfo info = Info(10);
    // The last two fields are the option a channel comes from and its number among the channels of
    // that option. The four drops share one option and differ only in that number.
    info.channels = {{"AWSAlrm.bmp", false, 10, OPT_AWSAlrm_bmp, 0},
                     {"RainDrop1.bmp", false, 40, OPT_RainDrop1_bmp, 0},
                     {"RainDrop1.bmp#2", false, 41, OPT_RainDrop1_bmp, 1},
                     {"RainDrop1.bmp#3", false, 42, OPT_RainDrop1_bmp, 2},
                     {"RainDrop1.bmp#4", false, 43, OPT_RainDrop1_bmp, 3},
                     {"RainDrop.wav", true, 20, OPT_RainDrop_wav, 0},
                     {"RainDrop.wav#2", true, 21, OPT_RainDrop_wav, 1}};
    const std::string path = In("rain.html");
    ReportSink report(path);
    report.Begin(info);
    Cab cab;
    /* The first drop's step, which the event log leaves out, and the indicator's, which it shows. */
    report.OnEvent({EventKind::Panel, 2.0, 40.0, 72.0, 1, 1, 0, {}, {}, {}, {}, {}, {}, {}});
    // The fifth value is the position in info.channels: 0 here is the AWS indicator, and the 1 in
    // the event before it is the first raindrop.
    report.OnEvent({EventKind::Panel, 5.0, 90.0, 72.0, 0, 1, 0, {}, {}, {}, {}, {}, {}, {}});
    for (int64_t n = 0; n <= 500; ++n) {
        /* Up to three drops lit at once, never the fourth; the second sound plays once at 2 s. */
        for (int d = 0; d < 3; ++d)
            cab.panel[40 + d] = n > 100 * (d + 1) ? 1 : 0;
        // Lit from frame 251, so the indicator's own row has a change to draw.
        cab.panel[10] = n > 250;
        // Only the second of the two raindrop sounds plays; the joint row must appear although
        // sound 20 stays silent.
        cab.sound[21] = n == 100 ? 1 : -10000;
        report.OnFrame(Frame(n, cab));
    }
    report.End({501, 0, 0});
    report.Commit();
    const std::string page = Slurp(path);

    EXPECT_NE(page.find(">AWS indicator <tspan class=\"key\">(AWSAlrm.bmp)</tspan></text>"), std::string::npos);
    EXPECT_NE(page.find("<title>raindrops lit (RainDrop1.bmp), panel 40, 41, 42 and 43, 0 to 3 lit</title>"),
              std::string::npos)
        << "one row, counting the drops lit";
    EXPECT_NE(page.find("<title>raindrop sound (RainDrop.wav), sound 20 and 21</title>"), std::string::npos);
    EXPECT_EQ(page.find("  RainDrop1.bmp 1</span>"), std::string::npos);
    // The counterpart of the check before it: the same form of line is present for the indicator,
    // so the raindrop's absence is not due to a different layout of the log.
    EXPECT_NE(page.find("  AWSAlrm.bmp 1</span>"), std::string::npos);
    EXPECT_NE(page.find("<p>1 line of the wiper and the raindrops left out here: footplate run --verbose keeps them.</p>"),
              std::string::npos);
    for (const char* alone : {"RainDrop1.bmp#2", "RainDrop1.bmp#4", "RainDrop.wav#2"})
        EXPECT_EQ(page.find(std::string("data-row=\"") + alone + "\""), std::string::npos) << alone;
    /* The row steps up with each drop lit: its range is the count, not one lamp's 0 to 1. */
    const size_t row = page.find("data-row=\"RainDrop1.bmp\"");
    // The positions worked out below rest on this one, so the test stops here if the row is
    // missing.
    ASSERT_NE(row, std::string::npos);
    const size_t points = page.find("points=\"", row);
    // The 8 is the length of points=" and takes the text to the first coordinate; what is cut out
    // is a list of x,y pairs parted by spaces, which the stream then splits.
    std::istringstream line(page.substr(points + 8, page.find('"', points + 8) - points - 8));
    std::set<std::string> heights;
    // Keeps each point from its comma on, so "300.0,410.0" becomes ",410.0" and points of equal
    // height fall together in the set.
    for (std::string point; line >> point;)
        heights.insert(point.substr(point.find(',')));
    EXPECT_EQ(heights.size(), 4u) << "a step for each of 0, 1, 2 and 3 drops lit";
}

TEST_F(Report, LabelsEveryBeaconWithWhatItMeantEvenWhereTheyCrowd)
{
    const std::string path = In("beacons.html");
    ReportSink report(path);
    // Ten seconds over 960 pixels is 96 a second, so the door beacon, 0.01 s after the other two,
    // lands 0.96 of a pixel further on.
    report.Begin(Info(10));
    Cab cab;
    /* An AWS magnet and a TPWS sensor at one place, then a door-side beacon a pixel later. */
    Event aws{EventKind::Beacon, 2.0, 40.0, 72.0, -1, 0, 12, {}, {},
              "AWS, signal 0: warning", {44000}, {}, {}, {}};
    Event oss{EventKind::Beacon, 2.0, 40.0, 72.0, -1, 0, 16, {},
              {}, "TPWS danger, signal 0, 25 km/h: over the limit", {44002, 0, 25}, {}, {}, {}};
    Event door{EventKind::Beacon, 2.01, 40.2, 72.0, -1, 0, 20, {}, {},
               "door side left", {23, 0, -1}, {}, {}, {}};
    // Events carry their own times, so all three can be handed over before the first frame and
    // still be placed at 2 s.
    for (const Event& e : {aws, oss, door})
        report.OnEvent(e);
    for (int64_t n = 0; n <= 500; ++n)
        report.OnFrame(Frame(n, cab));
    report.End({501, 0, 0});
    report.Commit();
    const std::string page = Slurp(path);

    std::vector<std::string> baselines;
    for (const char* label : {">AWS, signal 0: warning</text>", ">TPWS danger, signal 0, 25 km/h: over the limit</text>",
                              ">door side left</text>"}) {
        // The closing text tag is part of the search, so the same words in a tooltip's title do
        // not count.
        const size_t at = page.find(label);
        ASSERT_NE(at, std::string::npos) << label << " shown, not only in a tooltip";
        // Searches backwards from the label for the y attribute of its own text element. The
        // cut-out piece, such as ' y="120.0', is compared as text, not as a number.
        const size_t y = page.rfind(" y=\"", at);
        baselines.push_back(page.substr(y, page.find('"', y + 4) - y));
    }
    EXPECT_NE(baselines[0], baselines[1]) << "labels at one place stand in lanes of their own";
    EXPECT_NE(baselines[1], baselines[2]);
    // The first and third need a check of their own: each could differ from the second and still
    // share a lane.
    EXPECT_NE(baselines[0], baselines[2]);
}

// Calls BeaconMeaning() directly, with no report. The rows come in near pairs that pin the edges:
// 25 km/h at a limit of 25 is within it and 25.5 is over, while an AWS magnet at clear still warns
// at exactly the lowest speed of 10.
TEST(BeaconMeaning, SaysWhatThePluginMadeOfTheBeacon)
{
    ConfigValues cfg = DefaultConfigValues();
    cfg[OPT_SafetySystem] = {2};
    cfg[OPT_AWSSpeedMin] = {10};
    cfg[OPT_ElecGap_ThrtlEffect] = {1};
    ConfigValues none = DefaultConfigValues();   /* no safety system, gaps ignored */
    // Set outright, so the row about ignored gaps does not depend on the option's default.
    none[OPT_ElecGap_ThrtlEffect] = {0};
    const struct {
        const char* reason;
        int32_t type, signal, data;
        // The sign gives the direction: below zero the train passes the beacon backwards, and zero
        // is a standstill.
        double speed;
        // A reference, so both sets of values must outlive the table, as they do here.
        const ConfigValues& values;
        const char* meaning;
    } cases[] = {
        {"AWS at a restrictive aspect", 44000, 0, 0, 80, cfg, "AWS, signal 0: warning"},
        {"AWS at clear", 44000, 4, 0, 80, cfg, "AWS, signal 4: clear"},
        {"AWS at clear, at the lowest speed that still warns", 44000, 4, 0, 10, cfg,
         "AWS, signal 4: warning, at or below \"AWSSpeedMin=\""},
        {"a magnet that always warns", 44001, 4, 0, 80, cfg, "AWS warning, signal 4: warning"},
        {"AWS with no AWS fitted", 44000, 0, 0, 80, none, "AWS, signal 0: no AWS fitted"},
        {"AWS passed backwards", 44000, 0, 0, -5, cfg, "AWS, signal 0: passed backwards, not acted on"},
        {"a train stop at danger", 44003, 0, 0, 20, cfg, "train stop, signal 0: at danger"},
        {"a train stop off", 44003, 1, 0, 20, cfg, "train stop, signal 1: off"},
        {"an overspeed sensor at danger, just over", 44002, 0, 25, 25.5, cfg,
         "TPWS danger, signal 0, 25 km/h: over the limit"},
        {"an overspeed sensor at danger, at the limit", 44002, 0, 25, 25, cfg,
         "TPWS danger, signal 0, 25 km/h: within the limit"},
        {"an overspeed sensor at a signal off", 44002, 2, 25, 60, cfg, "TPWS danger, signal 2, 25 km/h: signal off"},
        {"a speed sensor", 44004, 3, 70, 71, cfg, "TPWS speed 70 km/h: over the limit"},
        {"rain", 21, 0, 70, 50, cfg, "rain 70"},
        {"rain beyond 100", 21, 0, 150, 50, cfg, "rain 150: not acted on (0 to 100)"},
        {"a door side from the lowest byte", 23, 0, 0x1FF, 0, cfg, "door side left"},
        {"a door side the plug-in does not know", 23, 0, 7, 0, cfg, "door side 7: not acted on"},
        {"a gap", 20, 0, 30, 50, cfg, "gap 30 m"},
        {"a gap with gaps ignored", 20, 0, 30, 50, none, "gap 30 m: gaps ignored"},
        {"a filling point begins, forward", 22, 0, 1, 5, cfg, "filling point begins"},
        {"and ends where data 1 is passed backwards", 22, 0, 1, -5, cfg, "filling point ends"},
        {"a filling point passed at a standstill", 22, 0, 1, 0, cfg,
         "filling point: passed at a standstill, not acted on"},
        {"a type no module acts on", 99, 0, 0, 50, cfg, "beacon 99: not acted on"},
    };
    // The data 0x1FF shows the door side's rule: only the lowest byte counts, 0xFF, which read as
    // a signed byte is -1, the left side. The 7 keeps its value and is not acted on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(BeaconMeaning(c.type, c.signal, c.data, c.speed, c.values), c.meaning);
    }
}

TEST_F(Report, KeepsItsSizeHoweverLongTheRun)
{
    /* The same run for one hour and for ten: the flashing lamp changes 72000
       times in the longer run, yet the timeline keeps one column per pixel,
       so the page grows by the busier columns, not ten times. */
    const size_t hour = Run(3600, "hour.html").size();
    // In the hour each of the 960 columns covers 3.75 s, already seven or more changes of the
    // lamp; here each covers 37.5 s. Extra changes fall into columns that are busy anyway.
    const size_t tenHours = Run(36000, "ten.html").size();
    EXPECT_LT(tenHours, 2 * hour);
}

TEST_F(Report, ListsTheEventLogAndMarksFailedExpectationsInRed)
{
    const std::string path = In("log.html");
    ReportSink report(path);
    report.Begin(Info(10));
    Cab cab;
    report.OnEvent({EventKind::Beacon, 2.0, 40.0, 72.0, -1, 0, 12, {}, {}, {},
                    {44000, 1}, {}, {}, {}});
    Event failed{EventKind::ExpectFailed, 5.0, 100.0, 72.0, -1, 0, 30, {}, {}, {}, {}, {}, {}, {}};
    failed.expected = "brake 8";
    // The brackets check that text from an expectation is escaped, both in the list of failures
    // and in the log.
    failed.seen = "brake <0>";
    report.OnEvent(failed);
    report.OnEvent({EventKind::Sound, 6.0, 120.0, 72.0, 2, 1, 0, {}, {}, {}, {}, {}, {}, {}});
    for (int64_t n = 0; n <= 500; ++n)
        report.OnFrame(Frame(n, cab));
    // The status line takes its counts from here, not from the events: no event for a passed
    // expectation was sent, yet 3 passed is shown.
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
    /* One red mark across the plot, at 5 s of 10: halfway along the plot's 960 pixels, past the 300 of the names. */
    const size_t marks = page.find("<g class=\"fail\">");
    // The search for the line below starts at this position, so the mark's group has to exist
    // first.
    ASSERT_NE(marks, std::string::npos);
    EXPECT_NE(page.find("<line x1=\"780.0\"", marks), std::string::npos);
    /* A beacon without a meaning is labelled with its name above the plot. */
    EXPECT_NE(page.find(">aws</text>"), std::string::npos);
}

TEST_F(Report, CutsALongLogShortButKeepsEveryFailure)
{
    const std::string path = In("long.html");
    ReportSink report(path);
    report.Begin(Info(3600));
    Cab cab;
    // The events run from 0 to 2999.95 s, the lamp changing at each one.
    for (int i = 0; i < 60000; ++i)
        report.OnEvent({EventKind::Panel, i * 0.05, 0.0, 0.0, 0, i % 2, 0, {}, {}, {}, {}, {}, {}, {}});
    // Comes after all 60000 lamp events, well beyond the point where the log is cut, so it appears
    // only if failures are exempt from the cut.
    report.OnEvent({EventKind::ExpectFailed, 3000.0, 0.0, 0.0, -1, 0, 9,
                    "brake 8", "brake 0", {}, {}, {}, {}, {}});
    report.OnFrame(Frame(0, cab));
    report.End({1, 0, 1});
    report.Commit();
    const std::string page = Slurp(path);

    // Of the 60000 lamp events 50000 are kept and 10000 are counted as left out; the failure is
    // shown and is not part of that count.
    EXPECT_NE(page.find("<p>10000 later events are left out here"), std::string::npos);
    EXPECT_NE(page.find("expect FAILED (line 9): brake 8; seen: brake 0"), std::string::npos);
}

TEST_F(Report, NeverCommittedLeavesTheFileNamedAsItWas)
{
    // The empty string stands for no earlier file at all, not for an empty one.
    for (const char* before : {"", "an older report\n"}) {
        SCOPED_TRACE(before);
        const fs::path path = dir / "unended.html";
        // The stream is a temporary, closed at the end of this statement, so the older report is
        // on disk before the sink is made.
        if (*before != '\0')
            std::ofstream(path, std::ios::binary) << before;
        {
            ReportSink report(path.string());
            report.Begin(Info(10));
            report.OnEvent({EventKind::Beacon, 2.0, 40.0, 72.0, -1, 0, 12, {}, {}, {},
                    {44000, 1}, {}, {}, {}});
            // End() is called on purpose: finishing the page does not put it in place, only
            // Commit() does. The checks come after the block, once the sink has been destroyed.
            report.End({1, 0, 0});
        }
        if (*before == '\0') {
            EXPECT_EQ(FilesIn(dir), std::vector<std::string>{});
        } else {
            // One name in the folder means that the abandoned page left no working file beside the
            // older report.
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
        // The constructor itself must throw, so a caller learns of a bad path before any frame has
        // run.
        ReportSink report(path);
        ADD_FAILURE() << "a report in a folder that does not exist was made";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), path + ": error: cannot be written: No such file or directory");
    }
    // The missing folder must not have been created either, since FilesIn() lists folders as well
    // as files.
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{});
}

} // namespace

TEST_F(Report, OnARouteMarksTheStationsAndDrawsTheLineSpeedUnderTheSpeed)
{
    const std::string path = In("route.html");
    ReportSink report(path);
    RunInfo info = Info(10);
    // With this set the report draws the line speed and the stations; the run at the end of the
    // test leaves it unset.
    info.onRoute = true;
    report.Begin(info);
    Cab cab;
    for (int64_t n = 0; n <= 500; ++n) {
        FrameState f = Frame(n, cab);
        // The limit drops at frame 250, 5 s into the run, which gives the line exactly two levels.
        f.lineSpeedKmh = n < 250 ? 60 : 40;
        // The station's event goes in just before the frame of the same time, frame 300 at 6 s.
        if (n == 300) {
            Event station{};
            station.kind = EventKind::Route;
            station.timeS = f.timeS;
            station.route.station = "Carlton";
            report.OnEvent(station);
        }
        report.OnFrame(f);
    }
    report.End({501, 0, 0});
    report.Commit();
    const std::string page = Slurp(path);
    const size_t line = page.find("<polyline class=\"series line-speed\" points=\"");
    ASSERT_NE(line, std::string::npos);
    // SVG paints elements in document order, so the one that comes first lies underneath.
    EXPECT_LT(line, page.find("<polyline class=\"series\" points=\"", line)) << "drawn before, so under, the speed";
    /* Two levels, 60 then 40 km/h: the points hold two heights. */
    const size_t from = page.find("points=\"", line) + 8;
    std::istringstream points(page.substr(from, page.find('"', from) - from));
    std::set<std::string> heights;
    for (std::string xy; points >> xy;)
        heights.insert(xy.substr(xy.find(',') + 1));
    EXPECT_EQ(heights.size(), 2u) << page.substr(line, 300);
    EXPECT_NE(page.find(">Carlton</text>"), std::string::npos);
    // Run() expects its page to be the only file in the folder, so this one has to go first.
    fs::remove(path);

    /* Without a route, neither. */
    const std::string plain = Run(10, "plain.html");
    // The class name is searched for together with the points attribute, so a mention of the class
    // elsewhere, as in a style rule, would not count as a drawn line.
    EXPECT_EQ(plain.find("line-speed\" points"), std::string::npos);
    EXPECT_EQ(plain.find("class=\"station\"><g>"), std::string::npos);
}
