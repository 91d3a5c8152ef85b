/*
** docs/scenario.md agrees with the tool: its table of beacon types is the one
** the plug-in's table makes (scripts/make-docs.sh writes it afresh).
*/
#include "common/files.h"
#include "run/scenario_doc.h"

#include <gtest/gtest.h>

#include <string>

using namespace footplate;

TEST(ScenarioDoc, BeaconTypesAreThoseOfThePluginsTable)
{
    std::string page, reason;
    ASSERT_TRUE(ReadInputFile(FOOTPLATE_SCENARIO_DOC, page, reason));
    EXPECT_EQ(WithBeaconTypes(page), page) << "run scripts/make-docs.sh";

    /* The markers are in place, so a table that drifted is written afresh. */
    std::string drifted = page;
    const size_t row = drifted.find("| 44004 |");
    ASSERT_NE(row, std::string::npos);
    drifted.replace(row, 9, "| 44005 |");
    EXPECT_EQ(WithBeaconTypes(drifted), page);
}
