/*
** The names of the parties, in the order every list of causes takes.
*/
#include "causes.h"

namespace footplate {

namespace {

// Keeps one row per party, and builds on it the lookups by party and by name and the text of a
// set. A Party's value is both its row index here and its bit number in a PartySet, so two swapped
// rows would compile and yet give each party the other's name and handles.
struct PartyRow {
    const char* name;
    uint8_t     handles;   /* HandleBit values */
};

/* One row per Party, in its order. */
const PartyRow PARTIES[] = {
    {"AWS", HOLDS_BRAKE},
    {"TPWS", HOLDS_BRAKE},
    {"vigilance", HOLDS_BRAKE},
    {"overspeed", HOLDS_BRAKE},
    {"doors", HOLDS_BRAKE | HOLDS_POWER},
    {"neutral", HOLDS_BRAKE},
    {"gap", HOLDS_POWER},
    {"engine kill", HOLDS_POWER},
    {"brake interlock", HOLDS_POWER},
    {"gearbox", HOLDS_POWER},
    {"steam", HOLDS_POWER | HOLDS_REVERSER},
    {"tank", HOLDS_POWER},
    {"temperature", HOLDS_POWER},
    {"moved at speed", HOLDS_REVERSER},
};
static_assert(sizeof PARTIES / sizeof PARTIES[0] == static_cast<size_t>(Party::Count), "one row per party");

} // namespace

const char* PartyName(Party p)
{
    return PARTIES[static_cast<size_t>(p)].name;
}

uint8_t PartyHandles(Party p)
{
    return PARTIES[static_cast<size_t>(p)].handles;
}

std::string CauseText(PartySet set, std::string_view separator)
{
    if (set == 0)
        return "driver";
    std::string text;
    // Walking the table rather than the set's bits gives the fixed order: set 5 (bits 0 and 2)
    // reads "AWS, vigilance".
    for (size_t k = 0; k < static_cast<size_t>(Party::Count); ++k) {
        if ((set & PartyBit(static_cast<Party>(k))) == 0)
            continue;
        if (!text.empty())
            text += separator;
        text += PARTIES[k].name;
    }
    return text;
}

bool FindParty(std::string_view name, Party& party)
{
    for (size_t k = 0; k < static_cast<size_t>(Party::Count); ++k) {
        if (name == PARTIES[k].name) {
            party = static_cast<Party>(k);
            return true;
        }
    }
    // The name "driver" ends here too, as it has no row; party is left as it was.
    return false;
}

} // namespace footplate
