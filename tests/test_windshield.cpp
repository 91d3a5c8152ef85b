/*
** Behaviour tests of the windscreen: the wiper's modes, steps, park position
** and sounds; the raindrops, where and when they fall, the sound of each, and
** how the blade clears them; and the reset at Initialize.
*/
#include "fixture.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace footplate;

namespace {

// The config strings in the tests write these numbers out as literals (Wipr.bmp=10, Wipr.wav=3),
// so a change here needs the same change in each of those strings.
constexpr int BLADE = 10;           /* the wiper element in these trains */
constexpr int WIPER_SOUND = 3;
constexpr int32_t ON_KEY = 5;       /* the default wiper keys */
constexpr int32_t OFF_KEY = 6;
constexpr int32_t T0 = 100000;      /* ms: the clock at start-up */

/* A train started with the clock at t0, so that every timer arms at once. */
std::unique_ptr<PluginHost> StartAt(const std::string& config, int32_t t0 = T0)
{
    auto host = std::make_unique<PluginHost>(config);
    // Set before Start. The first Step(10) is then logged at t0 + 10, which is why the expected
    // clocks below read T0 + 10 or T0 + 2010.
    host->SetTime(t0);
    host->Start(N, P);
    return host;
}

/* The clock of every frame that played the sound. */
std::vector<int32_t> PlayTimes(const PluginHost& host, int sound)
{
    // Walks the host's log in call order and keeps args[0] of each Elapse call that left the sound
    // at ATS_SOUND_PLAY; changes made by other entry points are skipped. After a ClearLog the
    // earlier frames are gone, which is how a test looks at one phase alone.
    std::vector<int32_t> times;
    for (const HostCall& call : host.Log())
        for (const ArrayChange& c : call.sound)
            if (call.entry == "Elapse" && c.index == sound && c.after == ATS_SOUND_PLAY)
                times.push_back(call.args[0]);
    return times;
}

/* (clock, element) of every drop that appeared on the elements first..last. */
std::vector<std::pair<int32_t, int>> DropsShown(const PluginHost& host, int first, int last)
{
    // A drop counts as appeared when its element changes to 1 within an Elapse call. Just the
    // value is tested, so a range that takes in BLADE also reports the blade arriving at position
    // 1. Both ends belong to the range: 100, 109 covers ten drops.
    std::vector<std::pair<int32_t, int>> shown;
    for (const HostCall& call : host.Log())
        for (const ArrayChange& c : call.panel)
            if (call.entry == "Elapse" && c.index >= first && c.index <= last && c.after == 1)
                shown.push_back({call.args[0], c.index});
    return shown;
}

/* The blade going up from 0 and back, `wipes` times. */
std::vector<int32_t> FullWipes(int wipes)
{
    // The starting 0 is left out, because the blade is first written when it departs. One wipe is
    // 100 steps up and 100 back, 200 entries, so at 10 ms a step it lasts 2000 ms.
    std::vector<int32_t> positions;
    for (int w = 0; w < wipes; ++w) {
        for (int32_t p = 1; p <= 100; ++p)
            positions.push_back(p);
        for (int32_t p = 99; p >= 0; --p)
            positions.push_back(p);
    }
    return positions;
}

int LitCount(const PluginHost& host, int first, int count)
{
    // Takes a first element and a count, unlike DropsShown with its inclusive last element:
    // LitCount with 20, 3 and DropsShown with 20, 22 look at the same three elements.
    int lit = 0;
    for (int e = first; e < first + count; ++e)
        lit += host.Panel(e) == 1;
    return lit;
}

} // namespace

