/*
** The words of the key reference, one entry per key in index order. Each
** meaning says what the key does in the cab, in the train author's terms;
** a mode key lists its options and what every other value does.
*/
#include "key_reference.h"

namespace footplate {

namespace {

using V = ValueKind;

// Headings that the entries of REFERENCE carry as their second field. An entry and GROUPS name the
// same constant, so changing a heading's wording here changes it in both places and the two cannot
// drift apart. A new heading needs its own constant and a place in GROUPS, since KeyGroups() hands
// out that list and not the headings found in the entries. The brake-to-power and reverser
// interlocks come under this one; the door interlocks are under DOORS.
const char* const FRAME = "Frame and handles";
const char* const AWS = "AWS";
// Also holds SafetyTest, although that test sounds the AWS horn and is ended by the AWS
// acknowledge key: its full form lights the TPWS lamps as well.
const char* const TPWS = "TPWS";
const char* const VIGILANCE = "Vigilance";
// For the SpeedCtrl entries, which compare the train's speed with fixed limits. The TPWS overspeed
// sensors are a different thing and are described under TPWS.
const char* const OVERSPEED = "Overspeed";
// Wider than its wording: besides the gaps, the pick-ups and the line-voltage lamp it takes in the
// engine-kill lamp and key, which cut the power without any gap in the supply.
const char* const SUPPLY = "Electric supply";
const char* const WINDSCREEN = "Wipers and raindrops";
const char* const DOORS = "Doors";
// Has a single entry, the lamp of Klaxon_bmp. The AWS horn is a warning sound and stands under
// AWS.
const char* const HORN = "Horn";
const char* const ODOMETER = "Odometer";
// What is not peculiar to one engine type: the model itself, the automatic mode, the ammeter, the
// tank and the temperature. The tank keys belong here because the same level is fuel on a diesel
// and feed water on a steam locomotive.
const char* const TRACTION = "Traction";
// Only what needs a diesel: fuel use and the gearbox. In REFERENCE these entries stand in two
// runs, TankUsagRate apart from the gear keys, so a listing by heading has to pick entries by
// their group and not expect them side by side.
const char* const DIESEL = "Diesel";
const char* const STEAM = "Steam";

// Unit text for entries whose first value is a panel element. The unit speaks of the first value
// alone: TPWSLUTSTrip_bmp has this unit although its second value is a time in milliseconds, which
// the meaning has to say in words.
const char* const ELEMENT = "panel element";
const char* const SOUND = "sound";
// Goes with a first value of kind Key. AWSAckn_key has it too, though its optional second value is
// a panel element.
const char* const KEY = "key number";
// Goes with a first value of kind Time. The two TPWS delays, TPWSLUTSRelsDela and
// TPWSLUTSOvrRidDela, are given in seconds, so they have the kind Number and spell out their own
// unit; giving them this constant would put their values out by a factor of a thousand.
const char* const MS = "milliseconds";

// Fields in order: key, heading, how many values are read (0 for a list of any length), the kind
// of each value, the unit of the first, the meaning, the options of a mode and what any other
// value does. Entries that are not modes end in {} and nullptr; ViglSpeedMode is one despite its
// name, as it takes any speed. ReferenceOf() finds an entry by position alone, so a new key's
// entry must go at the key's own index: one entry too many or too few shifts all that follow.
// Adjacent string pieces are joined with no space added, hence the space that ends many of them.
const std::vector<KeyReference> REFERENCE = {
    {OPT_SafetySystem, AWS, 1, {V::Mode}, "",
     "Which train-protection equipment is fitted. With none, no AWS or TPWS beacon is acted on; the key handlers "
     "(acknowledge key lamp, start-up test) still work.",
     {{0, "none"}, {1, "AWS only"}, {2, "AWS and TPWS (train stops and overspeed sensors)"},
      {3, "train stop only (TPWS train-stop beacons, no AWS)"}},
     "no beacon is acted on, as with 0, but the TPWS lamps are still drawn every frame"},
    {OPT_AWSAlrm_bmp, AWS, 1, {V::Element}, ELEMENT,
     "The AWS indicator (the \"sunflower\"): 0 or 1 as \"AWSAlrmMode=\" says; 0 after a clear indication or when the "
     "brake of a trip is released, 1 after an acknowledged warning and after the start-up test.", {}, nullptr},
    {OPT_AWSAlrm_wav, AWS, 1, {V::Sound}, SOUND,
     "The AWS horn: sounds continuously from a warning until it is acknowledged or the brake of the trip released; "
     "also the horn of the start-up test.", {}, nullptr},
    {OPT_AWSClear_wav, AWS, 1, {V::Sound}, SOUND,
     "The AWS bell: played once at a clear indication, and at the end of the full start-up test.", {}, nullptr},
    {OPT_AWSAckn_key, AWS, 2, {V::Key, V::Element}, KEY,
     "The key that acknowledges an AWS warning, cancels an AWS trip and ends the start-up test. Optional second value: "
     "a panel element that reads 1 while that key is held down and 0 when it is let go (-1 or none: no element), "
     "whatever \"SafetySystem=\" holds.", {}, nullptr},
    {OPT_AWSSpeedMin, AWS, 1, {V::Number}, "km/h",
     "A clear AWS beacon (type 44000, signal 4 or more) passed at this speed or slower still gives a warning; the "
     "default 0 warns when a clear beacon is passed at a standstill.", {}, nullptr},
    {OPT_AWSAcknDela, AWS, 1, {V::Time}, MS,
     "Time the driver has to acknowledge an AWS warning; when it runs out the emergency brake is applied (an AWS "
     "trip). 0 trips at the first frame after the warning.", {}, nullptr},
    {OPT_AWSAlrmMode, AWS, 1, {V::Mode}, "",
     "What the AWS indicator shows while a warning sounds.",
     {{0, "the indicator reads 0 during the warning and 1 once it is acknowledged"},
      {1, "the indicator reads 1 during the warning and after it"}},
     "acts as 0"},
    {OPT_AWSTripCnclMode, AWS, 1, {V::Mode}, "",
     "How an AWS trip (an emergency brake after an unacknowledged warning) is cancelled with the acknowledge key.",
     {{0, "only at a standstill, and the brake is released at once"},
      {1, "at any speed, and the brake is released at the next standstill"},
      {2, "at any speed, and the brake is released at once"}},
     "acts as 2"},

    {OPT_TPWSLUTSTrip_bmp, TPWS, 2, {V::Element, V::Time}, ELEMENT,
     "The TPWS brake-demand lamp: flashes from a TPWS trip (a train stop passed at danger, or an overspeed sensor "
     "passed too fast), turns steady at the cancel, goes dark when the brake is released. Optional second value: the "
     "flash period in milliseconds; without it the lamp is steady.",
     {}, nullptr},
    {OPT_TPWSLUTSOvrRid_bmp, TPWS, 2, {V::Element, V::Time}, ELEMENT,
     "The TPWS train-stop override lamp: flashes while an override runs. Optional second value: the flash period in "
     "milliseconds; without it the lamp is steady.", {}, nullptr},
    {OPT_TPWSLUTSAlrm_bmp, TPWS, 1, {V::Element}, ELEMENT,
     "The test lamp: reads 1 while the full start-up test (\"SafetyTest=\" 2) runs and 0 when it ends.", {}, nullptr},
    {OPT_TPWSLUTSAlrm_wav, TPWS, 1, {V::Sound}, SOUND,
     "The TPWS alarm: sounds continuously from a TPWS trip until a cancel silences it (in release mode 0, the cancel "
     "that releases the brake).", {}, nullptr},
    {OPT_TPWSLUTSTripCncl_key, TPWS, 1, {V::Key}, KEY,
     "The key that cancels a TPWS trip; \"TPWSLUTSRelsMode=\" says when the brake is then released. The default 0 "
     "is also the default AWS acknowledge key, so one press acts on both.", {}, nullptr},
    {OPT_TPWSLUTSOvrRid_key, TPWS, 1, {V::Key}, KEY,
     "The train-stop override key: starts an override (the next train-stop beacon is passed without a trip and the "
     "overspeed sensors are ignored) or ends a running one. It does nothing during a trip or the start-up test.",
     {}, nullptr},
    {OPT_TPWSLUTSRelsDela, TPWS, 1, {V::Number}, "seconds",
     "The stand time: how long the train must have stood, counted from the first standstill after a TPWS trip, before "
     "the brake can be released (release modes 0 and 1).", {}, nullptr},
    {OPT_TPWSLUTSOvrRidDela, TPWS, 1, {V::Number}, "seconds",
     "How long an override lasts before it ends by itself, at any speed.", {}, nullptr},
    {OPT_TPWSLUTSRelsMode, TPWS, 1, {V::Mode}, "",
     "When the brake of a TPWS trip is released.",
     {{0, "at a cancel made at a standstill once the stand time has passed; an earlier cancel only turns the lamp "
          "steady"},
      {1, "a cancel at any speed silences the alarm, and the brake is released by itself at a standstill once the "
          "stand time has passed"},
      {2, "at the cancel, at any speed"}},
     "acts as 2"},
    {OPT_SafetyTest, TPWS, 1, {V::Mode}, "",
     "The start-up self-test, run when the driver first moves the reverser off neutral after a start and ended by the "
     "AWS acknowledge key; while it is armed or running the override key does nothing.",
     {{0, "no test"}, {1, "horn test: the AWS horn sounds until acknowledged"},
      {2, "full test: horn, both TPWS lamps steady and the test lamp lit; the bell rings at the acknowledgement"}},
     "a value above 2 acts as 1, a value below 0 as 0"},

    {OPT_SpeedCtrl, OVERSPEED, 1, {V::Switch}, "",
     "Overspeed control fitted: 0 off, any other value on. Speeds are whole km/h, truncated, in either direction.",
     {}, nullptr},
    {OPT_SpeedCtrlAlrm, OVERSPEED, 1, {V::Number}, "km/h",
     "Speed at or above which the overspeed lamp lights and the alarm sounds. The default -1 alarms at any speed "
     "once the train moves.", {}, nullptr},
    {OPT_SpeedCtrlTrip, OVERSPEED, 1, {V::Number}, "km/h",
     "Speed at or above which the full service brake is applied; it stays on until the speed is down to "
     "\"SpeedCtrlSafe=\".", {}, nullptr},
    {OPT_SpeedCtrlSafe, OVERSPEED, 1, {V::Number}, "km/h",
     "Speed at or below which the lamp and alarm go off and the overspeed brake is released.", {}, nullptr},
    {OPT_SpeedCtrlAlrm_bmp, OVERSPEED, 1, {V::Element}, ELEMENT,
     "The overspeed lamp: 1 on, 0 off.", {}, nullptr},
    {OPT_SpeedCtrlAlrm_wav, OVERSPEED, 1, {V::Sound}, SOUND,
     "The overspeed alarm, sounded continuously while on.", {}, nullptr},

    {OPT_Vigl, VIGILANCE, 1, {V::Switch}, "",
     "Vigilance device fitted: 0 off, any other value on. While the train is in service it counts a cycle, then lights "
     "the lamp, then sounds the alarm, then applies the emergency brake (a vigilance trip).", {}, nullptr},
    {OPT_Vigl_bmp, VIGILANCE, 1, {V::Element}, ELEMENT,
     "The vigilance lamp: 1 from the end of the cycle until the driver acknowledges or the trip is released.",
     {}, nullptr},
    {OPT_ViglAlrm_wav, VIGILANCE, 1, {V::Sound}, SOUND,
     "The vigilance alarm: sounds continuously from \"ViglAlrmDela=\" after the lamp until acknowledged or, after a "
     "trip, until the brake is released.",
     {}, nullptr},
    {OPT_ViglAckn_key, VIGILANCE, 1, {V::Key}, KEY,
     "The vigilance acknowledge key: acknowledges the lamp or the alarm, which restarts the cycle, and cancels a "
     "vigilance trip, which releases the brake at a standstill (or at any speed with \"ViglTripCncl=\" 1).",
     {}, nullptr},
    {OPT_ViglAcknCycl, VIGILANCE, 0, {V::Time}, MS,
     "Length of the vigilance cycle, one value per power notch: the first for notch 0, the second for notch 1, and so "
     "on; the last value serves every higher notch. Read every frame, so a notch change applies to the time already "
     "counted.", {}, nullptr},
    {OPT_ViglAlrmDela, VIGILANCE, 1, {V::Time}, MS,
     "Time from the vigilance lamp to the alarm.", {}, nullptr},
    {OPT_ViglTripDela, VIGILANCE, 1, {V::Time}, MS,
     "Time from the vigilance alarm to the emergency brake.", {}, nullptr},
    {OPT_ViglAcknMode, VIGILANCE, 1, {V::Mode}, "",
     "What acknowledges the vigilance device (restarts its cycle) before a trip.",
     {{0, "any driver action: a power, brake or reverser movement, the horn or any key"},
      {1, "only the acknowledge key"}},
     "acts as 1"},
    {OPT_ViglSpeedMode, VIGILANCE, 1, {V::Number}, "km/h",
     "When the vigilance cycle counts. -2: while the output reverser is not in neutral, at any speed. Any other value "
     "v: while the speed, in either direction, is above v; so -1 counts always, 0 whenever the train moves. While it "
     "does not count, the cycle starts afresh.", {}, nullptr},
    {OPT_ViglTripCncl, VIGILANCE, 1, {V::Mode}, "",
     "Where a vigilance trip can be cancelled with the acknowledge key; the cancel releases the brake.",
     {{0, "only at a standstill"}, {1, "at any speed"}},
     "acts as 0"},
    {OPT_ViglTripRels, VIGILANCE, 1, {V::Mode}, "",
     "Whether the brake of a vigilance trip is released without a cancel.",
     {{0, "no: only a cancel releases it"}, {1, "yes, at the first frame at a standstill"}},
     "acts as 0"},

    {OPT_ElecGap_ThrtlEffect, SUPPLY, 1, {V::Mode}, "",
     "How gaps in the current supply (type 20 beacons, the gap length in metres as data) act on the power.",
     {{0, "gaps are ignored"},
      {1, "power is reduced in proportion to the share of pick-ups in a gap"},
      {2, "every pick-up in a gap cuts the power to 0"},
      {3, "power is cut only while every pick-up is in a gap"}},
     "acts as 1"},
    {OPT_ElecPickUpPositions, SUPPLY, 0, {V::Number}, "metres",
     "The current pick-ups, one value each: its distance behind the train's reported location. The number of values is "
     "the number of pick-ups; the default is one pick-up at the location itself.", {}, nullptr},
    {OPT_Volt_bmp, SUPPLY, 1, {V::Element}, ELEMENT,
     "The line-voltage lamp: 1 with supply, 0 in a gap as \"ElecGap/ThrtlEffect=\" decides.", {}, nullptr},
    {OPT_CarDrsOpen_ThrtlEffect, DOORS, 1, {V::Mode}, "",
     "The door interlock on the power: whether open doors cut it.",
     {{0, "no effect on power"}, {1, "open doors hold the power at notch 0"}},
     "acts as 0"},
    {OPT_CarDrsOpen_BrakeEffect, DOORS, 1, {V::Mode}, "",
     "The door interlock on the brake: whether open doors apply it.",
     {{0, "no brake"}, {1, "the full service brake"}, {2, "the emergency brake"}},
     "acts as 0"},
    {OPT_BrakeEmrg_ThrtlEffect, FRAME, 1, {V::Mode}, "",
     "The brake-to-power interlock.",
     {{0, "none"},
      {1, "any applied brake cuts the power, and it stays cut after the release until the driver's power handle is "
          "moved to off or away from off"}},
     "acts as 0"},
    {OPT_RvrsrAtSpd_BrakeEffect, FRAME, 1, {V::Mode}, "",
     "A brake held while the driver's reverser is in neutral (at any speed).",
     {{0, "none"}, {1, "the full service brake"}, {2, "the emergency brake"}},
     "acts as 2"},
    {OPT_RvrsrAtSpd_TransEffect, FRAME, 1, {V::Mode}, "",
     "What a reverser move does while the train is moving.",
     {{0, "nothing special"},
      {1, "a move to forward or backward is ignored (a move to neutral is always accepted)"},
      {2, "the output reverser is held in neutral until the next start of the run"}},
     "acts as 0"},
    {OPT_Rvrsr_bmp, FRAME, 1, {V::Element}, ELEMENT,
     "The driver's reverser handle as placed: 0 neutral, 1 forward, 2 backward.", {}, nullptr},
    {OPT_Direction_bmp, FRAME, 1, {V::Element}, ELEMENT,
     "The reverser the train actually uses (after the interlocks and the steam cut-off): 0 neutral, 1 forward, "
     "2 backward.", {}, nullptr},
    {OPT_EnginKill_bmp, SUPPLY, 1, {V::Element}, ELEMENT,
     "The engine-kill lamp: 1 killed, 0 normal.", {}, nullptr},
    {OPT_EnginKill_key, SUPPLY, 1, {V::Key}, KEY,
     "The engine-kill key: each press toggles a cut of the power to notch 0.", {}, nullptr},

    {OPT_Wipr_bmp, WINDSCREEN, 1, {V::Element}, ELEMENT,
     "The wiper blade: its position, 0 to 100. Without it the wiper does not move and raindrops are never cleared.",
     {}, nullptr},
    {OPT_WiprCycl, WINDSCREEN, 1, {V::Time}, MS,
     "Time for one stroke from one end to the other: the blade moves one position every hundredth of it.", {}, nullptr},
    {OPT_WiprOffPosition, WINDSCREEN, 1, {V::Number}, "0 to 100",
     "The park position, where the blade rests when off and where a change of mode takes effect; values outside 0 to "
     "100 are taken as the nearer end.", {}, nullptr},
    {OPT_WiprDela, WINDSCREEN, 1, {V::Time}, MS,
     "The pause at the park position in intermittent mode; 0: no intermittent mode, the keys switch between off and "
     "continuous.", {}, nullptr},
    {OPT_WiprOn_key, WINDSCREEN, 1, {V::Key}, KEY,
     "Steps the wiper up one mode (off, intermittent, continuous). The default 5 is also the default cut-off forward "
     "key.", {}, nullptr},
    {OPT_WiprOff_key, WINDSCREEN, 1, {V::Key}, KEY,
     "Steps the wiper down one mode. The default 6 is also the default cut-off backward key.", {}, nullptr},
    {OPT_Wipr_wav, WINDSCREEN, 2, {V::Sound, V::Any}, SOUND,
     "The wiper sound, played once each time the blade sets off from the park position. Any second value also plays "
     "it at each reversal at an end stop.", {}, nullptr},
    {OPT_RainDrop1_bmp, WINDSCREEN, 1, {V::Element}, ELEMENT,
     "The first raindrop element; drop d is element \"RainDrop1.bmp=\" + d, each 1 while the drop shows. Drops past "
     "element 255 are not fitted.", {}, nullptr},
    {OPT_RainDropCount, WINDSCREEN, 1, {V::Number}, "elements",
     "The number of raindrop elements; 0 shows no raindrops. Rain intensity 0 to 100 comes from type 21 beacons.",
     {}, nullptr},
    {OPT_RainDrop_wav, WINDSCREEN, 2, {V::Sound, V::Number}, SOUND,
     "The raindrop sound, played once at every new drop. Optional second value v: one of the v consecutive sounds from "
     "the first value on is chosen at random each time.", {}, nullptr},

    {OPT_DistancUnit, ODOMETER, 1, {V::Mode}, "",
     "The odometer, which shows the route location (not the distance run).",
     {{-1, "no odometer"}, {0, "kilometres"}, {1, "miles"}},
     "counts kilometres, as 0"},
    {OPT_DistancX100_bmp, ODOMETER, 1, {V::Element}, ELEMENT,
     "Odometer: the whole number of hundreds of the unit.", {}, nullptr},
    {OPT_DistancX10_bmp, ODOMETER, 1, {V::Element}, ELEMENT,
     "Odometer: the whole number of tens of the unit.", {}, nullptr},
    {OPT_DistancX1_bmp, ODOMETER, 1, {V::Element}, ELEMENT,
     "Odometer: the whole number of units (km or miles).", {}, nullptr},
    {OPT_DistancX1_10_bmp, ODOMETER, 1, {V::Element}, ELEMENT,
     "Odometer: the whole number of tenths of the unit.", {}, nullptr},
    {OPT_DistancX1_100_bmp, ODOMETER, 1, {V::Element}, ELEMENT,
     "Odometer: the whole number of hundredths of the unit.", {}, nullptr},

    {OPT_EnginTyp, TRACTION, 1, {V::Mode}, "",
     "The traction model, which decides how the power handle turns into power.",
     {{0, "neither: only the ammeter and temperature mode 1 work"}, {1, "a steam locomotive"},
      {2, "a diesel unit with a mechanical gearbox"}},
     "acts as 0"},
    {OPT_CutOffInjctr_ShftAuto_key, TRACTION, 1, {V::Key}, KEY,
     "Switches the automatic mode on and off: automatic gear changes on a diesel, automatic cut-off and injector on a "
     "steam locomotive.", {}, nullptr},
    {OPT_CutOffInjctr_ShftAuto_bmp, TRACTION, 1, {V::Element}, ELEMENT,
     "The automatic-mode lamp: 1 on, 0 off.", {}, nullptr},
    {OPT_Amps_bmp, TRACTION, 1, {V::Element}, ELEMENT,
     "The ammeter needle: the \"Amps=\" entry of the output power notch while the reverser is set and the brake off, "
     "0 otherwise.", {}, nullptr},
    {OPT_Amps, TRACTION, 0, {V::Number}, "ammeter units",
     "The ammeter reading at output power notch 0, 1, 2 and so on; the last value serves every higher notch.",
     {}, nullptr},
    {OPT_TankUsagRate, DIESEL, 0, {V::Number}, "tank units per second",
     "Fuel used each second at the running notch 0, 1, 2 and so on. A first value of 0 or less uses no fuel. An empty "
     "tank cuts the power until refuelled at a filling point.", {}, nullptr},
    {OPT_TankCapacity, TRACTION, 1, {V::Number}, "tank units",
     "The highest tank level: diesel fuel, or the feed water of a steam locomotive.", {}, nullptr},
    {OPT_TankLevlStrt, TRACTION, 1, {V::Number}, "tank units",
     "The tank level at each start of the run.", {}, nullptr},
    {OPT_TankFillRate, TRACTION, 1, {V::Number}, "tank units",
     "Level added each second while the train stands at a filling point (type 22 beacons: data 1 where the point "
     "begins, any other value where it ends).", {}, nullptr},
    {OPT_TankLevl_bmp, TRACTION, 1, {V::Element}, ELEMENT,
     "The tank gauge: the fuel of a diesel or the feed water of a steam locomotive, in tank units.", {}, nullptr},
    {OPT_ShftRatios, DIESEL, 0, {V::Number}, "revolutions per km/h",
     "One ratio per gear: engine revolutions (0 to 1000) per km/h in that gear. The number of values is the number of "
     "gears; a first value of 0 or less means no gearbox.", {}, nullptr},
    {OPT_ShftLoRPMs, DIESEL, 0, {V::Number}, "revolutions",
     "Per gear: revolutions below which the gear gives less than full power; 0: no low band.", {}, nullptr},
    {OPT_ShftHiRPMs, DIESEL, 0, {V::Number}, "revolutions",
     "Per gear: width of the band just below 1000 revolutions in which the gear gives less than full power; 0: no high "
     "band.", {}, nullptr},
    {OPT_Shft_bmp, DIESEL, 1, {V::Element}, ELEMENT,
     "The gear indicator: the engaged gear, 0 neutral.", {}, nullptr},
    {OPT_ShftUp_key, DIESEL, 1, {V::Key}, KEY,
     "Shifts up one gear; only with the power handle off.", {}, nullptr},
    {OPT_ShftDn_key, DIESEL, 1, {V::Key}, KEY,
     "Shifts down one gear (gear 1 to neutral); only with the power handle off.", {}, nullptr},
    {OPT_Shft_wav, DIESEL, 1, {V::Sound}, SOUND,
     "Played once at every gear change.", {}, nullptr},
    {OPT_Tach_bmp, DIESEL, 1, {V::Element}, ELEMENT,
     "The rev counter, 0 to 1000; 0 with an empty tank.", {}, nullptr},
    {OPT_TempRiseMode, TRACTION, 1, {V::Mode}, "",
     "What drives the engine temperature, updated once a second.",
     {{0, "no temperature changes"},
      {1, "the running notch chooses the \"TempRiseRate=\" entry"},
      {2, "the engine load (revolutions and power handle, 0 to 10) chooses it; a diesel with a gearbox only"}},
     "acts as 0"},
    {OPT_TempRiseRate, TRACTION, 0, {V::Number}, "temperature units",
     "Change of the engine temperature at each update, by entry (the running notch in mode 1, the load 0 to 10 in "
     "mode 2); negative values cool. The temperature never falls below 0.", {}, nullptr},
    {OPT_TempHiAlrm, TRACTION, 1, {V::Number}, "temperature units",
     "Temperature at or above which the high-temperature lamp lights and its alarm sounds.", {}, nullptr},
    {OPT_TempHiTrip, TRACTION, 1, {V::Number}, "temperature units",
     "Temperature at or above which the power is cut, with \"TempHiTripEffect=\" 1; the cut holds until the next start "
     "of the run.", {}, nullptr},
    {OPT_TempHiTripEffect, TRACTION, 1, {V::Mode}, "",
     "Whether the trip temperature cuts the power.",
     {{0, "no trip"}, {1, "the power is cut to notch 0 from the trip temperature until the next start"}},
     "acts as 0"},
    {OPT_Temp_bmp, TRACTION, 1, {V::Element}, ELEMENT,
     "The engine temperature gauge: 0 at each start, never below 0, in the units of \"TempRiseRate=\".", {}, nullptr},
    {OPT_TempHiAlrm_bmp, TRACTION, 1, {V::Element}, ELEMENT,
     "The high-temperature lamp: 1 lit, 0 dark.", {}, nullptr},
    {OPT_TempHiAlrm_wav, TRACTION, 1, {V::Sound}, SOUND,
     "The high-temperature alarm, sounded continuously while the temperature is at or above \"TempHiAlrm=\".",
     {}, nullptr},

    {OPT_CutOffFrwdMax, STEAM, 1, {V::Number}, "cut-off units",
     "The largest forward cut-off; the keys stop there.", {}, nullptr},
    {OPT_CutOffBkwdMin, STEAM, 1, {V::Number}, "cut-off units",
     "The largest backward cut-off, as a negative number; the keys stop there.", {}, nullptr},
    {OPT_CutOffAccuracy, STEAM, 1, {V::Number}, "cut-off units",
     "A cut-off within plus or minus this value is mid-gear: no direction and no power.", {}, nullptr},
    {OPT_CutOffChangSpeedMin, STEAM, 1, {V::Number}, "km/h",
     "Speed above which the ideal cut-off falls with speed.", {}, nullptr},
    {OPT_CutOffChang_SpeedRise, STEAM, 1, {V::Number}, "tenths of a cut-off unit per km/h",
     "How fast the ideal cut-off falls above \"CutOffChangSpeedMin=\".", {}, nullptr},
    {OPT_CutOffToleranc, STEAM, 1, {V::Number}, "cut-off units",
     "Departure of the cut-off from the ideal that costs one power notch; 0: the cut-off never gives a direction or "
     "power.", {}, nullptr},
    {OPT_CutOffFrwd_key, STEAM, 1, {V::Key}, KEY,
     "Moves the cut-off one unit forward. The default 5 is also the default wiper-on key.", {}, nullptr},
    {OPT_CutOffBkwd_key, STEAM, 1, {V::Key}, KEY,
     "Moves the cut-off one unit backward. The default 6 is also the default wiper-off key.", {}, nullptr},
    {OPT_CutOffDela, STEAM, 1, {V::Time}, MS,
     "Least time between two accepted cut-off steps; any key press that finds the time passed restarts it.",
     {}, nullptr},
    {OPT_CutOff_bmp, STEAM, 1, {V::Element}, ELEMENT,
     "The cut-off indicator (negative when backward).", {}, nullptr},
    {OPT_BoilrPresReg, STEAM, 1, {V::Number}, "pressure units per second",
     "Boiler pressure used each second with the regulator full open, full forward cut-off and the train standing; "
     "more cut-off and speed use more.", {}, nullptr},
    {OPT_BoilrPresMax, STEAM, 1, {V::Number}, "pressure units",
     "Boiler pressure at the start and the top of the working range; the safety valve closes below it.", {}, nullptr},
    {OPT_BoilrPresMin, STEAM, 1, {V::Number}, "pressure units",
     "Boiler pressure at or below which no power is available.", {}, nullptr},
    {OPT_BoilrPresSaf, STEAM, 1, {V::Number}, "pressure units",
     "Pressure above which the safety valve blows off.", {}, nullptr},
    {OPT_BoilrPres_bmp, STEAM, 1, {V::Element}, ELEMENT,
     "The boiler pressure gauge, from \"BoilrPresMax=\" at the start; never below 0.", {}, nullptr},
    {OPT_BoilrLevlMax, STEAM, 1, {V::Number}, "water units",
     "A full boiler, and the water level at the start; the injector feeds only below it.", {}, nullptr},
    {OPT_BoilrFlow_Min, STEAM, 1, {V::Number}, "steps per minute",
     "Evaporation steps per minute, each turning one unit of water into one unit of pressure; 0 or less makes no "
     "steam.", {}, nullptr},
    {OPT_BoilrLevl_bmp, STEAM, 1, {V::Element}, ELEMENT,
     "The boiler water gauge, from \"BoilrLevlMax=\" at the start.", {}, nullptr},
    {OPT_BoilrLevlInjctrFlow_Sec, STEAM, 1, {V::Number}, "water units per second",
     "Water the injector moves from the tank into the boiler each second, at the cost of a quarter as much pressure.",
     {}, nullptr},
    {OPT_BoilrLevlInjctr_bmp, STEAM, 1, {V::Element}, ELEMENT,
     "The injector lamp: 1 working, 0 off.", {}, nullptr},
    {OPT_BoilrLevlInjctr_key, STEAM, 1, {V::Key}, KEY,
     "Switches the injector on and off.", {}, nullptr},
    {OPT_CarDrsOpenLeftRght_bmp, DOORS, 2, {V::Element, V::Element}, ELEMENT,
     "The door lamps: the first value is the left lamp, the optional second value the right lamp; each reads 1 while "
     "the doors are open on that side (the side comes from type 23 beacons). With the first value -1 no door lamp is "
     "written at all.", {}, nullptr},
    {OPT_Klaxon_bmp, HORN, 3, {V::Element, V::Time, V::Time}, ELEMENT,
     "The horn lamp, lit whenever the horn sounds. The second value is how long it stays lit, in milliseconds, for "
     "horn 0, the third for horn 1; without a second value the lamp never lights, without a third horn 1 does not "
     "light it.", {}, nullptr},
};

/* Words of the British cab that the descriptions do not use. */
const std::vector<KeySynonym> SYNONYMS = {
    {"dsd", "vigilance"},                      /* the driver's safety device */
    {"driver's safety device", "vigilance"},
    {"deadman", "vigilance"},
    {"dead man", "vigilance"},
    {"oss", "overspeed sensor"},               /* TPWS overspeed sensor system */
    {"tss", "train stop"},                     /* TPWS train stop system */
    {"shoe", "pick-up"},                       /* a third-rail collector shoe */
    {"reset", "acknowledge"},                  /* the AWS reset button */
    {"windscreen", "wiper"},
    {"windshield", "wiper"},
    {"tacho", "rev counter"},                  /* the tachometer */
    {"klaxon", "horn"},
};

// Pieces of key names with the words they stand for, in the letter case the keys use; the endings
// .bmp, .wav and .key count as pieces too. Some give several words, so that Tach yields both
// tachometer and the "rev counter" of its description. The order is not by length: Shft comes well
// before ShftAuto, which begins with it, so a lookup that wants the longer piece cannot stop at
// the first one that fits. Klaxon also has a line in SYNONYMS, and the two should keep giving the
// same word.
const std::vector<KeyAbbreviation> ABBREVIATIONS = {
    {"Ackn", "acknowledge"}, {"Alrm", "alarm"},        {"Amps", "ammeter"},        {"Bkwd", "backward"},
    {"Boilr", "boiler"},     {"Chang", "change"},      {"Cncl", "cancel"},         {"Ctrl", "control"},
    {"Cycl", "cycle"},       {"Dela", "delay"},        {"Distanc", "odometer distance"}, {"Dn", "down"},
    {"Drs", "doors"},        {"Elec", "electric supply"}, {"Emrg", "emergency"},   {"Engin", "engine"},
    {"Frwd", "forward"},     {"Hi", "high"},           {"Injctr", "injector"},     {"Klaxon", "horn"},
    {"Levl", "level"},       {"Lo", "low"},            {"OvrRid", "override"},     {"Pres", "pressure"},
    {"Reg", "regulator"},    {"Rels", "release"},      {"Rght", "right"},          {"RPMs", "revolutions"},
    {"Rvrsr", "reverser"},   {"Shft", "gear shift"},   {"Spd", "speed"},           {"Strt", "start"},
    {"Tach", "tachometer rev counter"}, {"Temp", "temperature"}, {"Thrtl", "power throttle"},
    {"Toleranc", "tolerance"}, {"Trans", "transmission"}, {"Typ", "type"},         {"Usag", "usage"},
    {"Vigl", "vigilance"},   {"Volt", "voltage"},      {"Wipr", "wiper"},          {"ShftAuto", "automatic"},
    {".bmp", "panel element"}, {".wav", "sound"},      {".key", "key"},
};

/* The few words for what each element and sound is: one per value that places one. */
struct Placed {
    // What PlacedName() searches by. It stops at the first row with the key, so a key gets one row
    // with both its names in it; a second row for the same key would never be reached. The order
    // of the rows does not matter.
    OptionKey   key;
    // A row that gives one name leaves the second pointer null, because the language zeroes the
    // members an initializer leaves out. Nothing placed can therefore show as "" or as null, and a
    // reader must test for null before making a string of it. The length 2 is repeated as the
    // bound in PlacedName(); a key that places a third thing needs both changed.
    const char* names[2];  /* of the first and the second value; "" for one that places none */
};
// Goes hand in hand with REFERENCE: a key there with a value of kind Element or Sound needs a row
// here, or PlacedName() has no words for it. AWSAckn_key shows why names go by value and not by
// key: its first value is a key number and places nothing, so its name is "", while the second
// places the acknowledge lamp. A time or a count, such as the second value of TPWSLUTSTrip_bmp,
// gets no name.
const Placed PLACED[] = {
    {OPT_AWSAlrm_bmp, {"AWS indicator"}},
    {OPT_AWSAlrm_wav, {"AWS horn"}},
    {OPT_AWSClear_wav, {"AWS bell"}},
    {OPT_AWSAckn_key, {"", "AWS acknowledge lamp"}},
    {OPT_TPWSLUTSTrip_bmp, {"TPWS brake demand lamp"}},
    {OPT_TPWSLUTSOvrRid_bmp, {"TPWS override lamp"}},
    {OPT_TPWSLUTSAlrm_bmp, {"TPWS test lamp"}},
    {OPT_TPWSLUTSAlrm_wav, {"TPWS alarm"}},
    {OPT_SpeedCtrlAlrm_bmp, {"overspeed lamp"}},
    {OPT_SpeedCtrlAlrm_wav, {"overspeed alarm"}},
    {OPT_Vigl_bmp, {"vigilance lamp"}},
    {OPT_ViglAlrm_wav, {"vigilance alarm"}},
    {OPT_Volt_bmp, {"line-voltage lamp"}},
    {OPT_Rvrsr_bmp, {"reverser handle"}},
    {OPT_Direction_bmp, {"reverser in use"}},
    {OPT_EnginKill_bmp, {"engine-kill lamp"}},
    {OPT_Wipr_bmp, {"wiper blade"}},
    {OPT_Wipr_wav, {"wiper sound"}},
    {OPT_RainDrop1_bmp, {"raindrops"}},
    {OPT_RainDrop_wav, {"raindrop sound"}},
    {OPT_DistancX100_bmp, {"odometer hundreds"}},
    {OPT_DistancX10_bmp, {"odometer tens"}},
    {OPT_DistancX1_bmp, {"odometer units"}},
    {OPT_DistancX1_10_bmp, {"odometer tenths"}},
    {OPT_DistancX1_100_bmp, {"odometer hundredths"}},
    {OPT_CutOffInjctr_ShftAuto_bmp, {"automatic-mode lamp"}},
    {OPT_Amps_bmp, {"ammeter"}},
    {OPT_TankLevl_bmp, {"tank gauge"}},
    {OPT_Shft_bmp, {"gear indicator"}},
    {OPT_Shft_wav, {"gear change sound"}},
    {OPT_Tach_bmp, {"rev counter"}},
    {OPT_Temp_bmp, {"engine temperature gauge"}},
    {OPT_TempHiAlrm_bmp, {"high-temperature lamp"}},
    {OPT_TempHiAlrm_wav, {"high-temperature alarm"}},
    {OPT_CutOff_bmp, {"cut-off indicator"}},
    {OPT_BoilrPres_bmp, {"boiler pressure gauge"}},
    {OPT_BoilrLevl_bmp, {"boiler water gauge"}},
    {OPT_BoilrLevlInjctr_bmp, {"injector lamp"}},
    {OPT_CarDrsOpenLeftRght_bmp, {"left door lamp", "right door lamp"}},
    {OPT_Klaxon_bmp, {"horn lamp"}},
};

/* Each range is wide: a time inside it may be unusual but is a time of that
   equipment; the check is for a unit slip, a factor of a thousand. */
const std::vector<PlausibleTime> PLAUSIBLE_TIMES = {
    {OPT_AWSAcknDela, 0, 1000, 10000, false,
     "a driver acknowledges an AWS warning horn within a few seconds: British AWS allows about 2.7 s, the default 3 s"},
    {OPT_TPWSLUTSTrip_bmp, 1, 100, 2000, false,
     "a flashing cab lamp is lit and dark for a tenth of a second to two seconds each"},
    {OPT_TPWSLUTSOvrRid_bmp, 1, 100, 2000, false,
     "a flashing cab lamp is lit and dark for a tenth of a second to two seconds each"},
    {OPT_TPWSLUTSRelsDela, 0, 10, 600, true,
     "after a TPWS brake demand the train stands for about a minute (the default 60 s) before the brake can be "
     "released"},
    {OPT_TPWSLUTSOvrRidDela, 0, 5, 300, true,
     "a train-stop override lasts long enough to pass the one signal it was set for, some seconds to a minute (the "
     "default 60 s)"},
    {OPT_ViglAcknCycl, -1, 10000, 300000, false,
     "a vigilance device asks the driver for an acknowledgement about once a minute (the default 60 s)"},
    {OPT_ViglAlrmDela, 0, 1000, 20000, false,
     "the vigilance lamp shows for a few seconds (the default 3 s) before the alarm sounds"},
    {OPT_ViglTripDela, 0, 1000, 20000, false,
     "the vigilance alarm sounds for a few seconds (the default 3 s) before the brake is applied"},
    {OPT_WiprCycl, 0, 300, 5000, false,
     "a windscreen wiper makes one stroke in about a second (the default 1 s)"},
    {OPT_WiprDela, 0, 1000, 30000, false,
     "an intermittent wiper pauses a few seconds to half a minute between wipes"},
    {OPT_CutOffDela, 0, 0, 1000, false,
     "the reversing screw takes a step in some tens of milliseconds (the default 40 ms); 0 accepts every press"},
    {OPT_Klaxon_bmp, 1, 100, 5000, false,
     "a horn blast lasts from a fraction of a second to a few seconds"},
    {OPT_Klaxon_bmp, 2, 100, 5000, false,
     "a horn blast lasts from a fraction of a second to a few seconds"},
};

// The order in which the headings are handed out, which is not that of the entries: REFERENCE
// opens with AWS, while the first entry under FRAME comes only after the door interlocks. A
// heading used by an entry but left out here would be lost to a caller that walks KeyGroups() to
// list the keys.
const std::vector<const char*> GROUPS = {FRAME,  AWS,      TPWS, VIGILANCE, OVERSPEED, SUPPLY, WINDSCREEN,
                                         DOORS, HORN, ODOMETER, TRACTION, DIESEL, STEAM};

} // namespace

// Hands out the table itself, not a copy, so references and pointers into it stay good for as long
// as the program runs, and the caller must not free or change anything. The vector is filled while
// the program's static objects are set up; a static initializer in another source file may run
// earlier and must not call this or the other functions here that read such tables.
const std::vector<KeyReference>& KeyReferences()
{
    // An entry's position in this vector is its key's index, so a caller that sorts or filters
    // should work on a copy or on pointers and take the key from the entry, not from the new
    // position.
    return REFERENCE;
}

// The entry of one key, found by position with no search. The key must be a valid index, from 0 to
// one less than the number of entries. There is no value for "not found", so a caller holding a
// number that may be no key at all, such as the result of a failed lookup, has to rule that out
// first.
const KeyReference& ReferenceOf(int key)
{
    // The cast turns the int into the vector's unsigned index type. It does not check the range:
    // -1 becomes the largest size_t, and operator[] does not test its argument either. The entry's
    // own key field is not compared with the argument, so a table out of step with the key numbers
    // would give another key's words without any sign of it.
    return REFERENCE[static_cast<size_t>(key)];
}

// Pairs of a word a user may type and the word the descriptions use for it. The first words are
// all in small letters, so text with capitals has to be lowered before it is compared with them.
// Several may lead to the same word, as "dsd" and "deadman" both do to "vigilance"; going the
// other way gives more than one answer.
const std::vector<KeySynonym>& KeySynonyms()
{
    return SYNONYMS;
}

// Unlike the synonyms, these are parts of key names and not whole words a user would type, and
// they keep their capitals. A key is usually made of several: ViglAlrmDela takes in Vigl, Alrm and
// Dela, which give vigilance, alarm and delay.
const std::vector<KeyAbbreviation>& KeyAbbreviations()
{
    return ABBREVIATIONS;
}

// Headings in the order of GROUPS. Each is a pointer to a string literal, valid for the whole run
// and not to be freed. To compare one with text from elsewhere, compare the characters: equal
// wording does not make equal pointers.
const std::vector<const char*>& KeyGroups()
{
    return GROUPS;
}

// The whole table, for a caller that goes through all the ranges. A key can have more than one
// row, as Klaxon_bmp has for its second and third values, so the number of rows is not the number
// of keys. To look up a single value use PlausibleTimeOf(), which knows what a value index of -1
// means.
const std::vector<PlausibleTime>& PlausibleTimes()
{
    return PLAUSIBLE_TIMES;
}

// The plausible range for one value of a key, with value counted from 0. For Klaxon_bmp, 1 and 2
// find the lamp times of horn 0 and horn 1, while 0, the panel element, finds nothing. The result
// points into PLAUSIBLE_TIMES, so it needs no freeing and stays valid. The range is in the unit of
// the key itself: 10 to 600 for TPWSLUTSRelsDela are seconds, 1000 to 10000 for AWSAcknDela are
// milliseconds.
const PlausibleTime* PlausibleTimeOf(int key, int value)
{
    // A row whose value is -1 serves each value of its key. ViglAcknCycl needs this because it is
    // a list with one time per power notch: asking for its value 0 or its value 7 finds the same
    // row. The first fitting row wins, so if a key ever has both a -1 row and a row for one
    // particular value, the particular one must come first or it is never found.
    for (const PlausibleTime& t : PLAUSIBLE_TIMES)
        if (t.key == key && (t.value == value || t.value == -1))
            return &t;
    // Means only that no range is recorded for this value, because it is not a time or has no row.
    // It says nothing about whether the number is sensible, and the caller must test for it before
    // reading the range.
    return nullptr;
}

// Words for how much of a line the key takes in, made from the entry's read count, to be set into
// a longer message. They have no capital and no full stop. ViglAcknCycl gives "a list",
// AWSAckn_key "the first two values".
std::string ValuesReadText(const KeyReference& ref)
{
    // The default stands for 3, the largest count in REFERENCE, held by Klaxon_bmp alone; it also
    // lets the function return on every path. A key that reads four values would be described as
    // reading three until it gets a case of its own.
    switch (ref.read) {
    case 0: return "a list";
    case 1: return "the first value";
    case 2: return "the first two values";
    default: return "the first three values";
    }
}

// The kind of the value at index, counted from 0, in a key's list of values. The entry's read
// count decides how many of its kinds are used, so the two must agree: a count higher than the
// number of kinds written in the entry would bring back a kind nobody chose.
ValueKind KindOf(const KeyReference& ref, int index)
{
    // A list key writes down one kind, which holds for all its values however many there are:
    // value 5 of ElecPickUpPositions is a Number just like value 0. A negative index gets the
    // first kind too, which also keeps it from reaching the array below.
    if (ref.read == 0 || index < 0)
        return ref.kinds[0];
    // Values past the ones the key reads come back as Any. For AWSAckn_key, index 0 is Key, 1 is
    // Element and 2 is Any. Wipr_wav gives Any already at index 1, there because its entry says
    // so: that second value is read, but any number will do.
    return index < ref.read ? ref.kinds[index] : ValueKind::Any;
}

// The option of a mode key that has exactly this value. Only listed values are found, with no
// rounding to the nearest and no use of the fallback text: AWSTripCnclMode with 5 gives nullptr
// although the key then acts as 2. The result points into the options of ref, so it must not
// outlive ref; with an entry from ReferenceOf() it lasts as long as the program.
const ModeOption* OptionOf(const KeyReference& ref, int32_t value)
{
    // Compares the value field and not the position, because options need not start at 0:
    // DistancUnit begins with -1 for no odometer, so its option 0, kilometres, is the second in
    // the list.
    for (const ModeOption& option : ref.options)
        if (option.value == value)
            return &option;
    // Reached for an unlisted value of a mode and also for a key that has no options at all. A
    // caller that wants to report a wrong mode value must first make sure the key is a mode, or
    // plain numbers would be reported too. For a mode, the last field of the entry says what the
    // unlisted value does.
    return nullptr;
}

// A short name for the element or sound that one value of a key places, with value counted from 0;
// "" when it places none. CarDrsOpenLeftRght_bmp gives "left door lamp" for 0, "right door lamp"
// for 1 and "" for 2. The result is a new string that the caller owns.
std::string PlacedName(int key, int value)
{
    // These two keys stand for a run of elements or sounds, not one: drop d is the first element
    // plus d, and the sound is picked from several in a row. The same name fits each of them, so
    // any value number is turned into 0 before the lookup. Without this a value of 3 would fail
    // the bound below and come back without a name.
    if (key == OPT_RainDrop1_bmp || key == OPT_RainDrop_wav)
        value = 0;
    // The order of the tests matters: the range of value is checked before it is used as an index,
    // and the null test comes before the pointer becomes a std::string, which must not be built
    // from null. AWSAlrm_bmp with value 1 stops at the null test and gives "". Once the key is
    // found the function returns, name or no name, and looks at no further rows.
    for (const Placed& p : PLACED)
        if (p.key == key)
            return value >= 0 && value < 2 && p.names[value] != nullptr ? p.names[value] : "";
    // The key has no row, as with plain numbers, modes and most key numbers. The caller gets the
    // same "" as for a value that places nothing and cannot tell the two apart.
    return "";
}

} // namespace footplate
