/*
** Driving the plug-in's configuration reader (see plugin_config.h).
*/
#include "plugin_config.h"

namespace footplate {

namespace {

ConfigValues CopyStore()
{
    ConfigValues values(OPTION_COUNT);
    // The head node sits in gOpts itself, so each key yields at least one value, in list order.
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

ConfigValues ReadConfigValues(const std::string& bytes, const ConfigObserver* observer)
{
    ScrapConfig();
    SetDefaults();
    // Set after SetDefaults, so the observer is attached only for the reading, and cleared
    // afterwards so that no pointer to the caller's object stays behind in global state.
    gConfigObserver = observer;
    ReadConfigText(bytes.data(), static_cast<long>(bytes.size()));
    gConfigObserver = nullptr;
    ConfigValues values = CopyStore();
    ScrapConfig();
    return values;
}

} // namespace footplate
