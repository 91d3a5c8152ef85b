/*
** footplate check: for every fixture, the exact findings, and the values the
** checker reports against what the built plug-in does with the same file.
*/
#include "common/files.h"
#include "common/text.h"
#include "check/check.h"
#include "commands.h"
#include "plugin_host.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace footplate {
namespace {

// Runs the configuration checker over fixture files and compares its output line by line with a
// table of expected findings. The same table then drives a comparison with the plug-in: each
// fixture is loaded into a host, an event is sent, and the elements and sounds written are matched
// against those predicted from the checker's values. The remaining tests cover exit status, the
// finding catalogue, read errors, ignored codes, JSON and table output, summarised repeats, unit
// slips and the train's own ats.cfg. Texts needed by a single test are written to temporary files
// that are removed again, while the fixtures are only read.
const std::filesystem::path FIXTURES = FOOTPLATE_CHECK_FIXTURES;

// Reads a file for the plug-in host. The check is EXPECT, because a function that returns a value
// cannot use ASSERT, so after a failed read the caller carries on with whatever bytes holds and
// the failure message gives the file and the reason.
std::string Bytes(const std::filesystem::path& file)
{
    std::string bytes, reason;
    EXPECT_TRUE(ReadInputFile(file, bytes, reason)) << file << ": " << reason;
    return bytes;
}

/* One diagnostic as the table writes it: "LINE: severity: message [code]". */
std::vector<std::string> Lines(const CheckResult& result)
{
    // The order of the diagnostics is kept, so comparing two such lists also checks which finding
    // comes first. A note has an empty code and so ends without brackets; this is how the table
    // tells "1: note: set first here" from a coded finding.
    std::vector<std::string> out;
    for (const Diagnostic& d : result.diagnostics)
        out.push_back(std::to_string(d.line) + ": " + d.severity + ": " + d.message +
                      (d.code.empty() ? "" : " [" + d.code + "]"));
    return out;
}

// One fixture and its complete output. An empty expected list is a claim too: the checker must
// find nothing in that file.
struct Case {
    // File name inside FIXTURES, also compared with the names found in that folder.
    const char*              fixture;
    std::vector<std::string> expected;
};

const Case CASES[] = {
    {"clean.cfg", {}},   // the host's library line, comments, every configured system on
    {"empty_line.cfg",
     {"3: error: the reading stops at this empty line; 2 key lines below it are never read [FP101]",
      "3: note: remove the empty line, or end the lines with a carriage return too",
      "4: note: never read, so it does not set \"Rvrsr.bmp=\"",
      "6: note: never read, so it does not set \"Direction.bmp=\""}},
    {"long_line_stop.cfg",
     {"1: error: this line is exactly 1022 characters long, so its line feed reads as an empty line and the reading "
      "stops; 1 key line below it is never read [FP102]",
      "1: note: shorten the line",
      "2: note: never read, so it does not set \"Rvrsr.bmp=\""}},
    {"long_line_split.cfg",
     {"1: warning: this line is longer than 1022 characters and is read as 2 lines [FP103]",
      "1: note: the piece from column 1023, \"Rvrsr.bmp=6\", sets \"Rvrsr.bmp=\""}},
    {"bom.cfg",
     {"1: error: the file begins with a byte-order mark, so its first line matches no key [FP104]",
      "1: note: the plug-in ignores this line, so it does not set \"Direction.bmp=\"; save the file without a "
      "byte-order mark"}},
    {"utf16.cfg",   // as Windows Notepad saves "Unicode": one finding for the file, none for its lines
     {"0: error: the file is saved as UTF-16, so the plug-in reads none of its keys as written [FP105]",
      "0: note: the plug-in sets only \"SafetySystem=\" to 0, and every other key keeps its default; save the file "
      "as ASCII or as UTF-8 without a byte-order mark"}},
    {"utf16_unmarked.cfg",   // no byte-order mark: its first character alone is a beginning of a key
     {"0: error: 32 of the file's 64 bytes are NUL, as in a file saved as UTF-16, so the plug-in reads none of its "
      "keys as written [FP105]",
      "0: note: the plug-in sets only \"SafetySystem=\" to 0 and \"AWSAlrm.bmp=\" to 0, and every other key keeps "
      "its default; save the file as ASCII or as UTF-8 without a byte-order mark"}},
    {"unknown.cfg",
     {"1: warning: \"[Cab]\" matches no key [FP110]",
      "1: note: the plug-in ignores this line; begin a comment with \";\""}},
    {"case.cfg",
     {"1: error: \"direction.bmp=\" matches no key: keys are case-sensitive; did you mean \"Direction.bmp=\"? [FP111]",
      "1: note: the plug-in ignores this line, so it does not set \"Direction.bmp=\""}},
    {"leading_space.cfg",
     {"1: error: a space before \"Direction.bmp=\" makes the line match no key [FP112]",
      "1: note: the plug-in ignores this line, so it does not set \"Direction.bmp=\"; remove the space before the "
      "key"}},
    {"missing_equals.cfg",
     {"1: error: \"=\" missing after \"Direction.bmp\": the line matches no key [FP113]",
      "1: note: the plug-in ignores this line, so it does not set \"Direction.bmp=\"; write \"Direction.bmp=\" "
      "followed by the value"}},
    {"typo.cfg",
     {"1: error: \"Directon.bmp=\" matches no key; did you mean \"Direction.bmp=\"? [FP114]",
      "1: note: the plug-in ignores this line, so it does not set \"Direction.bmp=\""}},
    {"natural_name.cfg",   // a key's text without its commas; another key of the kind written, by stem or system
     {"1: error: \"Klaxon.bmp=\" matches no key; did you mean \"Klaxon.bmp,0ms,1ms=\"? [FP116]",
      "1: note: the plug-in ignores this line, so it does not set \"Klaxon.bmp,0ms,1ms=\"",
      "2: error: \"CarDrsOpenLeft.bmp=\" matches no key; did you mean \"CarDrsOpenLeft,Rght.bmp=\"? [FP116]",
      "2: note: the plug-in ignores this line, so it does not set \"CarDrsOpenLeft,Rght.bmp=\"",
      "3: error: \"CarDrsOpenRght.bmp=\" matches no key; did you mean the second value of "
      "\"CarDrsOpenLeft,Rght.bmp=\"? [FP116]",
      "3: note: the plug-in ignores this line, so it does not set \"CarDrsOpenLeft,Rght.bmp=\"; write this value as "
      "the second value of that key",
      "4: error: \"AWSAlrm.key=\" matches no key; did you mean \"AWSAckn.key=\"? [FP116]",
      "4: note: the plug-in ignores this line, so it does not set \"AWSAckn.key=\"",
      "5: error: \"Wipr.key=\" matches no key; did you mean \"WiprOn.key=\" or \"WiprOff.key=\"? [FP116]",
      "5: note: the plug-in ignores this line, so it sets neither"}},
    {"key_shaped.cfg",   // by its kind, with no name before it, by a key's first word; a line of no key's shape
     {"1: error: \"Horn.bmp=\" is written like a key but matches none [FP117]",
      "1: note: the plug-in ignores this line, so what it was meant to fit is not fitted; find the key with "
      "\"footplate keys\", or begin a comment with \";\"",
      "2: error: \".wav=\" is written like a key but matches none [FP117]",
      "2: note: the plug-in ignores this line, so what it was meant to fit is not fitted; find the key with "
      "\"footplate keys\", or begin a comment with \";\"",
      "3: error: \"TPWSDelay=\" is written like a key but matches none [FP117]",
      "3: note: the plug-in ignores this line, so what it was meant to fit is not fitted; find the key with "
      "\"footplate keys\", or begin a comment with \";\"",
      "4: warning: \"Author=me\" matches no key [FP110]",
      "4: note: the plug-in ignores this line; begin a comment with \";\""}},
    {"cr_fragment.cfg",   // blank lines of one carriage return do not end the reading
     {"3: warning: \"Direction\\r\" matches no key: the carriage return at its end is compared too [FP115]",
      "3: note: the plug-in ignores this line; without the carriage return it would set \"Direction.bmp=\" to 0; "
      "write the key in full, with its value"}},
    {"prefix.cfg",
     {"3: error: \"AWS\" is only the beginning of \"AWSAlrm.bmp=\" [FP120]",
      "3: note: the plug-in sets \"AWSAlrm.bmp=\" to 0, in place of the values of line 2; write the key in full with "
      "its value"}},
    {"nul_byte.cfg",
     {"1: warning: a NUL byte at column 16 ends this line [FP121]",
      "1: note: the plug-in ignores the rest of the line"}},
    {"space_before_digits.cfg",
     {"1: error: the value of \"Direction.bmp=\" ends before its digits: \" 5\" is not read [FP130]",
      "1: note: the plug-in sets \"Direction.bmp=\" to 0; write the digits straight after \"=\""}},
    {"stray.cfg",
     {"1: warning: the values of \"Direction.bmp=\" end at \".\": the rest of the line, \".5\", is ignored [FP131]",
      "1: note: the plug-in reads \"Direction.bmp=\" as 5; begin a comment after the values with a space or \";\"",
      "2: warning: the values of \"Rvrsr.bmp=\" end at \"m\": the rest of the line, \"ms\", is ignored [FP131]",
      "2: note: the plug-in reads \"Rvrsr.bmp=\" as 6; begin a comment after the values with a space or \";\""}},
    {"decimal_time.cfg",   // a time in milliseconds, first or later value; a time in seconds is only cut short
     {"2: warning: \"2.7\" is read as 2 milliseconds: \"AWSAcknDela=\" takes whole milliseconds, and the \".\" ends "
      "its values [FP134]",
      "2: note: the plug-in reads \"AWSAcknDela=\" as 2; for 2.7 seconds write 2700",
      "3: warning: \"0.5\" is read as 0 milliseconds: \"Klaxon.bmp,0ms,1ms=\" takes whole milliseconds, and the \".\" "
      "ends its values [FP134]",
      "3: note: the plug-in reads \"Klaxon.bmp,0ms,1ms=\" as 5,0; for 0.5 seconds write 500",
      "4: warning: the values of \"TPWSLUTSRelsDela=\" end at \".\": the rest of the line, \".5\", is ignored [FP131]",
      "4: note: the plug-in reads \"TPWSLUTSRelsDela=\" as 1; begin a comment after the values with a space or \";\""}},
    {"unit_slip.cfg",   // seconds typed where the vigilance times take milliseconds
     {"2: warning: \"ViglAcknCycl=60\" is 60 milliseconds: the vigilance lamp will light 60 milliseconds after every "
      "acknowledgement, 16 times a second; for 60 seconds write 60000 [FP135]",
      "2: note: a vigilance device asks the driver for an acknowledgement about once a minute (the default 60 s); so "
      "times of 10000 to 300000 milliseconds are plausible here",
      "3: warning: \"ViglAlrmDela=3\" is 3 milliseconds: the vigilance alarm will sound 3 milliseconds after the lamp "
      "lights, sooner than a driver can acknowledge it; for 3 seconds write 3000 [FP135]",
      "3: note: the vigilance lamp shows for a few seconds (the default 3 s) before the alarm sounds; so times of 1000 "
      "to 20000 milliseconds are plausible here",
      "4: warning: \"ViglTripDela=3\" is 3 milliseconds: the brake will be applied 3 milliseconds after the vigilance "
      "alarm sounds, sooner than a driver can acknowledge it; for 3 seconds write 3000 [FP135]",
      "4: note: the vigilance alarm sounds for a few seconds (the default 3 s) before the brake is applied; so times "
      "of 1000 to 20000 milliseconds are plausible here"}},
    {"saturated.cfg",
     {"2: warning: \"99999999999\" is beyond the 32-bit range [FP132]",
      "2: note: the plug-in reads it as 2147483647",
      "3: warning: \"-99999999999\" is beyond the 32-bit range [FP132]",
      "3: note: the plug-in reads it as -2147483648"}},
    {"minus.cfg",
     {"2: warning: a \"-\" inside \"5-3\" makes the whole number negative [FP133]",
      "2: note: the plug-in reads it as -53"}},
    {"no_value.cfg",
     {"1: warning: \"Direction.bmp=\" has no value, so it holds 0, not its default -1 [FP140]",
      "1: note: write the value after \"=\", or remove the line to keep the default"}},
    {"empty_value.cfg",
     {"2: warning: value 2 of \"ElecPickUpPositions=\" is empty and reads as 0 [FP141]",
      "2: note: write the value between the commas"}},
    {"extra_values.cfg",
     {"1: warning: \"Direction.bmp=\" reads the first value of the 2 given [FP142]",
      "1: note: the plug-in ignores 6"}},
    {"horn_no_times.cfg",
     {"1: error: the horn lamp has no lamp times, so it never lights [FP143]",
      "1: note: give the times for horn 0 and horn 1 in milliseconds after the element, as "
      "\"Klaxon.bmp,0ms,1ms=7,500,800\""}},
    {"duplicate.cfg",
     {"3: warning: \"Direction.bmp=\" is set again: this line's values replace those of line 1 [FP144]",
      "1: note: set first here"}},
    {"first_gear.cfg",
     {"3: warning: first gear gives no power from a stand: the train cannot start in first gear [FP145]",
      "3: note: at a stand the engine turns at 0 revolutions, below first gear's low band of 300, where the gear "
      "delivers power in proportion to the revolutions; make the first value 0 for full power from a stand"}},
    {"first_gear_no_band.cfg", {}},   // first gear with no low band gives full power from a stand
    {"out_of_range.cfg",
     {"1: error: panel element 256 of \"Direction.bmp=\" is outside 0 to 255 [FP150]",
      "1: note: the plug-in counts it as not fitted and writes nothing there; use -1 for none",
      "2: error: panel element -2 of \"Rvrsr.bmp=\" is outside 0 to 255 [FP150]",
      "2: note: the plug-in counts it as not fitted and writes nothing there; use -1 for none",
      "4: error: sound 300 of \"AWSAlrm.wav=\" is outside 0 to 255 [FP150]",
      "4: note: the plug-in counts it as not fitted and writes nothing there; use -1 for none"}},
    {"shared_element.cfg",
     {"2: warning: panel element 5 is used by \"Rvrsr.bmp=\" and \"Direction.bmp=\" [FP151]",
      "2: note: each writes its own value there, and the element shows the last one written"}},
    {"shared_sound.cfg",
     {"3: warning: sound 3 is used by \"AWSAlrm.wav=\" and \"AWSClear.wav=\" [FP152]",
      "3: note: each starts and stops the same sound"}},
    {"raindrop_overlap.cfg",
     {"3: warning: raindrop elements 20 to 31 take in the panel element of \"Wipr.bmp=\" (30) [FP153]",
      "3: note: a drop writes 1 and the wiper 0 there, over what the other key shows"}},
    {"raindrop_past.cfg",
     {"2: warning: raindrop elements 250 to 259 reach past element 255 [FP154]",
      "2: note: the plug-in fits only the 6 drops up to element 255"}},
    {"shared_key.cfg",   // the default wiper and cut-off keys: the lines that fit both functions
     {"2: warning: key 5 is bound to \"WiprOn.key=\" and \"CutOffFrwd.key=\" [FP155]",
      "1: note: \"WiprOn.key=\" keeps its default, key 5, and \"Wipr.bmp=\" here brings it into use: one press steps "
      "the wiper up one mode",
      "2: note: \"CutOffFrwd.key=\" keeps its default, key 5, and \"EnginTyp=\" here brings it into use: one press "
      "moves the cut-off one unit forward",
      "2: warning: key 6 is bound to \"WiprOff.key=\" and \"CutOffBkwd.key=\" [FP155]",
      "1: note: \"WiprOff.key=\" keeps its default, key 6, and \"Wipr.bmp=\" here brings it into use: one press steps "
      "the wiper down one mode",
      "2: note: \"CutOffBkwd.key=\" keeps its default, key 6, and \"EnginTyp=\" here brings it into use: one press "
      "moves the cut-off one unit backward"}},
    {"shared_key_lines.cfg",   // on the last line that sets one of the keys, not the later "Vigl=1"
     {"4: warning: key 5 is bound to \"WiprOn.key=\", \"AWSAckn.key=\" and \"ViglAckn.key=\" [FP155]",
      "1: note: \"WiprOn.key=\" keeps its default, key 5, and \"Wipr.bmp=\" here brings it into use: one press steps "
      "the wiper up one mode",
      "4: note: \"AWSAckn.key=\" sets key 5 here: one press acknowledges the AWS (and ends the start-up test)",
      "2: note: \"ViglAckn.key=\" sets key 5 here: one press acknowledges the vigilance device"}},
    {"mode.cfg",
     {"1: warning: \"SafetySystem=5\" is none of the values listed (0, 1, 2, 3) [FP160]",
      "1: note: the plug-in treats it as any other value: no beacon is acted on, as with 0, but the TPWS lamps are "
      "still drawn every frame"}},
    {"system_off.cfg",   // one finding per switch, however many keys it leaves idle
     {"1: warning: \"AWSAlrm.wav=\" and 2 other keys have no effect: \"SafetySystem=\" is 0 (its default), so no AWS "
      "is fitted [FP161]",
      "2: note: \"AWSClear.wav=\" has no effect either",
      "3: note: \"AWSAcknDela=\" has no effect either",
      "4: warning: \"Vigl.bmp=\" has no effect: \"Vigl=\" is 0 (its default), so no vigilance device is fitted "
      "[FP161]"}},
};

// Compares whole lists, so an extra, missing or reordered finding or note fails, as does any
// change in wording.
TEST(Check, EachFixtureGivesExactlyItsFindings)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.fixture);
        CheckResult result = CheckConfig(FIXTURES / c.fixture);
        // EXPECT and not ASSERT, so one wrong fixture does not hide the results of those after it;
        // the trace above names the one that failed.
        EXPECT_EQ(Lines(result), c.expected);
    }
}

