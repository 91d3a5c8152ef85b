/*
** The tool's copy of the plug-in, run in lockstep beside the built ATS.dll:
** each party that can hold an output handle is named as its cause after a
** short run that makes it hold, and a library whose outputs differ from the
** copy's is caught at the first call that shows it.
**
** The copy starts from its values at load once per process, so every test
** here runs in a process of its own (each is registered with CTest alone).
*/
#include "twin/lockstep.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

using namespace footplate;

namespace {

/* A train with brake notches N = 8 and power notches P = 4. */
constexpr int32_t N = 8;
constexpr int32_t P = 4;
constexpr int32_t EMERGENCY = N + 1;

constexpr int32_t FRAME_MS = 20;

/* The library beside a copy that reads twinConfigFolder's ATS.cfg, or the library's own when empty. */
class Train {
public:
    explicit Train(const std::string& config, const std::string& twinConfigFolder = "")
        : host_(config),
          lockstep_(host_, std::make_unique<Twin>((twinConfigFolder.empty() ? host_.Folder().string()
                                                                            : twinConfigFolder) + "/ATS.dll"))
    {
        lockstep_.SetVehicleSpec(N, P);
        lockstep_.Initialize(2);
        lockstep_.SetPower(0);
        lockstep_.SetBrake(0);
        lockstep_.SetReverser(0);
        lockstep_.state.clockMs = 8 * 3600 * 1000;
        Frame();
    }

    Lockstep& operator*() { return lockstep_; }
    Lockstep* operator->() { return &lockstep_; }

    /* One frame: the clock and the train move on, then Elapse. */
    ATS_OUTPUTHANDLES Frame()
    {
        lockstep_.state.clockMs += FRAME_MS;
        lockstep_.state.routeLocation += lockstep_.state.trainSpeed / 3.6 * FRAME_MS / 1000.0;
        out_ = lockstep_.ElapseUnturned();
        lockstep_.TurnPlayedSounds();
        return out_;
    }

    /* Frames for ms at the present speed. */
    ATS_OUTPUTHANDLES Run(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += FRAME_MS)
            Frame();
        return out_;
    }

    void Speed(float kmh) { lockstep_.state.trainSpeed = kmh; }
    const std::filesystem::path& Folder() const { return host_.Folder(); }
    const ATS_OUTPUTHANDLES& Out() const { return out_; }

private:
    PluginHost host_;
    Lockstep lockstep_;
    ATS_OUTPUTHANDLES out_{};
};

constexpr PartySet Of(Party p) { return PartyBit(p); }

struct HoldCase {
    const char* reason;
    std::string config;
    std::function<void(Train&)> drive;
    ATS_OUTPUTHANDLES out;     /* the library's output after the drive */
    Causes causes;             /* who holds each handle then */
};

/* The AWS warning left unacknowledged for AWSAcknDela=1000. */
void AwsTrip(Train& t)
{
    t.Speed(60);
    t->SetBeaconData(44000, 1, 0);
    t.Run(1200);
}

/* The vigilance cycle of 1 s, then 0.5 s to the alarm and 0.5 s to the brake. */
const std::string VIGILANCE = "Vigl=1\nViglAcknCycl=1000\nViglAlrmDela=500\nViglTripDela=500\n";

