/*
** Behaviour tests of the plug-in frame: version, start-up, array adoption and
** the event fan-out.
*/
#include "fixture.h"

using namespace footplate;

TEST(Frame, VersionIsReportedWithoutAnythingElse)
{
    PluginHost host("");
    EXPECT_EQ(host.GetPluginVersion(), 0x20000);
}

TEST(Frame, ReadsItsConfiguration)
{
    auto host = StartTrain("Rvrsr.bmp=10\n");
    host->SetReverser(-1);
    EXPECT_EQ(host->Panel(10), 2);
}
