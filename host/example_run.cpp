/*
** A short run of the bundled example train: loads the plug-in with the
** example's ATS.cfg, drives it through a few events and prints the handles
** it returns at each step.
*/
#include "plugin_host.h"

#include <fstream>
#include <iostream>
#include <sstream>

using footplate::PluginHost;

static void Show(const char* what, const ATS_OUTPUTHANDLES& out, int32_t now)
{
    std::cout << "t=" << now << "ms  " << what << ": brake " << out.brake << ", power " << out.power
              << ", reverser " << out.reverser << "\n";
}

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
        host.Start(8, 5, 1);
        Show("start, emergency brake", host.Output(), host.state.clockMs);
        host.SetBrake(0);
        host.SetReverser(1);
        host.SetPower(5);
        Show("released, forward, power 5", host.Step(20), host.state.clockMs);
        host.SetSpeed(60.0f);
        Show("running at 60 km/h", host.Run(1000), host.state.clockMs);
        host.SetBrake(3);
        Show("brake 3", host.Step(20), host.state.clockMs);
        host.SetBrake(0);
        host.SetPower(0);
        Show("coasting", host.Step(20), host.state.clockMs);
    } catch (const std::exception& e) {
        std::cerr << "footplate_example: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
