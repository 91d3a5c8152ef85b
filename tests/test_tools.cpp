/*
** The timer test and the lamps. tOn is tested directly (the host cannot see a
** timer); the lamps through ShowIndicator on the module's own arrays.
*/
#include "fixture.h"

#include "atsplugin.h"
#include "confload.h"
#include "tools.h"

#include <cmath>
#include <limits>

using namespace footplate;

// The timer moves by one period per firing call and is not set to the clock. At 8500 with the
// timer at 6000 two whole periods are outstanding, so two calls fire (7000, 8000) and the third
// finds 500 ms left and does not.
TEST(Timer, ArmsThenFiresOncePerPeriodKeepingItsPhase)
{
    int32_t timer = 0;
    EXPECT_FALSE(tOn(timer, 5000, 1000)) << "never due on the call that arms it";
    EXPECT_EQ(timer, 5000);
    EXPECT_FALSE(tOn(timer, 5999, 1000));
    EXPECT_TRUE(tOn(timer, 6000, 1000));
    EXPECT_EQ(timer, 6000);
    EXPECT_TRUE(tOn(timer, 8500, 1000));
    EXPECT_EQ(timer, 7000);
    EXPECT_TRUE(tOn(timer, 8500, 1000));
    EXPECT_EQ(timer, 8000);
    EXPECT_FALSE(tOn(timer, 8500, 1000)) << "caught up: the timer advanced by whole periods";
}

TEST(Timer, EdgeCases)
{
    // 0 is the unarmed value, so arming at clock 0 stores 0 and the next call arms again.
    int32_t timer = 0;
    EXPECT_FALSE(tOn(timer, 0, 1000));
    EXPECT_EQ(timer, 0) << "armed at 0 is still unarmed";

    timer = 5000;
    EXPECT_FALSE(tOn(timer, 4000, 1000)) << "a clock going backwards is not due";
    EXPECT_FALSE(tOn(timer, 5999, 1000));

    timer = 5000;
    EXPECT_TRUE(tOn(timer, 5000, 0)) << "a period of 0 is due on every call";
    EXPECT_TRUE(tOn(timer, 5000, 0));

    // From INT32_MAX - 100 the clock runs 100 to the top, 1 across the wrap and 100 more: 201 ms,
    // which reaches the period of 200. The timer wraps the same way to INT32_MIN + 99.
    timer = INT32_MAX - 100;
    EXPECT_TRUE(tOn(timer, INT32_MIN + 100, 200)) << "the difference wraps like the clock";
    EXPECT_EQ(timer, INT32_MIN + 99);

    // 500 - 86399500 is -86399000, and adding a day of 86400000 ms gives 1000, so the timer is
    // due. It then stands past the end of the day at 86400500: clock 1000 counts as 500 ms later,
    // clock 1500 as 1000.
    timer = 86399500;
    EXPECT_TRUE(tOn(timer, 500, 1000)) << "at midnight the clock of the day starts again at 0";
    EXPECT_EQ(timer, 86400500);
    EXPECT_FALSE(tOn(timer, 1000, 1000));
    EXPECT_TRUE(tOn(timer, 1500, 1000)) << "the phase is kept across midnight";

    // The clock is 40000000 ms behind the timer, short of the 43200000 of half a day, so no day is
    // added.
    timer = 50000000;
    EXPECT_FALSE(tOn(timer, 10000000, 1000)) << "less than half a day back is a clock going backwards";
}

TEST(Conversion, FloatToIntTruncatesAndSaturates)
{
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        {79.9, 79},
        {-79.9, -79},
        {0.5, 0},
        {2147483647.0, INT32_MAX},
        {3e9, INT32_MAX},
        {-3e9, INT32_MIN},
        {-2147483648.0, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MAX},
        {-std::numeric_limits<double>::infinity(), INT32_MIN},
        {std::nan(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ToInt(c.in), c.out);
    }
    // A product or sum outside the 32-bit range stops at the nearer limit; wrapping would change
    // its size and perhaps its sign.
    EXPECT_EQ(SatMul(60, 1000), 60000);
    EXPECT_EQ(SatMul(INT32_MAX, 1000), INT32_MAX);
    EXPECT_EQ(SatMul(INT32_MIN, 1000), INT32_MIN);
    EXPECT_EQ(SatAdd(INT32_MAX, 1), INT32_MAX);
}

class Lamp : public ::testing::Test {
protected:
    int32_t panel[ATS_ARRAY_SIZE] = {};
    int32_t* savedPanel = nullptr;

