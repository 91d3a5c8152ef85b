/*
** The test program: runs every behaviour test against the plug-in library
** named by --plugin=PATH (or FOOTPLATE_PLUGIN), native or Windows alike.
*/
#include "plugin_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const char* plugin = std::getenv("FOOTPLATE_PLUGIN");
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--plugin=", 9) == 0)
            plugin = argv[i] + 9;
    if (plugin == nullptr || *plugin == '\0') {
        std::cerr << "usage: footplate_tests --plugin=PATH-TO-ATS.dll [gtest options]\n";
        return 2;
    }
    footplate::PluginHost::SetLibrary(plugin);
    return RUN_ALL_TESTS();
}
