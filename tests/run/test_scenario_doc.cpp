/*
** docs/scenario.md agrees with the tool: its table of beacon types is the one
** the plug-in's table makes (scripts/make-docs.sh writes it afresh), and its
** table of the parties that hold a handle names every one, in their order.
*/
#include "common/files.h"
#include "run/scenario_doc.h"
#include "twin/causes.h"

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

TEST(ScenarioDoc, NamesEveryPartyThatHoldsAHandleInItsOrder)
{
    std::string page, reason;
    ASSERT_TRUE(ReadInputFile(FOOTPLATE_SCENARIO_DOC, page, reason));
    /* The table under the fields that name them; the beacon types have a "gap" of their own. */
    size_t last = page.find("#### `brake_by`, `power_by`, `reverser_by`");
    ASSERT_NE(last, std::string::npos);
    for (size_t k = 0; k < static_cast<size_t>(Party::Count); ++k) {
        const std::string row = std::string("| `\"") + PartyName(static_cast<Party>(k)) + "\"` |";
        last = page.find(row, last);
        ASSERT_NE(last, std::string::npos) << row << " is missing, or out of order";
    }
}