// Guards the other direction from the test above: a .cfg file put in the folder without a row
// would otherwise never be checked. A row whose file is absent is caught there instead, because
// CheckConfig throws when it cannot read the file.
TEST(Check, EveryFixtureIsInTheTable)
{
    // Holds strings, not the table's char pointers, so the lookup below compares names by their
    // text.
    std::set<std::string> listed;
    for (const Case& c : CASES)
        listed.insert(c.fixture);
    // Looks at the folder itself and does not go down into subfolders; files with another
    // extension may lie there without a row.
    for (const auto& entry : std::filesystem::directory_iterator(FIXTURES)) {
        if (entry.path().extension() == ".cfg") {
            EXPECT_EQ(listed.count(entry.path().filename().string()), 1u) << entry.path();
        }
    }
}

/* What the checker says a key holds. */
struct Held {
    // A reference, not a copy: the CheckResult must outlive the Held made from it, so it is bound
    // to a named result and never to the temporary that CheckConfig returns.
    const CheckResult& r;
    // Reads the first value with no bounds check. It relies on the checker keeping at least one
    // value for each key asked about, the default where the file sets none.
    int32_t First(OptionKey k) const { return r.values[k].values[0]; }
    // Number of values held, which tells an element given alone from one followed by its times.
    size_t Count(OptionKey k) const { return r.values[k].values.size(); }
    int32_t Entry(OptionKey k, size_t i) const
    {
        const auto& v = r.values[k].values;
        return i < v.size() ? v[i] : v.back();
    }
};

