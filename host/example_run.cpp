/*
** A short run of the bundled example train: loads the plug-in with the
** example's ATS.cfg, drives it through a scripted few minutes (start-up, an
** AWS clear indication, a warning acknowledged in time, one that is not, the
** trip cancelled and released at a standstill) and prints the handles it
** returns after each step.
*/
#include "plugin_host.h"

#include <fstream>
#include <iostream>
#include <sstream>

using footplate::PluginHost;

namespace {

/* Key numbers and beacon types of the example train and route. */
const int32_t AWS_ACKNOWLEDGE_KEY = 0;
const int32_t AWS_BEACON = 44000;

void Show(const PluginHost& host, const char* what)
{
    const ATS_OUTPUTHANDLES& out = host.Output();
    std::cout << "t=" << host.state.clockMs << "ms  speed " << host.state.trainSpeed << " km/h  brake "
              << out.brake << "  power " << out.power << "  reverser " << out.reverser << "   " << what << "\n";
}

void Drive(PluginHost& host)
{
    host.SetTime(8 * 3600 * 1000);
    host.Start(8, 5, 1);
    Show(host, "loaded, emergency brake at start");
    host.SetBrake(0);
    host.SetReverser(1);
    host.KeyPress(AWS_ACKNOWLEDGE_KEY);          /* completes the start-up horn test */
    host.SetPower(5);
    host.Step(20);
    Show(host, "brake released, forward, power 5");
    host.SetSpeed(60.0f);
    host.Run(10000);
    Show(host, "running");
    host.SetBeaconData(AWS_BEACON, 4, 0);
    host.Step(20);
    Show(host, "AWS clear: bell");
    host.Run(20000);
    host.SetBeaconData(AWS_BEACON, 1, 0);
    host.Run(1500);
    Show(host, "AWS warning: horn");
    host.KeyPress(AWS_ACKNOWLEDGE_KEY);
    host.Run(3000);
    Show(host, "warning acknowledged in time");
    host.Run(20000);
    host.SetBeaconData(AWS_BEACON, 0, 0);
    host.Run(3020);
    Show(host, "warning not acknowledged: AWS trip");
    host.KeyPress(AWS_ACKNOWLEDGE_KEY);
    host.SetPower(0);
    host.Run(1000);
    Show(host, "trip cancelled while moving: the brake stays until a standstill");
    host.SetSpeed(0.0f);
    host.Step(20);
    Show(host, "standing: trip released");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: footplate_example PLUGIN ATS.cfg\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << argv[2] << ": error: cannot read the configuration\n";
        return 1;
    }
    std::stringstream config;
    config << in.rdbuf();
    try {
        PluginHost::SetLibrary(argv[1]);
        PluginHost host(config.str());
        Drive(host);
    } catch (const std::exception& e) {
        std::cerr << "footplate_example: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
