/*
** The plug-in frame: version, the initialisation held over until
** SetVehicleSpec comes, the reserve arrays and their adoption.
*/
#include "fixture.h"

using namespace footplate;

// No specification, Initialize or frame comes first: the version must not depend on any of them.
TEST(Frame, VersionIsReportedWithoutAnythingElse)
{
    PluginHost host("");
    EXPECT_EQ(host.GetPluginVersion(), 0x20000);
}

// Two hosts tell the held-over mode from the default one. Mode 2 starts with the brake at 0 and
// mode 1 with the emergency brake, so a lost Initialize(2) would show as EMERGENCY in the first
// host. The SetBrake(3) sent too early is dropped, not held over: the brake reads 0 after the
// specification too.
TEST(Frame, InitialisationWaitsForTheSpecification)
{
    PluginHost held("");
    held.Initialize(2);
    held.Elapse();
    held.SetBrake(3);
    EXPECT_EQ(held.Elapse().brake, 0) << "before SetVehicleSpec nothing counts";
    held.SetVehicleSpec(N, P);
    EXPECT_EQ(held.Elapse().brake, 0) << "the held-over Initialize runs with its mode 2";

    PluginHost direct("");
    direct.SetVehicleSpec(N, P);
    EXPECT_EQ(direct.Elapse().brake, EMERGENCY) << "with no Initialize before it the mode is 1";
}

TEST(Frame, EventsBeforeTheFirstInitialisationFitNothing)
{
    /* Until the first initialisation every key holds its default, so nothing
       is fitted yet: handles and keys leave the panel and sounds alone. */
    PluginHost host("");
    host.SetReverser(1);
    host.KeyDown(0);
    host.HornBlow(0);
    host.SetVehicleSpec(N, P);
    host.Elapse();
    // The whole of both arrays is checked, so a write through an unfitted key shows up at whatever
    // element it lands on.
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.Panel(i), 0);
        EXPECT_EQ(host.Sound(i), ATS_SOUND_STOP);
    }
}

TEST(Frame, LaterSpecificationOnlyStoresTheCounts)
{
    auto host = StartTrain("");
    host->SetBrake(3);
    // Asks for 4 brake notches, which would put the emergency position at 4 + 1 = 5. The running
    // counters must not shrink to that until Initialize makes them again.
    host->SetVehicleSpec(4, 2);
    EXPECT_EQ(host->Step(10).brake, 3);
    host->SetBrake(EMERGENCY);
    EXPECT_EQ(host->Step(10).brake, EMERGENCY) << "the counters keep the ranges they were made with";
    host->Initialize(1);
    EXPECT_EQ(host->Step(10).brake, 5) << "the next Initialize takes the new counts";
}

TEST(Frame, FirstFrameCopiesTheReserves)
{
    auto host = std::make_unique<PluginHost>("");
    // Fills the host's arrays with a value that is neither the panel's 0 nor the stop command, so
    // an element the first frame fails to copy stands out.
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i) {
        host->PanelArray()[i] = 55;
        host->SoundArray()[i] = 55;
    }
    host->Start();
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i) {
        EXPECT_EQ(host->Panel(i), 0);
        EXPECT_EQ(host->Sound(i), ATS_SOUND_STOP);
    }
}

TEST(Frame, ReInitializeRefreshesTheWholeArrays)
{
    auto host = StartTrain("Rvrsr.bmp=30\n");
    host->SetReverser(1);
    ASSERT_EQ(host->Panel(30), 1);
    // Written by the test straight into the host's array, at an element no key of this
    // configuration names. A refresh of only the elements the plug-in had written would leave it
    // at 0, the looping command.
    host->SoundArray()[40] = 0;
    host->Initialize(2);
    host->Elapse();
    EXPECT_EQ(host->Panel(30), 0) << "an element written in the last run takes the reserve's value";
    EXPECT_EQ(host->Sound(40), ATS_SOUND_STOP);
}

// The reverser shows 2 in the first arrays, and 7 fills the new ones. Panel element 30 must then
// read 0: 2 would mean a copy from the old array, 7 no copy at all.
TEST(Frame, NewArraysReceiveTheReservesNotTheOldArrays)
{
    auto host = StartTrain("Rvrsr.bmp=30\n");
    host->SetReverser(-1);
    ASSERT_EQ(host->Panel(30), 2);
    int32_t panel[ATS_ARRAY_SIZE];
    int32_t sound[ATS_ARRAY_SIZE];
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i)
        panel[i] = sound[i] = 7;
    host->ElapseWith(panel, sound);
    EXPECT_EQ(panel[30], 0);
    EXPECT_EQ(sound[30], ATS_SOUND_STOP);
    // No frame follows this call, so the write goes through the pointer kept from the last Elapse.
    // Arrays given to Elapse must therefore outlive the calls that come after it.
    host->SetReverser(1);
    EXPECT_EQ(panel[30], 1) << "writes now go to the new array";
    EXPECT_EQ(host->Panel(30), 2);
}