// The range the plug-in accepts for a panel element or sound: 0 and 255 are fitted, while -1, -2
// and 256 are not.
bool Fitted(int32_t index)
{
    return index >= 0 && index < ATS_ARRAY_SIZE;
}

/* The elements and sounds an event call writes: the arrays are filled with a
   mark first, so whatever no longer holds it was written by the call. */
const int32_t MARK = 12345;
using Writes = std::map<int, int32_t>;

// Returns the panel writes first and the sound writes second, each as index to final value.
// Marking the arrays, rather than comparing before and after, also shows a write that repeats the
// value already there, such as a dark lamp set to 0 again. A write of MARK itself would go unseen.
// The marks destroy what the arrays showed, so each caller uses a fresh host and calls this once.
template <class F> std::pair<Writes, Writes> WritesOf(PluginHost& host, F&& event)
{
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i)
        host.PanelArray()[i] = host.SoundArray()[i] = MARK;
    // Must stand between the marking and the reading; anything the host wrote before this point
    // has been overwritten by the marks and is not counted.
    event();
    Writes panel, sound;
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i) {
        if (host.Panel(i) != MARK)
            panel[i] = host.Panel(i);
        if (host.Sound(i) != MARK)
            sound[i] = host.Sound(i);
    }
    return {panel, sound};
}