const HoldCase HOLD_CASES[] = {
    {"the driver's brake alone", "",
     [](Train& t) { t->SetBrake(3); t.Frame(); }, {3, 0, 0, 0}, {}},
    {"an AWS trip", "SafetySystem=1\nAWSAcknDela=1000\n", AwsTrip, {EMERGENCY, 0, 0, 0}, {Of(Party::Aws), 0, 0}},
    {"the AWS holds the emergency brake even with the driver's there too", "SafetySystem=1\nAWSAcknDela=1000\n",
     [](Train& t) { AwsTrip(t); t->SetBrake(EMERGENCY); t.Frame(); }, {EMERGENCY, 0, 0, 0}, {Of(Party::Aws), 0, 0}},
    {"a train stop passed at danger", "SafetySystem=2\n",
     [](Train& t) { t.Speed(40); t->SetBeaconData(44003, 0, 0); t.Frame(); }, {EMERGENCY, 0, 0, 0},
     {Of(Party::Tpws), 0, 0}},
    {"a vigilance trip", VIGILANCE, [](Train& t) { t.Speed(50); t.Run(2200); }, {EMERGENCY, 0, 0, 0},
     {Of(Party::Vigilance), 0, 0}},
    {"the AWS and the vigilance device at once, in the fixed order", "SafetySystem=1\nAWSAcknDela=1000\n" + VIGILANCE,
     [](Train& t) { t.Speed(50); t.Run(1500); t->SetBeaconData(44000, 1, 0); t.Run(1200); }, {EMERGENCY, 0, 0, 0},
     {Of(Party::Aws) | Of(Party::Vigilance), 0, 0}},
    {"the overspeed brake, full service", "SpeedCtrl=1\nSpeedCtrlAlrm=80\nSpeedCtrlTrip=90\nSpeedCtrlSafe=70\n",
     [](Train& t) { t.Speed(95); t.Frame(); }, {N, 0, 0, 0}, {Of(Party::Overspeed), 0, 0}},
    {"the emergency brake wins over the overspeed brake", "SafetySystem=1\nAWSAcknDela=1000\nSpeedCtrl=1\nSpeedCtrlTrip=50\n",
     AwsTrip, {EMERGENCY, 0, 0, 0}, {Of(Party::Aws), 0, 0}},
    {"open doors hold the brake and the power", "CarDrsOpen/BrakeEffect=1\nCarDrsOpen/ThrtlEffect=1\n",
     [](Train& t) { t->SetReverser(1); t->SetPower(3); t->DoorOpen(); t.Frame(); }, {N, 0, 1, 0},
     {Of(Party::Doors), Of(Party::Doors), 0}},
    {"the brake of the reverser in neutral", "Rvrsr@Spd/BrakeEffect=1\n", [](Train& t) { t.Frame(); }, {N, 0, 0, 0},
     {Of(Party::Neutral), 0, 0}},
    {"a pick-up in a gap cuts the power", "ElecGap/ThrtlEffect=2\n",
     [](Train& t) { t->SetReverser(1); t->SetPower(3); t.Speed(36); t->SetBeaconData(20, 0, 50); t.Run(200); },
     {0, 0, 1, 0}, {0, Of(Party::Gap), 0}},
    {"a proportional gap caps the power below the driver's notch", "ElecGap/ThrtlEffect=1\nElecPickUpPositions=0,100\n",
     [](Train& t) { t->SetReverser(1); t->SetPower(4); t.Speed(36); t->SetBeaconData(20, 0, 50); t.Run(200); },
     {0, 2, 1, 0}, {0, Of(Party::Gap), 0}},
    {"the engine kill", "EnginKill.key=5\n",
     [](Train& t) { t->SetReverser(1); t->SetPower(3); t->KeyDown(5); t.Frame(); }, {0, 0, 1, 0},
     {0, Of(Party::EngineKill), 0}},
    {"the brake interlock after the brake is released", "BrakeEmrg/ThrtlEffect=1\n",
     [](Train& t) { t->SetReverser(1); t->SetPower(3); t->SetBrake(2); t.Frame(); t->SetBrake(0); t.Frame(); },
     {0, 0, 1, 0}, {0, Of(Party::Interlock), 0}},
    {"first gear gives no power from a stand", "EnginTyp=2\nShftRatios=10,5\nShftLoRPMs=300,300\nShftUp.key=3\n",
     [](Train& t) { t->KeyDown(3); t->SetReverser(1); t->SetPower(2); t.Run(100); }, {0, 0, 1, 0},
     {0, Of(Party::Gearbox), 0}},
    {"the gearbox at the driver's notch takes nothing away", "EnginTyp=2\nShftRatios=10,5\nShftUp.key=3\n",
     [](Train& t) { t->KeyDown(3); t->SetReverser(1); t->SetPower(2); t.Run(100); }, {0, 2, 1, 0}, {}},
    {"an empty tank stops the diesel", "EnginTyp=2\nTankUsagRate=1\nTankLevlStrt=0\n",
     [](Train& t) { t->SetReverser(1); t->SetPower(3); t.Frame(); }, {0, 0, 1, 0}, {0, Of(Party::Tank), 0}},
    {"the temperature trip", "TempRiseMode=1\nTempRiseRate=60\nTempHiTrip=100\nTempHiTripEffect=1\n",
     [](Train& t) { t->SetReverser(1); t->SetPower(3); t.Run(2100); }, {0, 0, 1, 0},
     {0, Of(Party::Temperature), 0}},
    {"the steam model in mid-gear holds the reverser and the power", "EnginTyp=1\n",
     [](Train& t) { t->SetReverser(1); t->SetPower(3); t.Frame(); }, {0, 0, 0, 0},
     {0, Of(Party::Steam), Of(Party::Steam)}},
    {"a reverser move at speed latches neutral", "Rvrsr@Spd/TransEffect=2\n",
     [](Train& t) { t.Speed(20); t.Frame(); t->SetReverser(1); t.Frame(); t.Speed(0); t.Frame(); }, {0, 0, 0, 0},
     {0, 0, Of(Party::MovedAtSpeed)}},
};

/* The case as a test's name shows it, rather than its bytes. */
void PrintTo(const HoldCase& c, std::ostream* os)
{
    *os << c.reason;
}