TEST(Frame, MissingArraysKeepTheReserves)
{
    auto host = std::make_unique<PluginHost>("Rvrsr.bmp=30\n");
    host->SetVehicleSpec(N, P);
    // With null arrays the plug-in goes on writing to its reserves. The reverser's 2 lands there,
    // and the next Elapse, which brings real arrays, copies it over.
    host->ElapseWith(nullptr, nullptr);
    host->SetReverser(-1);
    host->Elapse();
    EXPECT_EQ(host->Panel(30), 2) << "the write made while no array was given reaches the host";
}

// After Dispose each call must return without effect. The last step reads brake 0, not the 3 set
// after disposal.
TEST(Frame, CallsAfterDisposeAreAbsorbed)
{
    auto host = StartTrain("Rvrsr.bmp=30\n");
    host->Dispose();
    host->SetBrake(3);
    host->SetPower(2);
    host->KeyDown(0);
    host->SetBeaconData(44001, 0, 0);
    host->DoorOpen();
    host->DoorClose();
    EXPECT_EQ(host->Step(10).brake, 0);
}

TEST(Frame, OnlyAMoveOffNeutralStartsTheStartUpTest)
{
    auto host = StartTrain("SafetyTest=1\nAWSAlrm.wav=2\n");
    // The neutral move comes first because a test once started would hide whether neutral starts
    // it. Reverse then does, and the horn is written within the call, with no frame between.
    host->SetReverser(0);
    EXPECT_EQ(host->Sound(2), ATS_SOUND_STOP) << "a move to neutral is no move off";
    host->SetReverser(-1);
    EXPECT_EQ(host->Sound(2), ATS_SOUND_PLAYLOOP);
}

TEST(Frame, ALoopStartedByTheFirstFrameBeginsInTheSecond)
{
    /* A host that acts on a sound only when its value changes, with its copy of the array at 0, would never
       start a loop at full volume written in the first frame: it is stop there and the loop from the next. */
    const int32_t HORN = 2;
    // The lambdas capture nothing, so they convert to plain function pointers and each row can
    // carry its own actions before and after the first frame.
    struct Case {
        const char* why;
        void (*beforeFirstFrame)(PluginHost&);
        void (*betweenFrames)(PluginHost&);
        int32_t second;   /* the horn in the second frame */
    } cases[] = {
        {"the start-up test, the reverser moved off before the first frame",
         [](PluginHost& h) { h.SetReverser(1); }, [](PluginHost&) {}, ATS_SOUND_PLAYLOOP},
        {"an AWS warning from a beacon passed before the first frame",
         [](PluginHost& h) { h.SetBeaconData(44000, 0, 0); }, [](PluginHost&) {}, ATS_SOUND_PLAYLOOP},
        {"acknowledged between the frames: the module's stop stands",
         [](PluginHost& h) { h.SetReverser(1); }, [](PluginHost& h) { h.KeyPress(0); }, ATS_SOUND_STOP},
        {"a new start between the frames: the modules begin again, silent",
         [](PluginHost& h) { h.SetReverser(1); }, [](PluginHost& h) { h.Initialize(0); }, ATS_SOUND_STOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // One configuration serves every row: the start-up test and the AWS share the horn at
        // sound 2, and key 0 acknowledges it.
        PluginHost host("SafetyTest=1\nSafetySystem=1\nAWSAlrm.wav=2\nAWSAckn.key=0\n");
        host.SetVehicleSpec(N, P);
        host.Initialize(0);
        c.beforeFirstFrame(host);
        host.Elapse();
        // Holds for every row: the first frame shows stop even where a loop is already due.
        EXPECT_EQ(host.Sound(HORN), ATS_SOUND_STOP);
        // A loop held back must not override what happens here. An acknowledgement or a new
        // Initialize cancels it, so the second frame stays at stop.
        c.betweenFrames(host);
        host.Step(20);
        EXPECT_EQ(host.Sound(HORN), c.second);
        // A further frame catches a held loop that comes a frame late or is written again after
        // being cancelled.
        host.Step(20);
        EXPECT_EQ(host.Sound(HORN), c.second) << "and so it stays";
    }
    /* After the first frame a loop is written as it comes. */
    auto host = StartTrain("SafetyTest=1\nAWSAlrm.wav=2\n");
    host->SetReverser(1);
    host->Step(20);
    EXPECT_EQ(host->Sound(2), ATS_SOUND_PLAYLOOP);
}