/* A write the checker's values predict, where the key fits one; a later one overrides. */
void Predict(Writes& writes, int32_t index, int32_t value)
{
    // An index outside the arrays adds nothing, and because whole maps are compared this becomes a
    // demand that the plug-in write nothing for that key. With "Direction.bmp=256" in
    // out_of_range.cfg, a write to any element on its behalf would fail the test.
    if (Fitted(index))
        writes[index] = value;
}

/* The vigilance reset of a driver action, while the device is on and any action acknowledges. */
void PredictVigilanceReset(const Held& h, Writes& panel, Writes& sound)
{
    // Mirrors VigilanceKeyPressed and Restart in vigilance.cpp for a device that has not tripped.
    // With "Vigl=" 0 the call returns at once. With a mode other than 0 a handle or the horn is
    // not the acknowledgement key, so nothing is written. Otherwise Restart writes lamp 0 and a
    // sound stop whatever the phase, so both writes are expected even when the lamp was dark and
    // the alarm silent.
    if (h.First(OPT_Vigl) != 0 && h.First(OPT_ViglAcknMode) == 0) {
        Predict(panel, h.First(OPT_Vigl_bmp), 0);
        Predict(sound, h.First(OPT_ViglAlrm_wav), ATS_SOUND_STOP);
    }
}

// Ties the two readings of a configuration together. The expected writes are worked out from the
// checker's values alone and the actual ones come from the plug-in given the same bytes, so a key
// that the two read differently shows up as a write too many, too few or with another value.
TEST(Check, ValuesAreWhatThePluginDoesWithTheSameFile)
{
    const int32_t brakeNotches = 8, powerNotches = 5;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.fixture);
        CheckResult result = CheckConfig(FIXTURES / c.fixture);
        Held h{result};
        // The raw bytes go to the plug-in, so NUL bytes, carriage returns and byte-order marks,
        // which several fixtures are about, reach it exactly as they stand in the file.
        std::string config = Bytes(FIXTURES / c.fixture);

        {   // the driver's reverser to forward: the handle and direction elements, and a vigilance reset
            // Each block starts its own host, so requests, timers and marks left by one event
            // cannot reach the next.
            PluginHost host(config);
            host.Start(brakeNotches, powerNotches);
            Writes panel, sound;
            // The predictions follow the order in which writes to a shared element should land,
            // because a later one replaces an earlier one. In shared_element.cfg both this key and
            // "Direction.bmp=" name element 5, so one entry remains for the two.
            Predict(panel, h.First(OPT_Rvrsr_bmp), 1);
            // The direction element shows the output reverser, not the driver's handle. A neutral
            // request outranks a forward one in the arbitration, so the output can stay 0 with the
            // handle at 1; that is what is expected when "EnginTyp=" is 1.
            Predict(panel, h.First(OPT_Direction_bmp), h.First(OPT_EnginTyp) == 1 ? 0 : 1);
            PredictVigilanceReset(h, panel, sound);
            auto seen = WritesOf(host, [&] { host.SetReverser(1); });
            // Map equality checks both sides: an unpredicted write fails just as a missing one
            // does.
            EXPECT_EQ(seen.first, panel) << "panel written by SetReverser(1)";
            EXPECT_EQ(seen.second, sound) << "sounds written by SetReverser(1)";
        }
        {   // an AWS warning beacon: indicator as the alarm mode says, horn on, bell off
            PluginHost host(config);
            host.Start(brakeNotches, powerNotches);
            host.SetSpeed(20);
            // This frame runs before WritesOf marks the arrays, so whatever it draws is wiped and
            // the maps hold the beacon's own writes.
            host.Step(100);
            Writes panel, sound;
            int32_t system = h.First(OPT_SafetySystem);
            // With any other system no beacon write at all is predicted, so mode.cfg, which sets
            // 5, requires two empty maps here.
            if (system == 1 || system == 2) {
                // Outside alarm mode 1 the indicator is still written, with 0; the marks make that
                // write visible even if the element was 0 already.
                Predict(panel, h.First(OPT_AWSAlrm_bmp), h.First(OPT_AWSAlrmMode) == 1 ? 1 : 0);
                Predict(sound, h.First(OPT_AWSAlrm_wav), ATS_SOUND_PLAYLOOP);
                // Predicted after the alarm because its write comes last. In shared_sound.cfg both
                // keys name sound 3, so where the warning is acted on, the stop replaces the loop
                // as the expected value.
                Predict(sound, h.First(OPT_AWSClear_wav), ATS_SOUND_STOP);
            }
            auto seen = WritesOf(host, [&] { host.SetBeaconData(44001, 0, 0); });
            EXPECT_EQ(seen.first, panel) << "panel written by an AWS warning beacon";
            EXPECT_EQ(seen.second, sound) << "sounds written by an AWS warning beacon";
        }
        {   // horn 0: the horn lamp lights when it has a lamp time
            PluginHost host(config);
            host.Start(brakeNotches, powerNotches);
            Writes panel, sound;
            PredictVigilanceReset(h, panel, sound);
            // The first value is the lamp's element and the second is horn 0's lamp time, so a
            // lamp needs at least two. horn_no_times.cfg gives the element alone and no lamp write
            // is expected. decimal_time.cfg is read as 5,0, which is two values, so a 1 on element
            // 5 is expected even though the time is 0.
            if (h.Count(OPT_Klaxon_bmp) >= 2) {
                Predict(panel, h.First(OPT_Klaxon_bmp), 1);
            }
            auto seen = WritesOf(host, [&] { host.HornBlow(0); });
            EXPECT_EQ(seen.first, panel) << "panel written by horn 0";
            EXPECT_EQ(seen.second, sound) << "sounds written by horn 0";
        }
        {   // rain with the wiper off: drops show only on the elements the checker counts as raindrops
            PluginHost host(config);
            host.Start(brakeNotches, powerNotches);
            int32_t first = h.First(OPT_RainDrop1_bmp), count = h.First(OPT_RainDropCount);
            // Last element that may hold a drop, or -1 when none is fitted. In raindrop_past.cfg,
            // 250 with 10 drops gives min(260, 256) - 1 = 255, which leaves 6 drops; in
            // raindrop_overlap.cfg, 20 with 12 gives 31. The sum is made in 64 bits because a
            // count near the 32-bit limit would overflow when added to the first element.
            int64_t last = Fitted(first) && count > 0 ? std::min<int64_t>(int64_t(first) + count, ATS_ARRAY_SIZE) - 1 : -1;
            // The heaviest rain. In windshield.cpp the mean interval is 20000 / 100 = 200 ms and
            // the spread 80 ms, so drops come 120 to 279 ms apart and the 3000 ms run leaves time
            // for several.
            host.SetBeaconData(21, 0, 100);
            host.Run(3000);
            bool anyDrop = false;
            for (int i = 0; i < ATS_ARRAY_SIZE; ++i) {
                // A showing drop holds 1, but the wiper's element holds the blade position, which
                // may be 1 as well, so it is left out. Any other element that shows 1 at the end
                // of the run is taken for a drop, and a fixture that lights one outside the
                // raindrop range would fail below.
                if (i == h.First(OPT_Wipr_bmp) || host.Panel(i) != 1)
                    continue;
                EXPECT_TRUE(i >= first && i <= last) << "a drop at element " << i;
                anyDrop = true;
            }
            // Checks both ways: a fitted range must show at least one drop, and without one none
            // may appear. It does not ask for a particular number, because a fitted wiper clears
            // the drop under its blade even while parked.
            EXPECT_EQ(anyDrop, last >= 0) << "drops shown";
        }
    }
}

