/*
** Driving the plug-in's configuration reader (see plugin_config.h).
*/
#include "plugin_config.h"

#include "platform.h"

namespace footplate {

namespace {

ConfigValues CopyStore()
{
    ConfigValues values(OPTION_COUNT);
    for (int k = 0; k < OPTION_COUNT; ++k)
        for (const OptionNode* node = &gOpts[k]; node != nullptr; node = node->next)
            values[k].push_back(node->value);
    return values;
}

} // namespace

ConfigValues DefaultConfigValues()
{
    ScrapConfig();
    SetDefaults();
    ConfigValues values = CopyStore();
    ScrapConfig();
    return values;
}

bool ReadConfigValues(const std::filesystem::path& path, ConfigValues& values, const ConfigObserver* observer)
{
    ScrapConfig();
    SetDefaults();
    PlatformFile file = PlatformOpenRead(path.c_str());
    const bool opened = file != PLATFORM_NO_FILE;
    if (opened) {
        gConfigObserver = observer;
        ReadConfigFile(file);
        gConfigObserver = nullptr;
        PlatformClose(file);
    }
    values = CopyStore();
    ScrapConfig();
    return opened;
}

} // namespace footplate