class Holds : public ::testing::TestWithParam<HoldCase> {};

TEST_P(Holds, NamesTheParty)
{
    const HoldCase& c = GetParam();
    Train train(c.config);
    c.drive(train);
    EXPECT_EQ(train.Out().brake, c.out.brake);
    EXPECT_EQ(train.Out().power, c.out.power);
    EXPECT_EQ(train.Out().reverser, c.out.reverser);
    const Causes seen = train->Holders();
    EXPECT_EQ(CauseText(seen.brake), CauseText(c.causes.brake));
    EXPECT_EQ(CauseText(seen.power), CauseText(c.causes.power));
    EXPECT_EQ(CauseText(seen.reverser), CauseText(c.causes.reverser));
}

std::string CaseName(const ::testing::TestParamInfo<HoldCase>& info)
{
    std::string name;
    for (const char* p = info.param.reason; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Parties, Holds, ::testing::ValuesIn(HOLD_CASES), CaseName);

/* A folder of the test's own with an ATS.cfg. */
std::string FolderWithConfig(const std::string& config)
{
    char pattern[] = "/tmp/footplate-twin-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return "";
    std::ofstream(std::string(pattern) + "/ATS.cfg", std::ios::binary) << config;
    return pattern;
}

TEST(Lockstep, CausesEndWhenTheTripIsCancelled)
{
    Train train("SafetySystem=1\nAWSAcknDela=1000\nAWSTripCnclMode=2\nAWSAckn.key=0\n");
    AwsTrip(train);
    ASSERT_EQ(CauseText(train->Holders().brake), "AWS");
    train->KeyDown(0);
    train.Frame();
    EXPECT_EQ(train.Out().brake, 0);
    EXPECT_EQ(CauseText(train->Holders().brake), "driver");
}

/* The library's warning runs for 1000 ms, the copy's for 2000: the library
   trips in the first frame 1 s after the beacon, and that frame differs. */
TEST(Lockstep, ALibraryThatDiffersIsCaughtAtTheFirstDifferentFrame)
{
    const std::string folder = FolderWithConfig("SafetySystem=1\nAWSAcknDela=2000\n");
    ASSERT_FALSE(folder.empty());
    Train train("SafetySystem=1\nAWSAcknDela=1000\n", folder);
    train.Speed(60);
    train->SetBeaconData(44000, 1, 0);
    /* The start made frame 0; the beacon came before frame 1, at the clock of frame 0. */
    for (int frame = 1; frame < 50; ++frame)
        ASSERT_EQ(train.Frame().brake, 0) << "frame " << frame;
    try {
        train.Frame();
        ADD_FAILURE() << "the difference was not caught";
    } catch (const LockstepDifference& d) {
        EXPECT_EQ(d.frame, 50);
        EXPECT_STREQ(d.what(), "first difference at frame 50: after Elapse the brake is 9, not 0");
    }
    std::system(("rm -rf '" + folder + "'").c_str());
}

/* The library lights element 10 while the AWS button is held, the copy element 11. */
TEST(Lockstep, ADifferenceInAnEventIsNamedWithTheCall)
{
    const std::string folder = FolderWithConfig("SafetySystem=1\nAWSAckn.key=0,11\n");
    ASSERT_FALSE(folder.empty());
    Train train("SafetySystem=1\nAWSAckn.key=0,10\n", folder);
    try {
        train->KeyDown(0);
        ADD_FAILURE() << "the difference was not caught";
    } catch (const LockstepDifference& d) {
        EXPECT_STREQ(d.what(), "first difference at frame 1: after KeyDown(0) panel element 10 is 1, not 0");
    }
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(Lockstep, ASecondCopyInOneProcessIsRefused)
{
    Train train("");
    EXPECT_THROW(Twin(train.Folder()), std::logic_error);
}

TEST(Lockstep, WithoutACopyTheLibraryRunsAloneAndTheDriverHoldsEverything)
{
    PluginHost host("SafetySystem=1\nAWSAcknDela=1000\n");
    Lockstep alone(host, nullptr);
    alone.SetVehicleSpec(N, P);
    alone.Initialize(2);
    alone.state.trainSpeed = 60;
    alone.SetBeaconData(44000, 1, 0);
    for (int i = 0; i < 60; ++i) {
        alone.state.clockMs += FRAME_MS;
        alone.ElapseUnturned();
    }
    EXPECT_EQ(host.Output().brake, EMERGENCY);
    EXPECT_FALSE(alone.HasCauses());
    EXPECT_EQ(alone.Holders(), Causes{});
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    PluginHost::SetLibrary(FOOTPLATE_PLUGIN);
    return RUN_ALL_TESTS();
}