// Holds finding FP145 to what it claims. The two fixtures take opposite sides, one with the
// finding and one without, so both the cut and the full power are seen in the plug-in.
TEST(Check, AFirstGearFoundUnableToStartGivesNoPowerFromAStandInThePlugin)
{
    for (const char* fixture : {"first_gear.cfg", "first_gear_no_band.cfg"}) {
        SCOPED_TRACE(fixture);
        const std::vector<std::string> found = Lines(CheckConfig(FIXTURES / fixture));
        // Looks for the code in the written line, so a change in the finding's wording does not
        // disturb this test.
        const bool cannotStart = std::any_of(found.begin(), found.end(), [](const std::string& d) {
            return d.find("[FP145]") != std::string::npos;
        });
        PluginHost host(Bytes(FIXTURES / fixture));
        host.Start(8, 5);
        // The key number comes from the table's default, so these two fixtures must leave
        // "ShftUp.key=" unset for the press to shift the gear.
        host.KeyPress(commands[OPT_ShftUp_key].defaultValue);   // first gear, with the power handle off
        host.SetReverser(1);
        // A brake request above 0 sets the interlock in traincontrol.cpp, which can hold the
        // output power at 0. With the brake released first, the move of the power handle up from 0
        // clears it, so a 0 read below speaks for the gear and not for the brake.
        host.SetBrake(0);
        host.SetPower(5);
        host.Step(10);
        // No speed is set, so the engine turns at 0 revolutions. Below first gear's low band of
        // 300 the power is in proportion to the revolutions, which gives 0; with no low band the
        // handle's 5 comes through whole.
        EXPECT_EQ(host.Output().power, cannotStart ? 0 : 5) << "power at a stand in first gear";
    }
}

// Status 1 means failure. An error fails in either mode and a warning fails under strict alone, so
// the rows pair the same file with and without strict where that makes the difference.
TEST(Check, StatusFollowsTheWorstFinding)
{
    struct Row {
        const char* fixture;
        bool        strict;
        int         status;
    } rows[] = {
        {"clean.cfg", false, 0},           // nothing found
        {"clean.cfg", true, 0},
        {"duplicate.cfg", false, 0},       // a warning alone passes
        {"duplicate.cfg", true, 1},        // ... unless strict
        {"typo.cfg", false, 1},            // an error fails
        {"decimal_time.cfg", true, 1},     // a time cut short at its decimal point is a warning like any other
        {"unit_slip.cfg", false, 0},
        {"unit_slip.cfg", true, 1},
    };
    for (const Row& row : rows) {
        // The trace carries the strict flag too, because the same fixture stands in more than one
        // row.
        SCOPED_TRACE(std::string(row.fixture) + (row.strict ? " --strict" : ""));
        EXPECT_EQ(CheckStatus(CheckConfig(FIXTURES / row.fixture), row.strict), row.status);
    }
}

TEST(Check, TheCatalogueHoldsEachCodeAtItsPlace)
{
    /* A finding takes its code and severity from the entry at its Code's place. */
    const std::vector<FindingKind>& kinds = FindingKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].code);
        // The catalogue is indexed by position, so an entry inserted or moved without the same
        // change to the enumeration would give findings another entry's code and severity.
        EXPECT_EQ(static_cast<size_t>(kinds[i].id), i);
        Findings findings;
        findings.Add(1, kinds[i].id, "m");
        // Uses at(0), which throws if no finding was kept, so an empty list fails the test instead
        // of being read past its end.
        EXPECT_EQ(findings.InLineOrder().at(0).code, kinds[i].code);
    }
}