TEST(Wiper, ContinuousWipesStepByStepWithItsSounds)
{
    // At 10 ms a step the blade reaches 100 at T0 + 1000 and 0 at T0 + 2000, so the first step
    // down falls at T0 + 1010 and the second departure at T0 + 2010. The run ends at T0 + 4000
    // with the blade just back at 0, one step before a third departure.
    struct Case {
        const char* sound;
        std::vector<int32_t> plays;
        const char* why;
    } cases[] = {
        {"Wipr.wav=3\n", {T0 + 10, T0 + 2010}, "the sound at each departure from the park position"},
        {"Wipr.wav=3,0\n", {T0 + 10, T0 + 1010, T0 + 2010, T0 + 3010},
         "any second value: also at each reversal at an end stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartAt(std::string("Wipr.bmp=10\n") + c.sound);
        host->KeyPress(ON_KEY);
        host->Run(4000);
        // The whole write list is compared, so a skipped, repeated or extra position fails the
        // test even if the blade ends in the right place.
        EXPECT_EQ(host->PanelWrites(BLADE), FullWipes(2)) << "one position every 10 ms, 2 s a wipe";
        EXPECT_EQ(PlayTimes(*host, WIPER_SOUND), c.plays);
    }
}

TEST(Wiper, ABladeBehindCatchesUpAtTwentyStepsAFrame)
{
    // In the first row 50 steps are owed at 10 ms each. Frame one makes 20 and uses up a 21st
    // period, leaving 29; frame two does the same and leaves 8; frame three makes those 8 and
    // stops at 48, two short of 50. In the second row 50 ms over 100 positions truncates to 0, so
    // even a frame of 0 ms moves the blade by 20.
    struct Case {
        const char* config;
        std::vector<int32_t> frames;        /* ms each */
        std::vector<int32_t> positions;     /* after each */
        const char* why;
    } cases[] = {
        {"", {500, 0, 0, 0}, {20, 40, 48, 48},
         "50 periods in one frame: 20 steps a frame, the 21st period of each frame spent"},
        {"WiprCycl=50\n", {10, 10, 0}, {20, 40, 60}, "a stroke under 100 ms: a period of 0, 20 steps every frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartAt(std::string("Wipr.bmp=10\n") + c.config);
        host->KeyPress(ON_KEY);
        std::vector<int32_t> positions;
        for (int32_t ms : c.frames) {
            host->Step(ms);
            // Read from the panel after each frame and not from the write log: the last frame of
            // the first row moves nothing, so the log would have no entry for its 48.
            positions.push_back(host->Panel(BLADE));
        }
        EXPECT_EQ(positions, c.positions);
    }
}

TEST(Wiper, IntermittentPausesAtThePark)
{
    // The start clocks 3000 and 3001 lie at and just past the delay, where a comparison of the
    // bare clock with the delay would change its answer. The offsets from t0 must be the same in
    // all three rows.
    struct Case {
        int32_t t0;
        const char* why;
    } cases[] = {
        {T0, "the first wipe at the next step, then 3000 ms at the park position between wipes"},
        {3000, "switched on at the instant equal to the pause"},
        {3001, "and one millisecond later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartAt("Wipr.bmp=10\nWipr.wav=3\nWiprDela=3000\n", c.t0);
        host->KeyPress(ON_KEY);
        // The extra 10 ms bring the third departure into the last frame: 10, then 2000 of wiping
        // and 3000 of pause to 5010, then the same again to 10010.
        host->Run(10010);
        /* Back at 0 after 2000 ms; the pause starts at the next step. */
        EXPECT_EQ(PlayTimes(*host, WIPER_SOUND),
                  (std::vector<int32_t>{c.t0 + 10, c.t0 + 5010, c.t0 + 10010}));
    }
}

TEST(Wiper, KeysStepTheMode)
{
    // Continuous wiping departs at 10, 2010 and 4010 ms, so 3 departures fit in 6 s; intermittent
    // wiping departs at 10 and 5010, so 2 fit. A blade that first has to sit out a pause of 3000
    // ms departs once, as its next pause outlasts the run.
    struct Case {
        const char* config;
        std::vector<int32_t> keys;
        size_t departures;      /* in the 6 s that follow */
        const char* why;
    } cases[] = {
        {"", {ON_KEY}, 3, "without a pause the on key goes straight to continuous"},
        {"", {ON_KEY, OFF_KEY}, 0, "and the off key straight back to off"},
        {"", {OFF_KEY}, 0, "off stays off"},
        {"WiprDela=3000\n", {ON_KEY}, 2, "with a pause, on is intermittent first"},
        {"WiprDela=3000\n", {ON_KEY, ON_KEY}, 3, "twice on is continuous"},
        {"WiprDela=3000\n", {ON_KEY, ON_KEY, ON_KEY}, 3, "continuous stays continuous"},
        {"WiprDela=3000\n", {ON_KEY, ON_KEY, OFF_KEY}, 1,
         "down from continuous, the next stop at the park position pauses for the whole delay"},
        {"WiprDela=3000\n", {ON_KEY, ON_KEY, OFF_KEY, OFF_KEY}, 0, "twice off from continuous is off"},
        {"WiprOn.key=7\nWiprOff.key=7\n", {7, 7}, 3, "one key for both acts as the on key"},
        {"WiprOn.key=-1\nWiprOff.key=-1\n", {-1}, 0, "no key is fitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartAt(std::string("Wipr.bmp=10\nWipr.wav=3\n") + c.config);
        // The keys go in with no frame between them, so the blade has not moved when the last mode
        // is reached and the count belongs to that mode alone.
        for (int32_t key : c.keys)
            host->KeyPress(key);
        host->Run(6000);
        EXPECT_EQ(PlayTimes(*host, WIPER_SOUND).size(), c.departures);
    }
}

TEST(Wiper, AParkInTheMiddleSweepsAboveIt)
{
    auto host = StartAt("Wipr.bmp=10\nWiprOffPosition=50\n");
    host->KeyPress(ON_KEY);
    host->Run(3000);
    std::vector<int32_t> writes = host->PanelWrites(BLADE);
    // Guards the iterator range below, which needs 101 entries: 50 up to 100, 50 back to 50, and
    // the first step of the next sweep.
    ASSERT_GE(writes.size(), 101u);
    std::vector<int32_t> firstSweep(writes.begin(), writes.begin() + 101);
    std::vector<int32_t> expected;
    for (int32_t p = 51; p <= 100; ++p)
        expected.push_back(p);
    for (int32_t p = 99; p >= 50; --p)
        expected.push_back(p);
    expected.push_back(51);
    EXPECT_EQ(firstSweep, expected) << "up from the park, back to it, and up again";
    // Looks at all 3 s of writes, beyond the first sweep compared above, to show that the blade
    // does not go below its park.
    EXPECT_EQ(*std::min_element(writes.begin(), writes.end()), 50);
}

TEST(Wiper, OffLetsTheStrokeRunOnToThePark)
{
    auto host = StartAt("Wipr.bmp=10\nWipr.wav=3\n");
    host->KeyPress(ON_KEY);
    // 50 steps of 10 ms leave the blade halfway up, so the off key arrives in mid stroke. The log
    // is then cleared to drop the sound of the departure at T0 + 10, which would spoil the check
    // for new wipes.
    host->Run(500);
    ASSERT_EQ(host->Panel(BLADE), 50);
    host->ClearLog();
    host->KeyPress(OFF_KEY);
    // The rest of the wipe takes 50 steps up and 100 down, 1500 ms, so the second half of this run
    // would show a blade that set off again.
    host->Run(3000);
    std::vector<int32_t> writes = host->PanelWrites(BLADE);
    EXPECT_EQ(*std::max_element(writes.begin(), writes.end()), 100) << "the stroke runs on to the end stop";
    EXPECT_EQ(writes.back(), 0);
    EXPECT_EQ(host->Panel(BLADE), 0) << "and rests at the park position";
    EXPECT_EQ(PlayTimes(*host, WIPER_SOUND), std::vector<int32_t>{}) << "no new wipe sets off";
}

TEST(Wiper, AParkPositionBeyondTheTravelIsHeldToIt)
{
    // A single step of 10 ms tells where the blade started: 99 can be reached in one step from
    // 100, and 1 from 0. Without the limit the first step would start from 150 or -20.
    struct Case {
        int32_t park;
        int32_t firstStep;
        const char* why;
    } cases[] = {
        {150, 99, "held to 100: the blade sets off downwards"},
        {-20, 1, "held to 0: the blade sets off upwards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartAt("Wipr.bmp=10\nWiprOffPosition=" + std::to_string(c.park) + "\n");
        host->KeyPress(ON_KEY);
        host->Step(10);
        EXPECT_EQ(host->Panel(BLADE), c.firstStep);
    }
}

TEST(Raindrops, TheBladeClearsTheDropUnderIt)
{
    /* Four drops share the blade's 101 positions in quarters; the element past them is no drop. */
    auto host = StartAt("Wipr.bmp=10\nRainDrop1.bmp=20\nRainDropCount=4\n");
    host->KeyPress(ON_KEY);
    // Indexed by blade position; -1 stays where no drop was cleared and fails the table below. The
    // 200 steps make one full wipe, so positions 1 to 99 are visited twice and the way down
    // overwrites the way up, while 0 is reached at the last step.
    std::vector<int> clearedAt(101, -1);
    for (int step = 0; step < 200; ++step) {
        // Written straight into the host's panel before each step, with no rain yet. That gives
        // the blade something to clear at each position without depending on when or where drops
        // fall.
        for (int e = 20; e <= 24; ++e)
            host->PanelArray()[e] = 1;      /* a drop showing on every element */
        host->Step(10);
        int position = host->Panel(BLADE);
        for (int d = 0; d < 4; ++d)
            if (host->Panel(20 + d) == 0)
                clearedAt[position] = d;
        EXPECT_EQ(LitCount(*host, 20, 4), 3) << "one drop cleared at each step, at position " << position;
        EXPECT_EQ(host->Panel(24), 1) << "position " << position;
    }
    // The rows sit on both sides of each border. Position x 4 / 100 gives the drop, so 24 gives 0
    // and 25 gives 1; position 100 would give 4, one past the last drop, and belongs to drop 3
    // instead.
    struct Case {
        int position;
        int drop;
    } cases[] = {{0, 0}, {24, 0}, {25, 1}, {49, 1}, {50, 2}, {74, 2}, {75, 3}, {99, 3}, {100, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(clearedAt[c.position], c.drop) << "position " << c.position;

    /* Elements set by someone else are cleared, but never taken for drops the pool has hidden. */
    host->ClearLog();
    // Beacon 21 carries the rain intensity in its last argument. If the clearing above had put
    // drops into the pool that were already hidden there, the pool would hold too many entries and
    // drops could show up outside elements 20 to 23.
    host->SetBeaconData(21, 0, 100);
    host->Run(2000);
    std::vector<std::pair<int32_t, int>> shown = DropsShown(*host, 0, 255);
    EXPECT_FALSE(shown.empty());
    // The search covers the whole panel, so the blade passing position 1 is reported as well and
    // has to be let through.
    for (auto [time, element] : shown)
        EXPECT_TRUE(element == BLADE || (element >= 20 && element <= 23)) << "element " << element << " at " << time;
}

TEST(Raindrops, AWipedDropCanFallAgain)
{
    auto host = StartAt("Wipr.bmp=10\nRainDrop1.bmp=20\nRainDropCount=1\nRainDrop.wav=7\n");
    host->SetBeaconData(21, 0, 100);
    // No key is pressed: the parked blade does the clearing. With a single drop its zone is the
    // whole travel, and the shortest interval at rain 100, 120 ms, leaves many 10 ms steps to
    // clear it before the next event. The longest, 279 ms, still gives at least 10 events in 3 s.
    host->Run(3000);
    std::vector<int32_t> plays = PlayTimes(*host, 7);
    ASSERT_GE(plays.size(), 10u);
    EXPECT_EQ(DropsShown(*host, 20, 20).size(), plays.size())
        << "the parked blade clears the one drop at its next step, so every event shows it again";
}

TEST(Raindrops, GatherUnderAParkedBladeAndAreWipedInTurn)
{
    auto host = StartAt("Wipr.bmp=10\nRainDrop1.bmp=20\nRainDropCount=4\n");
    host->SetBeaconData(21, 0, 100);
    // Even at 279 ms between events, 10 s bring some 35 of them, plenty to show the three drops
    // that the parked blade does not reach.
    host->Run(10000);
    host->SetBeaconData(21, 0, 0);
    // One more step after the rain stops, so that a drop that fell on element 20 in the last rainy
    // frame is cleared before the check.
    host->Step(10);
    EXPECT_EQ(host->Panel(20), 0) << "the parked blade keeps its own drop clear";
    EXPECT_EQ(LitCount(*host, 21, 3), 3);

    host->ClearLog();
    host->KeyPress(ON_KEY);
    host->Run(4000);
    std::vector<int> clearedAt;
    for (int d = 1; d < 4; ++d) {
        int position = -1;
        for (const HostCall& call : host->Log()) {
            // Blade and drop are looked up within the same call, which ties the clearing to the
            // position that caused it. Frames of 10 ms move the blade one step, so that position
            // is exact.
            int32_t blade = -1;
            bool cleared = false;
            for (const ArrayChange& c : call.panel) {
                if (c.index == BLADE)
                    blade = c.after;
                if (c.index == 20 + d && c.after == 0)
                    cleared = true;
            }
            // Keeps the first clearing, on the way up. Drop d begins at 25 x d, hence 25, 50 and
            // 75.
            if (cleared && position == -1)
                position = blade;
        }
        clearedAt.push_back(position);
    }
    EXPECT_EQ(clearedAt, (std::vector<int>{25, 50, 75})) << "each at the first position over it";
    EXPECT_EQ(LitCount(*host, 20, 4), 0) << "dry: no new drops after the wipe";
}

TEST(Raindrops, FallWhereTheGeneratorSays)
{
    /* The generator from load: 41, 18467, 6334, 26500, 19169, 15724, 11478, ...
       Each drop event takes a draw for the slot (modulo the window of the first
       u x 0.8 + 1 hidden slots) and one for the next interval (200 + draw mod
       160 - 80 ms at rain 100); a shown drop swaps into the last hidden slot. */
    auto host = StartAt("RainDrop1.bmp=100\nRainDropCount=10\n");
    host->SetBeaconData(21, 0, 100);
    // Frames of 1 ms make the clocks exact. Each interval is added to the time the event was due,
    // not to the frame that showed it: the first event is due at T0 and shows at T0 + 1, yet the
    // second comes at T0 + 187 and not at T0 + 188.
    host->Run(600, 1);
    EXPECT_EQ(DropsShown(*host, 100, 109), (std::vector<std::pair<int32_t, int>>{
                  {T0 + 1, 105},    /* 41 mod 9: slot 5; then 18467 mod 160 = 67: 187 ms */
                  {T0 + 187, 106},  /* 6334 mod 8: slot 6; 26500 mod 160 = 100: 220 ms */
                  {T0 + 407, 103},  /* 19169 mod 7: slot 3; 15724 mod 160 = 44: 164 ms */
                  {T0 + 571, 100},  /* 11478 mod 6: slot 0 */
              }));
}

TEST(Raindrops, TheGeneratorRunsOnAcrossARestart)
{
    auto host = StartAt("RainDrop1.bmp=100\nRainDropCount=10\n");
    host->SetBeaconData(21, 0, 100);
    host->Step(1);
    ASSERT_EQ(DropsShown(*host, 100, 109), (std::vector<std::pair<int32_t, int>>{{T0 + 1, 105}}));
    host->Initialize(2);
    host->Step(1);
    host->ClearLog();
    host->SetBeaconData(21, 0, 100);
    // The slot tells three outcomes apart. A generator started afresh would draw 41 and give 105;
    // a pool still missing the first drop would have a window of 8, and 6334 mod 8 gives 106; the
    // expected 107 needs both the running generator and the full pool.
    host->Step(1);
    EXPECT_EQ(DropsShown(*host, 100, 109), (std::vector<std::pair<int32_t, int>>{{T0 + 3, 107}}))
        << "the third draw, 6334 mod 9: slot 7 of a fresh pool";
}

TEST(Raindrops, EachDropEventPlaysItsSound)
{
    // The drop reveals whether the sound took a draw. If 41 goes to the slot, 41 mod 9 gives 105;
    // if 41 is spent on the sound, 18467 mod 9 gives 108.
    struct Case {
        const char* sound;
        int firstSound;     /* -1: none */
        int firstDrop;
        const char* why;
    } cases[] = {
        {"RainDrop.wav=10\n", 10, 105, "one sound, no draw for it"},
        {"RainDrop.wav=10,3\n", 12, 108, "one of three, drawn before the drop: 41 mod 3, then 18467 mod 9"},
        {"RainDrop.wav=10,0\n", 10, 105, "a count of 0: the one sound, and no draw"},
        {"RainDrop.wav=10,-4\n", 10, 105, "a negative count likewise"},
        {"RainDrop.wav=253,5\n", 255, 108, "variants past the last sound are not fitted: 41 mod 3"},
        {"RainDrop.wav=-1,3\n", -1, 105, "no sound fitted: nothing played, no draw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartAt(std::string("RainDrop1.bmp=100\nRainDropCount=10\n") + c.sound);
        host->SetBeaconData(21, 0, 100);
        host->Step(1);
        std::vector<int> played;
        // Scans all 256 sounds, so that a second sound played beside the expected one fails too.
        for (int s = 0; s < 256; ++s)
            if (!PlayTimes(*host, s).empty())
                played.push_back(s);
        EXPECT_EQ(played, c.firstSound == -1 ? std::vector<int>{} : std::vector<int>{c.firstSound});
        EXPECT_EQ(DropsShown(*host, 100, 109), (std::vector<std::pair<int32_t, int>>{{T0 + 1, c.firstDrop}}));
    }
}

TEST(Raindrops, RainSetsTheIntervalsAndDropsGatherWithoutAWiper)
{
    auto host = StartAt("RainDrop1.bmp=20\nRainDropCount=3\nRainDrop.wav=7\n");
    host->SetBeaconData(21, 0, 100);
    host->Run(6000, 1);
    std::vector<int32_t> plays = PlayTimes(*host, 7);
    ASSERT_GE(plays.size(), 20u);
    // The bounds are 200 + 0 - 80 and 200 + 159 - 80. Starts at 1 because each event is compared
    // with the one before it.
    for (size_t i = 1; i < plays.size(); ++i) {
        EXPECT_GE(plays[i] - plays[i - 1], 120);
        EXPECT_LE(plays[i] - plays[i - 1], 279);
    }
    EXPECT_EQ(LitCount(*host, 20, 3), 3) << "no blade: every drop stays";
    std::vector<std::pair<int32_t, int>> shown = DropsShown(*host, 20, 22);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_GT(plays.back(), shown.back().first) << "with every drop showing, the events still sound";
}

TEST(Raindrops, RainBeaconsSetTheIntensity)
{
    auto host = StartAt("RainDrop1.bmp=20\nRainDropCount=50\nRainDrop.wav=7\n");
    // The rows share one host and build on each other: the ignored -1 needs the rain of the row
    // before it, and the ignored 101 needs the dry screen left by 0. Their order must stay.
    struct Case {
        int32_t data;
        bool raining;       /* in the 2 s after it */
        const char* why;
    } cases[] = {
        {100, true, "rain"},
        {-1, true, "out of range: ignored, the rain goes on"},
        {0, false, "0 stops the rain"},
        {101, false, "out of range: ignored, it stays dry"},
        {1, true, "a drizzle, its first drop at the next frame"},
        {100, true, "heavier rain at once, without waiting out the drizzle's interval"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        host->ClearLog();
        host->SetBeaconData(21, 0, c.data);
        host->Run(2000);
        EXPECT_EQ(!PlayTimes(*host, 7).empty(), c.raining);
    }
}

TEST(Raindrops, RainAtMidnightShowsItsFirstDropAtTheNextFrameToo)
{
    auto host = StartAt("RainDrop1.bmp=20\nRainDropCount=10\n", 0);
    host->SetBeaconData(21, 0, 100);
    host->Step(10);
    // 41 mod 9 picks slot 5 of the ten, element 25. A timer that took 0 to mean "not set" would
    // miss this frame.
    EXPECT_EQ(DropsShown(*host, 20, 29), (std::vector<std::pair<int32_t, int>>{{10, 25}}))
        << "a clock of 0 is no reason to wait a frame";
}

TEST(Raindrops, AtMostOneDropEventAFrame)
{
    auto host = StartAt("RainDrop1.bmp=20\nRainDropCount=50\nRainDrop.wav=7\n");
    host->SetBeaconData(21, 0, 100);
    // At no more than 279 ms between events, 5 s owe at least 17 of them, yet one drop shows. The
    // two frames of 0 ms that follow add no time, so their drops come out of that backlog.
    host->Step(5000);
    EXPECT_EQ(LitCount(*host, 20, 50), 1);
    host->Step(0);
    host->Step(0);
    EXPECT_EQ(LitCount(*host, 20, 50), 3) << "the events a long frame owes come one a frame";
}

TEST(Raindrops, OnlyTheDropsInsideThePanelAreFitted)
{
    auto host = StartAt("RainDrop1.bmp=250\nRainDropCount=10\n");
    host->SetBeaconData(21, 0, 100);
    host->Step(1);
    // Elements 250 to 255 leave six drops of the ten. The window is 6 x 0.8 + 1, cut to 5, so the
    // draw of 41 picks slot 1, element 251; a pool of ten would have picked slot 5, element 255.
    EXPECT_EQ(DropsShown(*host, 0, 255), (std::vector<std::pair<int32_t, int>>{{T0 + 1, 251}}))
        << "six drops fit: 41 mod 5, slot 1";
    host->Run(10000);
    EXPECT_EQ(LitCount(*host, 250, 6), 6);

    /* No drop element, no drops and no sound, however far past the panel it is. */
    for (const char* first : {"-1", "256", "2147483647"}) {
        SCOPED_TRACE(first);
        // 256 is the first element past the panel, and 2147483647 is the largest 32-bit integer,
        // to which a drop count cannot be added without overflow.
        auto unfitted = StartAt(std::string("RainDrop1.bmp=") + first + "\nRainDropCount=10\nRainDrop.wav=7\n");
        unfitted->SetBeaconData(21, 0, 100);
        unfitted->Run(2000);
        EXPECT_EQ(PlayTimes(*unfitted, 7), std::vector<int32_t>{});
        EXPECT_EQ(DropsShown(*unfitted, 0, 255), (std::vector<std::pair<int32_t, int>>{}));
    }
}

TEST(Windscreen, InitializeParksTheBladeDriesTheScreenAndRefillsThePool)
{
    auto host = StartAt("Wipr.bmp=10\nWiprOffPosition=30\nRainDrop1.bmp=20\nRainDropCount=2\nRainDrop.wav=7\n");
    host->KeyPress(ON_KEY);
    host->SetBeaconData(21, 0, 100);
    // 123 steps from the park at 30 go 70 up to 100 and 53 down to 47, so the restart catches the
    // blade away from its park.
    host->Run(1230);
    ASSERT_NE(host->Panel(BLADE), 30);

    host->Initialize(2);
    host->ClearLog();
    // The wiper was running before the restart, so two writes in 2 s also show that its mode went
    // back to off.
    host->Run(2000);
    EXPECT_EQ(host->PanelWrites(BLADE), (std::vector<int32_t>{0, 30}))
        << "the restart writes no blade, so the host shows the reserve's 0 until the first step parks it";
    EXPECT_EQ(PlayTimes(*host, 7), std::vector<int32_t>{}) << "dry until the next rain beacon";

    /* The blade at 30 clears drop 0 (positions 0 to 49), so only drop 1 can stay. */
    host->SetBeaconData(21, 0, 100);
    host->Run(3000);
    EXPECT_EQ(host->Panel(21), 1) << "the pool starts full again: drops show after the restart";
}

TEST(Windscreen, WithoutABladeNothingMovesOrClears)
{
    auto host = StartAt("RainDrop1.bmp=20\nRainDropCount=2\n");
    host->KeyPress(ON_KEY);
    host->SetBeaconData(21, 0, 100);
    host->Run(3000);
    EXPECT_EQ(LitCount(*host, 20, 2), 2) << "no blade clears them";
    // Goes over the whole panel, so that a blade written to an element nobody configured, 0 for
    // example, would be found. Elements 20 and 21 are the two drops.
    for (int e = 0; e < 256; ++e) {
        if (e == 20 || e == 21)
            continue;
        EXPECT_EQ(host->PanelWrites(e), std::vector<int32_t>{}) << "element " << e;
    }
}