    void SetUp() override
    {
        ScrapConfig();
        SetDefaults();
        savedPanel = gPanel;
        // ShowIndicator writes through gPanel, so pointing it at the local array makes the lamp
        // readable without a host. TearDown must put the old pointer back, because this array ends
        // with the test object.
        gPanel = panel;
        gState = ATS_VEHICLESTATE{};
    }
    void TearDown() override
    {
        gPanel = savedPanel;
        ScrapConfig();
    }
    /* Gives "TPWSLUTSTrip.bmp=" its element and, when period is not -1, a second value. */
    void Fit(int32_t element, int32_t period)
    {
        gOpts[OPT_TPWSLUTSTrip_bmp].value = element;
        // A period of 0 does create a second value, unlike -1. The new node replaces whatever next
        // held, so a test that fits the lamp repeatedly clears the settings with ScrapConfig and
        // SetDefaults in between.
        if (period != -1)
            gOpts[OPT_TPWSLUTSTrip_bmp].next = new OptionNode{period, nullptr};
    }
    void At(Indicator& lamp, int32_t now)
    {
        gState.clockMs = now;
        ShowIndicator(lamp);
    }
};

TEST_F(Lamp, FlashesAtItsPeriodStartingLit)
{
    Fit(7, 500);
    Indicator lamp = NewIndicator(OPT_TPWSLUTSTrip_bmp, 0);
    At(lamp, 1000);
    EXPECT_EQ(panel[7], 0) << "a new lamp is dark";
    SetIndicatorFlashing(lamp);
    // The last three steps share one clock reading. From a timer of 2000, clock 3700 holds three
    // whole periods, and each call makes up one change: dark at 2500, lit at 3000, dark at 3500.
    struct Step {
        int32_t now;
        int32_t shown;
    } steps[] = {{1000, 1}, {1499, 1}, {1500, 0}, {1999, 0}, {2000, 1}, {3700, 0}, {3700, 1}, {3700, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        At(lamp, s.now);
        EXPECT_EQ(panel[7], s.shown);
    }
}

TEST_F(Lamp, AClockReadingOfMinusOneDoesNotStopTheFlashing)
{
    /* -1 is the flash timer of a lamp that does not flash: a flashing lamp
       whose timer starts or lands there must keep flashing. */
    struct Case {
        int32_t start;
        const char* why;
    } cases[] = {
        {-1, "set flashing at a clock reading of -1"},
        {-1001, "its timer advances onto -1 after two periods"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Fit(7, 500);
        Indicator lamp = NewIndicator(OPT_TPWSLUTSTrip_bmp, 0);
        // The clock must be set before the lamp starts flashing, as the flash timer starts from
        // the reading at that moment.
        gState.clockMs = c.start;
        SetIndicatorFlashing(lamp);
        int32_t shown = 1;
        // The step equals the period, so the first pass shows the lamp lit and each later pass
        // must find exactly one change. From -1001 the timer goes to -501 and then to -1.
        for (int32_t now = c.start; now < 2000; now += 500) {
            SCOPED_TRACE(now);
            At(lamp, now);
            EXPECT_EQ(panel[7], shown);
            shown = 1 - shown;
        }
        ScrapConfig();
        SetDefaults();
    }
}

TEST_F(Lamp, SettingsWithoutFlashing)
{
    Fit(7, -1);
    Indicator lamp = NewIndicator(OPT_TPWSLUTSTrip_bmp, 0);
    SetIndicatorFlashing(lamp);
    for (int32_t now : {1000, 1600, 2300}) {
        At(lamp, now);
        EXPECT_EQ(panel[7], 1) << "without a second value a flashing lamp is steady";
    }
    SetIndicatorDark(lamp);
    At(lamp, 5000);
    EXPECT_EQ(panel[7], 0);
    SetIndicatorSteady(lamp);
    At(lamp, 9000);
    EXPECT_EQ(panel[7], 1);
}

TEST_F(Lamp, PeriodOfZeroChangesEveryFrame)
{
    Fit(7, 0);
    Indicator lamp = NewIndicator(OPT_TPWSLUTSTrip_bmp, 0);
    gState.clockMs = 1000;
    SetIndicatorFlashing(lamp);
    // With a period of 0 the change is due on the first frame already, so the sequence begins dark
    // although the lamp was set flashing lit.
    for (int32_t shown : {0, 1, 0, 1}) {
        At(lamp, gState.clockMs + 10);
        EXPECT_EQ(panel[7], shown);
    }
}

TEST_F(Lamp, NotFittedWritesNothing)
{
    for (int32_t element : {-1, 256, -5}) {
        SCOPED_TRACE(element);
        Fit(element, 500);
        Indicator lamp = NewIndicator(OPT_TPWSLUTSTrip_bmp, 0);
        SetIndicatorFlashing(lamp);
        // 0 is unarmed for tOn, which would set it to 1000 on the call below. Finding 0 afterwards
        // shows that an unfitted lamp is left before its timer is touched.
        lamp.flashTimer = 0;
        At(lamp, 1000);
        EXPECT_EQ(lamp.flashTimer, 0) << "the flash timer does not move";
        for (int i = 0; i < ATS_ARRAY_SIZE; ++i)
            EXPECT_EQ(panel[i], 0);
        ScrapConfig();
        SetDefaults();
    }
}