// Covers a path that does not exist and one that is a folder. Both must throw an Error whose text
// begins with the path, so that a user who checks several files can tell which one failed.
TEST(Check, AFileThatCannotBeReadIsAnErrorNamingIt)
{
    struct Row {
        const char* name;
        const char* why;
    } rows[] = {
        {"no-such-file.cfg", "cannot be read: No such file or directory"},
        {"", "is a folder, not a file"},   // the fixtures folder itself
    };
    for (const Row& row : rows) {
        // Joining the empty name leaves the folder's path with a separator at its end. The
        // expected message is built from this same path, so it carries the separator too.
        const std::filesystem::path file = FIXTURES / row.name;
        SCOPED_TRACE(file.string());
        try {
            CheckConfig(file);
            // Reached only when CheckConfig returns normally; without it a file accepted by
            // mistake would pass this test in silence.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), file.string() + ": error: " + row.why);
        }
    }
}

// A note has no code of its own, so it must go with the finding it belongs to. The six diagnostics
// here are two FP155 findings with two notes each, and ignoring that one code has to empty the
// list.
TEST(Check, IgnoredCodesLeaveOutTheirFindingsAndNotesOnly)
{
    CheckResult result = CheckConfig(FIXTURES / "shared_key.cfg");
    // ASSERT, because the counts that follow mean nothing if the fixture does not start with these
    // six.
    ASSERT_EQ(result.diagnostics.size(), 6u);
    IgnoreCodes(result, {"FP110"});
    EXPECT_EQ(result.diagnostics.size(), 6u) << "a code that was not found changes nothing";
    IgnoreCodes(result, {"FP110", "FP155"});
    EXPECT_TRUE(result.diagnostics.empty());
    // The status is worked out from what is left after ignoring, so even strict passes once the
    // warnings are gone.
    EXPECT_EQ(CheckStatus(result, true), 0);
}

TEST(Check, JsonHoldsTheFindingsAndEveryKeysValue)
{
    CheckResult result = CheckConfig(FIXTURES / "duplicate.cfg");
    nlohmann::json doc = nlohmann::json::parse(FormatJson("duplicate.cfg", result));
    EXPECT_EQ(doc["file"], "duplicate.cfg");
    // ASSERT, because entries 0 and 1 are read below.
    ASSERT_EQ(doc["diagnostics"].size(), 2u);
    EXPECT_EQ(doc["diagnostics"][0]["line"], 3);
    EXPECT_EQ(doc["diagnostics"][0]["severity"], "warning");
    EXPECT_EQ(doc["diagnostics"][0]["code"], "FP144");
    EXPECT_EQ(doc["diagnostics"][1]["severity"], "note");
    // Each key has an entry, not just those the file sets, so a reader of the JSON can look up any
    // key without knowing its default.
    EXPECT_EQ(doc["values"].size(), size_t(OPTION_COUNT));
    EXPECT_EQ(doc["values"]["Direction.bmp="]["values"], nlohmann::json::array({8}));
    EXPECT_EQ(doc["values"]["Direction.bmp="]["line"], 3);
    EXPECT_EQ(doc["values"]["CutOffBkwdMin="]["values"], nlohmann::json::array({-55}));
    // A key the file does not set reports its default, here -55, with a null line in place of a
    // number.
    EXPECT_TRUE(doc["values"]["CutOffBkwdMin="]["line"].is_null());
}

TEST(Check, ValuesTableNamesTheLineOrTheDefault)
{
    std::string table = FormatValues("duplicate.cfg", CheckConfig(FIXTURES / "duplicate.cfg"));
    // The line feeds on both sides make this a match of a whole row, so the column widths are
    // checked along with the value and its source.
    EXPECT_NE(table.find("\nDirection.bmp=               8           line 3\n"), std::string::npos) << table;
    EXPECT_NE(table.find("\nKlaxon.bmp,0ms,1ms=          -1          default\n"), std::string::npos) << table;
}

