/*
** Shared helpers of the behaviour tests: a train with a given ATS.cfg.
*/
#ifndef FOOTPLATE_TESTS_FIXTURE_H
#define FOOTPLATE_TESTS_FIXTURE_H

#include "plugin_host.h"

#include <gtest/gtest.h>

#include <string>

namespace footplate {

/* A train with brake notches N = 8 and power notches P = 5. */
constexpr int32_t N = 8;
constexpr int32_t P = 5;
constexpr int32_t EMERGENCY = N + 1;

/* A loaded plug-in with the given configuration, started with the brake released. */
inline std::unique_ptr<PluginHost> StartTrain(const std::string& config, int32_t brakeMode = 2)
{
    auto host = std::make_unique<PluginHost>(config);
    host->Start(N, P, brakeMode);
    return host;
}

} // namespace footplate

#endif
