/*
** Causes: the parties other than the driver that can hold an output handle,
** and the names the tool gives them in the log, the trace, the report and a
** scenario's expectations. A set of parties is a bit mask; the empty set
** means that the driver alone holds the handle, and is named "driver".
**
** The names are fixed, and so is their order: every list of causes is
** written in the order of the Party enumeration.
*/
#ifndef FOOTPLATE_TWIN_CAUSES_H
#define FOOTPLATE_TWIN_CAUSES_H

#include <cstdint>
#include <string>
#include <string_view>

namespace footplate {

enum class Party : uint8_t {
    Aws,            /* "AWS": an AWS trip, emergency brake */
    Tpws,           /* "TPWS": a TPWS or train-stop trip, emergency brake */
    Vigilance,      /* "vigilance": a vigilance trip, emergency brake */
    Overspeed,      /* "overspeed": the overspeed brake, full service */
    Doors,          /* "doors": open doors, a brake and power 0 */
    Neutral,        /* "neutral": the brake of "Rvrsr@Spd/BrakeEffect=" with the driver's reverser in neutral */
    Gap,            /* "gap": pick-ups in a gap, a power cut or cap */
    EngineKill,     /* "engine kill": the engine-kill key, power 0 */
    Interlock,      /* "brake interlock": "BrakeEmrg/ThrtlEffect=" 1 after a brake, power 0 */
    Gearbox,        /* "gearbox": the diesel's gear and revolutions limit the power */
    Steam,          /* "steam": the cut-off and the boiler limit the power; the cut-off gives the direction */
    Tank,           /* "tank": the tank has run dry, power 0 */
    Temperature,    /* "temperature": the temperature trip, power 0 */
    MovedAtSpeed,   /* "moved at speed": neutral held after a reverser move at speed, "Rvrsr@Spd/TransEffect=" 2 */
    Count
};

/* A set of parties, bit k for Party k; 0: the driver alone. */
using PartySet = uint32_t;

constexpr PartySet PartyBit(Party p)
{
    return PartySet(1) << static_cast<unsigned>(p);
}

/* The output handles a party can hold. */
enum HandleBit : uint8_t { HOLDS_BRAKE = 1, HOLDS_POWER = 2, HOLDS_REVERSER = 4 };

/* Who holds each output handle after a call. */
struct Causes {
    PartySet brake = 0;
    PartySet power = 0;
    PartySet reverser = 0;
    bool operator==(const Causes&) const = default;
};

/* The name of a party: "AWS", "engine kill" ... */
const char* PartyName(Party p);

/* The handles the party can hold (HandleBit values). */
uint8_t PartyHandles(Party p);

/* The names of a set in the fixed order, joined by separator ("AWS, vigilance");
   "driver" for the empty set. */
std::string CauseText(PartySet set, std::string_view separator = ", ");

/* The party of a name, exactly as PartyName spells it; false for none. */
bool FindParty(std::string_view name, Party& party);

} // namespace footplate

#endif