/* A file of the given text, written for one test and removed after it. */
class WrittenFile {
public:
    // The random number in the name keeps test programs that run at the same time from writing
    // each other's files; the given name stays at the end so that it can be recognised.
    WrittenFile(const std::string& name, const std::string& text)
        : path_(std::filesystem::temp_directory_path() /
                ("footplate-check-" + std::to_string(std::random_device{}()) + "-" + name))
    {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the checker opens the file. Binary mode keeps line ends as given, which matters
        // to a checker that tells a line feed from a carriage return with one.
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~WrittenFile() { std::filesystem::remove(path_); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Adds nothing between the copies, so the line must bring its own line feed.
std::string Repeated(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

/* The messages of the findings of one code. */
std::vector<std::string> MessagesOf(const CheckResult& result, const std::string& code)
{
    // Compares the code exactly, so notes, whose code is empty, are left out. The line number and
    // severity are dropped as well, which lets tests compare the wording alone.
    std::vector<std::string> out;
    for (const Diagnostic& d : result.diagnostics)
        if (d.code == code)
            out.push_back(d.message);
    return out;
}

TEST(Check, FindingsRepeatedOnOneKeyAreSummarisedAfterTheFirstFew)
{
    /* Ten lines set "Vigl.bmp=" again, each also with a stray letter after its value; "Rvrsr.bmp=" twice. */
    WrittenFile file("repeated.cfg", "Vigl=1\n" + Repeated("Vigl.bmp=1x\n", 11) + "Rvrsr.bmp=3\nRvrsr.bmp=3\n");
    CheckResult result = CheckConfig(file.Path());
    const std::vector<std::string> lines = Lines(result);
    // Counts the findings shown, not those made. The two keys are told apart by looking for
    // "Rvrsr" in the message, which works because the file sets no other keys that give these
    // findings.
    std::map<std::string, int> heads;   /* "code key" -> findings shown */
    for (const Diagnostic& d : result.diagnostics)
        if (!d.code.empty())
            ++heads[d.code + (d.message.find("Rvrsr") != std::string::npos ? " Rvrsr" : " Vigl")];
    // Of the 11 "Vigl.bmp=" lines the first sets the key and 10 set it again, and each of the 11
    // has the stray letter. With 3 shown of each kind, 10 - 3 = 7 and 11 - 3 = 8 are left for the
    // two summaries below.
    EXPECT_EQ(heads["FP144 Vigl"], SHOWN_ALIKE);
    EXPECT_EQ(heads["FP131 Vigl"], SHOWN_ALIKE);
    EXPECT_EQ(heads["FP144 Rvrsr"], 1) << "another key's findings are counted apart";
    for (const char* summary :
         {"12: note: 7 more findings like this on \"Vigl.bmp=\", the last on this line, are not shown",
          "12: note: 8 more findings like this on \"Vigl.bmp=\", the last on this line, are not shown"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), summary), lines.end()) << summary;
    // The 10 repeats and 11 stray letters of "Vigl.bmp=" and the one repeat of "Rvrsr.bmp=" make
    // 22, although far fewer are listed.
    EXPECT_EQ(result.Warnings(), 10 + 11 + 1) << "the totals count every finding, shown or not";

    nlohmann::json doc = nlohmann::json::parse(FormatJson("repeated.cfg", result));
    int more = 0;
    // Diagnostics without a "more" field count as 0, so the sum is the number of findings left
    // out, 15 in all.
    for (const auto& d : doc["diagnostics"])
        more += d.value("more", 0);
    EXPECT_EQ(more, 7 + 8);

    IgnoreCodes(result, {"FP131", "FP144"});
    // The count falls from 22 to 0, so the 15 that were never listed must be taken off too;
    // otherwise strict would fail on findings the user had asked to ignore.
    EXPECT_EQ(result.Warnings(), 0) << "ignoring a code drops the findings summarised in it too";

    /* Lines that match no key are about no key: many more of them are shown before they are counted. */
    WrittenFile stray("stray-lines.cfg", Repeated("stray\n", SHOWN_OF_A_KIND + 5));
    const CheckResult strays = CheckConfig(stray.Path());
    EXPECT_EQ(MessagesOf(strays, "FP110").size(), size_t(SHOWN_OF_A_KIND));
    // The summary stands on the last of the lines it covers. Each line gives one finding, so that
    // line's number is also the total number of findings.
    EXPECT_EQ(Lines(strays).back(), std::to_string(SHOWN_OF_A_KIND + 5) +
                                        ": note: 5 more findings like this, the last on this line, are not shown");
    EXPECT_EQ(strays.Warnings(), SHOWN_OF_A_KIND + 5);
}

TEST(Check, ALargeFileOfLongStrayLinesIsCheckedInTimeInProportionToIt)
{
    /* Two thousand lines of 999 characters that match no key, 2 MB: each once had every key's spelling
       measured against the whole line, which took over four seconds here. */
    WrittenFile file("long-lines.cfg", Repeated(std::string(999, 'x') + "\n", 2000));
    // A steady clock, so a change of the system time during the run cannot falsify the
    // measurement.
    const auto start = std::chrono::steady_clock::now();
    CheckResult result = CheckConfig(file.Path());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // One warning for each line shows that the whole file was really examined. At 999 characters a
    // line stays below the 1022 at which it would be read in pieces, so the count is not raised by
    // splitting.
    EXPECT_EQ(result.Warnings(), 2000);
    EXPECT_LT(seconds, 2.0);
}

TEST(Check, ATimeThatReadsAsTheOtherUnitIsNamedWithWhatWasMeant)
{
    // The expected texts carry figures worked out from the value. The rate is a whole division:
    // 1000 / 60 gives 16 times a second and 1000 / 45 gives 22. Long times are cut to whole
    // minutes: 20500 seconds is 5 hours 41 minutes, with 40 seconds dropped. A suggestion that
    // does not come out even is rounded and marked "about", so 20.5 seconds becomes 21.
    struct Row {
        // A single configuration line without its line feed, which is added when the file is
        // written.
        const char*              line;
        std::vector<std::string> expected;   /* the FP135 findings */
    } rows[] = {
        {"ViglAcknCycl=60",
         {"\"ViglAcknCycl=60\" is 60 milliseconds: the vigilance lamp will light 60 milliseconds after every "
          "acknowledgement, 16 times a second; for 60 seconds write 60000"}},
        {"ViglAcknCycl=60000,45,30000",   // a later value of a list, by its notch
         {"the second value of \"ViglAcknCycl=\", 45, is 45 milliseconds: the vigilance lamp will light 45 "
          "milliseconds after every acknowledgement at power notch 1, 22 times a second; for 45 seconds write 45000"}},
        {"ViglAlrmDela=3",
         {"\"ViglAlrmDela=3\" is 3 milliseconds: the vigilance alarm will sound 3 milliseconds after the lamp lights, "
          "sooner than a driver can acknowledge it; for 3 seconds write 3000"}},
        {"ViglTripDela=3",
         {"\"ViglTripDela=3\" is 3 milliseconds: the brake will be applied 3 milliseconds after the vigilance alarm "
          "sounds, sooner than a driver can acknowledge it; for 3 seconds write 3000"}},
        {"AWSAcknDela=3",
         {"\"AWSAcknDela=3\" is 3 milliseconds: the AWS will trip 3 milliseconds after every warning, sooner than a "
          "driver can acknowledge it; for 3 seconds write 3000"}},
        {"TPWSLUTSRelsDela=60000",   // a key in seconds given milliseconds
         {"\"TPWSLUTSRelsDela=60000\" is 60000 seconds: after a TPWS trip the train must stand 60000 seconds (16 hours "
          "40 minutes) before the brake can be released; for 60 seconds write 60"}},
        {"TPWSLUTSOvrRidDela=20500",
         {"\"TPWSLUTSOvrRidDela=20500\" is 20500 seconds: an override will last 20500 seconds (5 hours 41 minutes) "
          "unless a train stop or the override key ends it; for about 21 seconds write 21"}},
        {"WiprCycl=1",
         {"\"WiprCycl=1\" is 1 millisecond: the wiper will move at its fastest, 20 positions a frame; for 1 second "
          "write 1000"}},
        {"WiprDela=5",
         {"\"WiprDela=5\" is 5 milliseconds: the intermittent wiper will pause only 5 milliseconds between wipes, as "
          "if it were continuous; for 5 seconds write 5000"}},
        {"TPWSLUTSTrip.bmp=3,1",
         {"the second value of \"TPWSLUTSTrip.bmp=\", 1, is 1 millisecond: the lamp will flicker, lit and dark for 1 "
          "millisecond each; for 1 second write 1000"}},
        {"Klaxon.bmp,0ms,1ms=4,500,2",
         {"the third value of \"Klaxon.bmp,0ms,1ms=\", 2, is 2 milliseconds: the horn lamp will light for only 2 "
          "milliseconds when horn 1 sounds; for 2 seconds write 2000"}},
        // Plausible values, and values outside the range that no other unit explains, are taken as meant.
        {"ViglAcknCycl=60000,40000,20000", {}},
        {"TPWSLUTSRelsDela=60", {}},
        {"TPWSLUTSRelsDela=900", {}},       // 15 minutes, or 0.9 s: neither plausible, no slip of unit
        {"AWSAcknDela=0", {}},              // a trip at the first frame, as the reference says
        {"AWSAcknDela=500", {}},            // 500 s is no AWS time either
        {"CutOffDela=1", {}},               // a short step time is a step time
        {"AWSAcknDela=2.7", {}},            // the decimal point's own finding says it
        {"Klaxon.bmp,0ms,1ms=4,1,2,3", {"the second value of \"Klaxon.bmp,0ms,1ms=\", 1, is 1 millisecond: the horn "
                                        "lamp will light for only 1 millisecond when horn 0 sounds; for 1 second write "
                                        "1000",
                                        "the third value of \"Klaxon.bmp,0ms,1ms=\", 2, is 2 milliseconds: the horn lamp "
                                        "will light for only 2 milliseconds when horn 1 sounds; for 2 seconds write "
                                        "2000"}},   // not the fourth, which is not read
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        WrittenFile file("unit.cfg", std::string(row.line) + "\n");
        // Compares the FP135 messages alone, because a line on its own can bring other findings,
        // such as a key with no effect while its system is off.
        EXPECT_EQ(MessagesOf(CheckConfig(file.Path()), "FP135"), row.expected);
    }
}

// An option that took several words would swallow the file name after it. The first row would then
// have no file to check, and the last, where a second code follows the first, would be accepted
// instead of refused.
TEST(Check, IgnoreTakesOneWordSoTheFileAfterItIsTheFile)
{
    WrittenFile file("ignore.cfg", "AWSAcknDela=2.7\n");   // FP134, and FP161 with no AWS fitted
    struct Row {
        std::vector<std::string> args;
        // Exit status of the check, or -1 when the command line is refused.
        int                      status;
    } rows[] = {
        {{"check", "--ignore", "FP161", file.Path().string(), "--strict"}, 1},   // FP134 is left, and strict fails on it
        {{"check", "--ignore", "FP161,FP134", file.Path().string(), "--strict"}, 0},
        {{"check", "--ignore", "FP161", "--ignore", "FP134", file.Path().string(), "--strict"}, 0},
        {{"check", file.Path().string(), "--ignore", "FP161", "FP134"}, -1},   // a second word is a usage mistake
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[2] + " " + row.args[3]);
        CLI::App app;
        // Starts at -1, so a command that is never run cannot be mistaken for one that passed.
        int status = -1;
        AddCheckCommand(app, status);
        // The parser takes its arguments from the back of the vector, so "check" has to be the
        // last element for it to be read first.
        std::vector<std::string> reversed(row.args.rbegin(), row.args.rend());   /* as CLI11 takes them */
        // Keeps the printed findings out of the test's own output. The capture is ended after the
        // try block, so it is also closed when parsing throws and the next row can open a new one.
        testing::internal::CaptureStdout();
        try {
            app.parse(reversed);
        } catch (const CLI::ParseError&) {
            status = -1;
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, row.status);
    }
}

// A train folder has an ats.cfg that just names the plug-in's library, easily taken for the
// plug-in's ATS.cfg. The rows cover a library in a folder below, one outside the train folder, one
// beside the file, the plug-in's own file beginning with a library line, and a file that names no
// library.
TEST(Check, ATrainFoldersAtsCfgIsNamedForWhatItIs)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("footplate-check-train-" + std::to_string(std::random_device{}()));
    const std::filesystem::path train = root / "train";
    // Creates the missing parents as well, so root and train come into being here.
    std::filesystem::create_directories(train / "Footplate");
    // Gives the first row a configuration beside its library. The second row has none, which is
    // why its note says that the file does not exist.
    std::ofstream(train / "Footplate" / "ATS.cfg") << "SafetySystem=1\r\n";
    // The library is written with backslashes and is resolved from the folder of ats.cfg, with its
    // extension changed to .cfg. From train, "..\plugins\ATS.dll" leads to plugins/ATS.cfg under
    // root, with no ".." left in the path shown.
    struct Row {
        const char*              text;
        std::vector<std::string> expected;
    } rows[] = {
        {"Footplate\\ATS.dll\r\n",
         {"1: warning: this is the train's ats.cfg, not the plug-in's ATS.cfg: it only names the plug-in, "
          "\"Footplate\\ATS.dll\" [FP106]",
          "1: note: the plug-in reads its keys from " + QuoteEscaped(Utf8(train / "Footplate" / "ATS.cfg")) +
              "; check that file"}},
        {"..\\plugins\\ATS.dll\n",   // out of the train folder, to a library with no configuration beside it
         {"1: warning: this is the train's ats.cfg, not the plug-in's ATS.cfg: it only names the plug-in, "
          "\"..\\plugins\\ATS.dll\" [FP106]",
          "1: note: the plug-in reads its keys from " + QuoteEscaped(Utf8(root / "plugins" / "ATS.cfg")) +
              ", which does not exist, so every system of the plug-in is off"}},
        {"ATS.dll\r\n",   // the library in the train folder reads this very file
         {"1: warning: this file is both the train's ats.cfg and the plug-in's ATS.cfg: it names the plug-in beside "
          "it, \"ATS.dll\", and sets no key [FP106]",
          "1: note: the plug-in reads this same file, so every key keeps its default and every system is off"}},
        {"ATS.dll\r\nSafetySystem=1\r\n", {}},   // the plug-in's own file, beginning with the library's line
        {"; no library here\r\n", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Each row replaces the same file, truncated first so that nothing of a longer text before
        // it remains.
        std::ofstream(train / "ats.cfg", std::ios::binary | std::ios::trunc) << row.text;
        EXPECT_EQ(Lines(CheckConfig(train / "ats.cfg")), row.expected);
    }
    // Stands after the loop because the rows share the folder; a failed EXPECT does not leave the
    // test, so the folder is still removed then.
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace footplate
