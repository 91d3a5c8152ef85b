/*
** footplate check: what the plug-in will make of an ATS.cfg.
**
** The file is read twice over the same bytes: once by the plug-in's own
** reader (ReadConfigFile, with an observer that records each line it reads,
** the key it matched and each value it stored), which alone decides the
** effective values; and once as plain bytes, so that each line the reader saw
** can be placed on its line of the file and the lines it never saw can be
** named. The findings come from comparing the two: what the author wrote and
** what the reader made of it. Each kind of finding has a code (FP1xx), one
** message, and notes that say what the plug-in does instead.
*/
#include "check.h"

#include "atsplugin.h"
#include "commands.h"
#include "common/edit_distance.h"
#include "common/error.h"
#include "common/files.h"
#include "common/exit_status.h"
#include "common/plugin_config.h"
#include "keys/key_reference.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>


namespace footplate {

/* Errors are findings by which the plug-in silently drops what the author
   wrote for a key (a line it never reads or cannot match, a value it reads as
   0, an element it will not show); warnings are those where it reads the line
   but makes of it something other than, or less than, what is written. */
const std::vector<FindingKind>& FindingKinds()
{
    static const std::vector<FindingKind> kinds = {
        {"FP101", "error", "An empty line ends the reading",
         "In a file whose lines end in a bare line feed, the first empty line ends the reading: every key below it keeps "
         "its default, so a system configured there is silently missing.",
         "Remove the empty lines, or save the file with carriage-return and line-feed line ends (a blank line then holds "
         "one character and does not end the reading)."},
        {"FP102", "error", "A line of exactly 1,022 characters ends the reading",
         "The reader stores at most 1,022 characters of a line; when a line has exactly that many, its line feed is read "
         "as an empty line of its own, which ends the reading.",
         "Shorten the line."},
        {"FP103", "warning", "A line longer than 1,022 characters is read as two or more",
         "The characters past the 1,022nd form a line of their own, which may match a key and set it.",
         "Shorten the line; keep comments short."},
        {"FP104", "error", "A byte-order mark hides the first key",
         "The three bytes of a UTF-8 byte-order mark stand before the first key, so the first line matches no key.",
         "Save the file as plain ASCII or UTF-8 without a byte-order mark."},
        {"FP110", "warning", "A line matches no key",
         "The line is ignored. It is no key the plug-in knows, nor close to one.",
         "Begin comments with \";\"; check the key against `footplate keys`."},
        {"FP111", "error", "A key in the wrong letter case",
         "Keys are compared exactly: a key written in other letter case matches nothing and the line is ignored.",
         "Write the key exactly as the reference shows it."},
        {"FP112", "error", "A space before the key",
         "The key must begin the line; with a space or tab before it the line matches nothing and is ignored.",
         "Remove the space before the key."},
        {"FP113", "error", "The \"=\" after a key is missing",
         "Every key ends in \"=\"; without it the line matches nothing and is ignored.",
         "Write the key with its \"=\" and the value straight after it."},
        {"FP114", "error", "A misspelt key",
         "The line is one or two letters away from a key and matches nothing; it is ignored.",
         "Correct the key as the message suggests."},
        {"FP115", "warning", "A carriage return makes a key fragment match nothing",
         "A line that is only the beginning of a key would set that key to 0; with a carriage return at its end it "
         "matches nothing instead, so the same line acts differently with other line ends.",
         "Write the key in full with its value, or remove the line."},
        {"FP120", "error", "A line that is only the beginning of a key",
         "A line no longer than a key that agrees with its beginning matches it: \"Vigl\" sets \"Vigl=\" to 0, "
         "\"AWS\" sets the first key that begins so (\"AWSAlrm.bmp=\") to 0, and a line beginning with a NUL byte "
         "sets \"SafetySystem=\" to 0. This can switch a system off or fit element 0.",
         "Write the key in full with its value, or make the line a comment."},
        {"FP121", "warning", "A NUL byte inside a line",
         "A NUL byte ends the line's text: the characters after it are neither matched nor read as values.",
         "Remove the NUL byte (often left by an editor saving in UTF-16)."},
        {"FP130", "error", "The value ends before its digits",
         "Values must follow the \"=\" at once: any character other than a digit, \"-\" or \",\" ends them, so "
         "\"Vigl.bmp= 12\" reads 0.",
         "Write the digits straight after the \"=\"."},
        {"FP131", "warning", "Characters after the values are ignored",
         "The values end at the first character other than a digit, \"-\" or \",\": \"1.5\" reads 1, "
         "\"3000ms\" reads 3000, and a number after a space is not read.",
         "Write whole numbers only; put a comment after a space or a \";\"."},
        {"FP132", "warning", "A number beyond the 32-bit range",
         "A number beyond -2147483648 to 2147483647 is read as the nearest end of that range.",
         "Use a number within the range."},
        {"FP133", "warning", "A \"-\" inside a number",
         "A \"-\" anywhere in a value makes the whole value negative: \"5-3\" reads -53.",
         "Write the minus sign only before the digits."},
        {"FP140", "warning", "A key with no value",
         "A key with nothing after its \"=\" holds 0, not its default; for an element or sound that fits element 0.",
         "Write the value, or remove the line to keep the default."},
        {"FP141", "warning", "An empty value in a list",
         "Two commas together, or a comma at the end, give a value of 0; in a list that adds an entry (for example a "
         "pick-up at 0 m).",
         "Write every value, and no comma after the last."},
        {"FP142", "warning", "More values than the key reads",
         "The plug-in reads only the values the reference lists for the key; the rest have no effect.",
         "Remove the extra values, or check whether they belong to another key."},
        {"FP143", "error", "A horn lamp with no lamp times",
         "Without a second value the horn lamp never lights.",
         "Give the lamp times for horn 0 and horn 1 in milliseconds after the element."},
        {"FP144", "warning", "A key set twice",
         "The later line's values replace all of the earlier line's values.",
         "Keep one line per key."},
        {"FP150", "error", "A panel element or sound outside 0 to 255",
         "The host has 256 panel elements and 256 sounds; any other index counts as not fitted and the plug-in writes "
         "nothing there.",
         "Use an index from 0 to 255, or -1 for none."},
        {"FP151", "warning", "One panel element used by two keys",
         "Both keys write the element, and it shows whichever wrote last.",
         "Give each key its own element."},
        {"FP152", "warning", "One sound used by two keys",
         "Both keys start and stop the same sound, so one can cut the other off.",
         "Give each key its own sound."},
        {"FP153", "warning", "Raindrops overlapping other elements or sounds",
         "Raindrops take the elements from \"RainDrop1.bmp=\" on, one per drop, and the raindrop sound variants the "
         "sounds from \"RainDrop.wav=\" on; drops and the wiper write over whatever else uses them.",
         "Move the raindrops, or the other element or sound, so that they do not overlap."},
        {"FP154", "warning", "Raindrops reaching past 255",
         "Drops or sound variants past index 255 are not fitted.",
         "Lower \"RainDropCount=\" or the first element, or the number of sound variants."},
        {"FP155", "warning", "One key bound to several functions",
         "A key press reaches every function; each acts on the keys configured for it, so one press does all of them. "
         "The acknowledge key that also cancels a TPWS trip (both key 0 by default) is the designed default and not "
         "reported.",
         "Give each function its own key number, unless one press is meant to do both."},
        {"FP160", "warning", "A mode value that is none of those listed",
         "A mode key compares with the values listed; any other value takes the branch the reference names for it.",
         "Use one of the listed values."},
        {"FP161", "warning", "Keys with no effect because their system is off",
         "The keys are read, but the system they belong to is switched off (or not fitted), so they do nothing. One "
         "finding names the switch; notes list the other keys.",
         "Switch the system on (the message names the key), or remove the keys."},
    };
    return kinds;
}

namespace {

const FindingKind& KindOfCode(const char* code)
{
    for (const FindingKind& kind : FindingKinds())
        if (std::strcmp(kind.code, code) == 0)
            return kind;
    static const FindingKind unknown{"", "error", "", "", ""};
    return unknown;
}

/* One line as the plug-in's reader read it, and what it made of it. */
struct StoredValue {
    int32_t value;
    int     from, end;      /* the characters it came from, as offsets in the line */
};
struct ReadLine {
    std::string              text;          /* the bytes stored, a NUL included */
    size_t                   offset;        /* where they begin in the file */
    int                      line;          /* the file line they belong to */
    bool                     continuation;  /* the rest of a line longer than the reader stores */
    int                      key = -1;      /* the key it set, or -1 */
    std::vector<StoredValue> values;
};

struct Reading {
    const std::string*    bytes;
    size_t                cursor = 0;       /* where the reader's next line begins */
    std::vector<size_t>   lineStarts;       /* offset of each file line */
    std::vector<ReadLine> lines;
};

int LineAt(const Reading& r, size_t offset)
{
    return static_cast<int>(std::upper_bound(r.lineStarts.begin(), r.lineStarts.end(), offset) - r.lineStarts.begin());
}

void ObserveLine(void* context, const char* text, int length)
{
    Reading& r = *static_cast<Reading*>(context);
    ReadLine line;
    line.text.assign(text, static_cast<size_t>(length));
    line.offset = r.cursor;
    line.line = LineAt(r, r.cursor);
    line.continuation = r.lineStarts[static_cast<size_t>(line.line - 1)] != r.cursor;
    r.cursor += static_cast<size_t>(length);
    /* A shorter line ended at its line feed (or the end of the file); a full one left it unread. */
    if (length < CONFIG_LINE_LONGEST && r.cursor < r.bytes->size() && (*r.bytes)[r.cursor] == '\n')
        ++r.cursor;
    r.lines.push_back(std::move(line));
}

void ObserveKey(void* context, int key)
{
    static_cast<Reading*>(context)->lines.back().key = key;
}

void ObserveValue(void* context, int, int32_t value, int from, int end)
{
    static_cast<Reading*>(context)->lines.back().values.push_back({value, from, end});
}

/* Text helpers. */

std::string Quoted(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\0')
            out += "\\0";
        else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

/* A line shown in a message: at most this many characters of it. */
const size_t SHOWN_TEXT = 40;

std::string Shown(const std::string& s)
{
    return s.size() <= SHOWN_TEXT ? Quoted(s) : Quoted(s.substr(0, SHOWN_TEXT)) + "...";
}

std::string KeyText(int k)
{
    return commands[k].text;
}

std::string KeyName(int k)
{
    return Quoted(KeyText(k));
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string WithoutCarriageReturn(const std::string& s)
{
    return !s.empty() && s.back() == '\r' ? s.substr(0, s.size() - 1) : s;
}

std::string TrimLeft(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (IsBlank(s[i]) || s[i] == '\r'))
        ++i;
    return s.substr(i);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string ListOf(const std::vector<int32_t>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out;
}

std::string Plural(size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

/* The key the plug-in's matching rule gives a text, for a line as it might
   have been written (the effective values never come from here). */
int KeyMatchedBy(const std::string& text)
{
    for (int k = 0; k < OPTION_COUNT; ++k) {
        size_t n = std::min(text.size(), std::strlen(commands[k].text));
        if (text.compare(0, n, commands[k].text, n) == 0)
            return k;
    }
    return -1;
}

/* The findings of one file, each with its notes. */
struct Finding {
    Diagnostic              head;
    std::vector<Diagnostic> notes;
};

class Findings {
public:
    Finding& Add(int line, const char* code, const std::string& message)
    {
        list_.push_back({{line, KindOfCode(code).severity, message, code}, {}});
        return list_.back();
    }
    std::vector<Diagnostic> InLineOrder()
    {
        std::stable_sort(list_.begin(), list_.end(),
                         [](const Finding& a, const Finding& b) { return a.head.line < b.head.line; });
        std::vector<Diagnostic> out;
        for (const Finding& f : list_) {
            out.push_back(f.head);
            out.insert(out.end(), f.notes.begin(), f.notes.end());
        }
        return out;
    }

private:
    std::vector<Finding> list_;
};

void Note(Finding& f, int line, const std::string& message)
{
    f.notes.push_back({line, "note", message, ""});
}

/* The effective values, as the checks read them. */
struct Values {
    const std::array<EffectiveValue, OPTION_COUNT>* v;
    int32_t First(int k) const { return (*v)[k].values[0]; }
    int32_t Entry(int k, size_t i) const
    {
        const auto& list = (*v)[k].values;
        return i < list.size() ? list[i] : list.back();
    }
    size_t Count(int k) const { return (*v)[k].values.size(); }
    int Line(int k) const { return (*v)[k].line; }
    bool Set(int k) const { return Line(k) != 0; }
};

bool Fitted(int32_t index)
{
    return index >= 0 && index < ATS_ARRAY_SIZE;
}

/* How a switch key stands, for the messages: "\"SafetySystem=\" is 0 (its default)". */
std::string Standing(const Values& v, int k)
{
    std::string s = KeyName(k) + " is " + std::to_string(v.First(k));
    return s + (v.Set(k) ? " (line " + std::to_string(v.Line(k)) + ")" : " (its default)");
}

bool AwsFitted(const Values& v)
{
    return v.First(OPT_SafetySystem) == 1 || v.First(OPT_SafetySystem) == 2;
}
bool TpwsFitted(const Values& v)
{
    return v.First(OPT_SafetySystem) == 2 || v.First(OPT_SafetySystem) == 3;
}
bool GearboxFitted(const Values& v)
{
    return v.First(OPT_EnginTyp) == 2 && v.First(OPT_ShftRatios) > 0;
}
bool TemperatureRuns(const Values& v)
{
    int32_t mode = v.First(OPT_TempRiseMode);
    return mode == 1 || (mode == 2 && GearboxFitted(v));
}

/* Why a key has no effect with these values, or empty when it has one. The
   reason names the switch that turns its system off, so keys of one system
   share one reason. */
std::string NoEffectReason(int k, const Values& v)
{
    switch (k) {
    case OPT_AWSClear_wav: case OPT_AWSSpeedMin: case OPT_AWSAcknDela: case OPT_AWSAlrmMode:
    case OPT_AWSTripCnclMode:
        return AwsFitted(v) ? "" : Standing(v, OPT_SafetySystem) + ", so no AWS is fitted";
    case OPT_AWSAlrm_bmp: case OPT_AWSAlrm_wav:
        return AwsFitted(v) || v.First(OPT_SafetyTest) > 0
                   ? "" : Standing(v, OPT_SafetySystem) + ", so no AWS is fitted";
    case OPT_AWSAckn_key:
        return AwsFitted(v) || v.First(OPT_SafetyTest) > 0 || (v.Count(k) > 1 && v.Entry(k, 1) != -1)
                   ? "" : Standing(v, OPT_SafetySystem) + ", so no AWS is fitted";
    case OPT_TPWSLUTSAlrm_wav: case OPT_TPWSLUTSTripCncl_key: case OPT_TPWSLUTSOvrRid_key:
    case OPT_TPWSLUTSRelsDela: case OPT_TPWSLUTSOvrRidDela: case OPT_TPWSLUTSRelsMode:
        return TpwsFitted(v) ? "" : Standing(v, OPT_SafetySystem) + ", so no TPWS is fitted";
    case OPT_TPWSLUTSTrip_bmp: case OPT_TPWSLUTSOvrRid_bmp:
        return TpwsFitted(v) || (v.First(OPT_SafetySystem) != 0 && v.First(OPT_SafetyTest) == 2)
                   ? "" : Standing(v, OPT_SafetySystem) + ", so no TPWS is fitted";
    case OPT_TPWSLUTSAlrm_bmp:
        return v.First(OPT_SafetyTest) == 2 ? "" : Standing(v, OPT_SafetyTest) + ", so no full start-up test runs";
    case OPT_Vigl_bmp: case OPT_ViglAlrm_wav: case OPT_ViglAckn_key: case OPT_ViglAcknCycl:
    case OPT_ViglAlrmDela: case OPT_ViglTripDela: case OPT_ViglAcknMode: case OPT_ViglSpeedMode:
    case OPT_ViglTripCncl: case OPT_ViglTripRels:
        return v.First(OPT_Vigl) != 0 ? "" : Standing(v, OPT_Vigl) + ", so no vigilance device is fitted";
    case OPT_SpeedCtrlAlrm: case OPT_SpeedCtrlTrip: case OPT_SpeedCtrlSafe: case OPT_SpeedCtrlAlrm_bmp:
    case OPT_SpeedCtrlAlrm_wav:
        return v.First(OPT_SpeedCtrl) != 0 ? "" : Standing(v, OPT_SpeedCtrl) + ", so no overspeed control is fitted";
    case OPT_ElecPickUpPositions: case OPT_Volt_bmp:
        return v.First(OPT_ElecGap_ThrtlEffect) != 0 ? "" : Standing(v, OPT_ElecGap_ThrtlEffect) + ", so gaps are ignored";
    case OPT_WiprCycl: case OPT_WiprOffPosition: case OPT_WiprDela: case OPT_WiprOn_key: case OPT_WiprOff_key:
    case OPT_Wipr_wav:
        return Fitted(v.First(OPT_Wipr_bmp)) ? "" : KeyName(OPT_Wipr_bmp) + " fits no wiper";
    case OPT_RainDrop1_bmp: case OPT_RainDrop_wav:
        return v.First(OPT_RainDropCount) > 0 ? "" : Standing(v, OPT_RainDropCount) + ", so no raindrops are fitted";
    case OPT_RainDropCount:
        return Fitted(v.First(OPT_RainDrop1_bmp)) ? "" : KeyName(OPT_RainDrop1_bmp) + " fits no raindrop element";
    case OPT_DistancX100_bmp: case OPT_DistancX10_bmp: case OPT_DistancX1_bmp: case OPT_DistancX1_10_bmp:
    case OPT_DistancX1_100_bmp:
        return v.First(OPT_DistancUnit) != -1 ? "" : Standing(v, OPT_DistancUnit) + ", so no odometer is fitted";
    case OPT_CutOffInjctr_ShftAuto_key: case OPT_CutOffInjctr_ShftAuto_bmp: case OPT_TankCapacity:
    case OPT_TankLevlStrt: case OPT_TankFillRate: case OPT_TankLevl_bmp:
        return v.First(OPT_EnginTyp) == 1 || v.First(OPT_EnginTyp) == 2
                   ? "" : Standing(v, OPT_EnginTyp) + ", so there is neither steam nor diesel traction";
    case OPT_TankUsagRate: case OPT_ShftRatios:
        return v.First(OPT_EnginTyp) == 2 ? "" : Standing(v, OPT_EnginTyp) + ", not 2, so there is no diesel";
    case OPT_ShftLoRPMs: case OPT_ShftHiRPMs: case OPT_Shft_bmp: case OPT_ShftUp_key: case OPT_ShftDn_key:
    case OPT_Shft_wav: case OPT_Tach_bmp:
        if (v.First(OPT_EnginTyp) != 2)
            return Standing(v, OPT_EnginTyp) + ", not 2, so there is no diesel";
        return GearboxFitted(v) ? "" : Standing(v, OPT_ShftRatios) + ", so there is no gearbox";
    case OPT_TempRiseMode:
        return v.First(OPT_TempRiseMode) != 2 || GearboxFitted(v)
                   ? "" : "temperature mode 2 needs a diesel with a gearbox (\"EnginTyp=\" 2 and a first \"ShftRatios=\" above 0)";
    case OPT_TempRiseRate: case OPT_TempHiAlrm: case OPT_TempHiTrip: case OPT_TempHiTripEffect: case OPT_Temp_bmp:
    case OPT_TempHiAlrm_bmp: case OPT_TempHiAlrm_wav:
        return TemperatureRuns(v) ? "" : Standing(v, OPT_TempRiseMode) + ", so the engine temperature never changes";
    case OPT_CutOffFrwdMax: case OPT_CutOffBkwdMin: case OPT_CutOffAccuracy: case OPT_CutOffChangSpeedMin:
    case OPT_CutOffChang_SpeedRise: case OPT_CutOffToleranc: case OPT_CutOffFrwd_key: case OPT_CutOffBkwd_key:
    case OPT_CutOffDela: case OPT_CutOff_bmp: case OPT_BoilrPresReg: case OPT_BoilrPresMax: case OPT_BoilrPresMin:
    case OPT_BoilrPresSaf: case OPT_BoilrPres_bmp: case OPT_BoilrLevlMax: case OPT_BoilrFlow_Min:
    case OPT_BoilrLevl_bmp: case OPT_BoilrLevlInjctrFlow_Sec: case OPT_BoilrLevlInjctr_bmp:
    case OPT_BoilrLevlInjctr_key:
        return v.First(OPT_EnginTyp) == 1 ? "" : Standing(v, OPT_EnginTyp) + ", not 1, so there is no steam locomotive";
    default:
        return "";
    }
}

/* A function one key press can have, in the order a press reaches them. */
struct KeyFunction {
    OptionKey   key;
    OptionKey   activator;     /* the key that fits the function, for where to report */
    const char* press;         /* what one press does */
    bool (*active)(const Values&);
};

const KeyFunction KEY_FUNCTIONS[] = {
    {OPT_EnginKill_key, OPT_EnginKill_key, "toggles the engine kill", [](const Values&) { return true; }},
    {OPT_WiprOn_key, OPT_Wipr_bmp, "steps the wiper up one mode",
     [](const Values& v) { return Fitted(v.First(OPT_Wipr_bmp)); }},
    {OPT_WiprOff_key, OPT_Wipr_bmp, "steps the wiper down one mode",
     [](const Values& v) { return Fitted(v.First(OPT_Wipr_bmp)) && v.First(OPT_WiprOff_key) != v.First(OPT_WiprOn_key); }},
    {OPT_AWSAckn_key, OPT_SafetySystem, "acknowledges the AWS (and ends the start-up test)",
     [](const Values& v) { return AwsFitted(v) || v.First(OPT_SafetyTest) > 0; }},
    {OPT_TPWSLUTSTripCncl_key, OPT_SafetySystem, "cancels a TPWS trip", TpwsFitted},
    {OPT_TPWSLUTSOvrRid_key, OPT_SafetySystem, "starts or ends a TPWS override", TpwsFitted},
    {OPT_ViglAckn_key, OPT_Vigl, "acknowledges the vigilance device",
     [](const Values& v) { return v.First(OPT_Vigl) != 0; }},
    {OPT_CutOffFrwd_key, OPT_EnginTyp, "moves the cut-off one unit forward",
     [](const Values& v) { return v.First(OPT_EnginTyp) == 1; }},
    {OPT_CutOffBkwd_key, OPT_EnginTyp, "moves the cut-off one unit backward",
     [](const Values& v) { return v.First(OPT_EnginTyp) == 1; }},
    {OPT_BoilrLevlInjctr_key, OPT_EnginTyp, "switches the injector",
     [](const Values& v) { return v.First(OPT_EnginTyp) == 1; }},
    {OPT_ShftDn_key, OPT_ShftRatios, "shifts down one gear", GearboxFitted},
    {OPT_ShftUp_key, OPT_ShftRatios, "shifts up one gear", GearboxFitted},
    {OPT_CutOffInjctr_ShftAuto_key, OPT_EnginTyp, "switches the automatic mode",
     [](const Values& v) { return v.First(OPT_EnginTyp) == 1 || v.First(OPT_EnginTyp) == 2; }},
};

/* The line-by-line findings. */
class LineChecker {
public:
    LineChecker(const Reading& r, Findings& out) : r_(r), out_(out) {}

    void Run()
    {
        for (size_t i = 0; i < r_.lines.size(); ++i) {
            const ReadLine& line = r_.lines[i];
            if (!line.continuation) {
                if (line.key < 0)
                    Unmatched(line, i == 0);
                else
                    Matched(line);
                ContinuedLine(i);
            }
            if (line.key >= 0)
                setOn_[line.key] = line.line;
        }
        EarlyEnd();
    }

private:
    /* A file line longer than the reader stores is read in pieces. */
    void ContinuedLine(size_t i)
    {
        size_t pieces = 1;
        while (i + pieces < r_.lines.size() && r_.lines[i + pieces].continuation)
            ++pieces;
        if (pieces == 1)
            return;
        Finding& f = out_.Add(r_.lines[i].line, "FP103",
                              "this line is longer than " + std::to_string(CONFIG_LINE_LONGEST) +
                                  " characters and is read as " + std::to_string(pieces) + " lines");
        for (size_t p = 1; p < pieces; ++p) {
            const ReadLine& piece = r_.lines[i + p];
            if (piece.key >= 0)
                Note(f, piece.line, "the piece from column " + std::to_string(piece.offset - r_.lines[i].offset + 1) +
                                        ", " + Shown(piece.text) + ", sets " + KeyName(piece.key));
            else
                Note(f, piece.line, "the piece from column " + std::to_string(piece.offset - r_.lines[i].offset + 1) +
                                        " matches no key and is ignored");
        }
    }

    void Unmatched(const ReadLine& line, bool first)
    {
        const std::string& text = line.text;
        if (first && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            std::string rest = text.substr(3);
            int k = KeyMatchedBy(rest);
            if (!rest.empty() && rest[0] != ';' && k >= 0) {
                Finding& f = out_.Add(line.line, "FP104",
                                      "the file begins with a byte-order mark, so its first line matches no key");
                Note(f, line.line, "the plug-in ignores this line, so it does not set " + KeyName(k) +
                                       "; save the file without a byte-order mark");
            }
            return;
        }
        std::string bare = WithoutCarriageReturn(text);
        if (bare.size() != text.size() && !bare.empty() && KeyMatchedBy(bare) >= 0) {
            int k = KeyMatchedBy(bare);
            Finding& f = out_.Add(line.line, "FP115",
                                  Shown(text) + " matches no key: the carriage return at its end is compared too");
            Note(f, line.line, "the plug-in ignores this line; without the carriage return it would set " + KeyName(k) +
                                   " to 0; write the key in full, with its value");
            return;
        }
        std::string trimmed = TrimLeft(bare);
        if (trimmed.empty() || trimmed[0] == ';' || (first && NamesLibrary(trimmed)))
            return;
        if (trimmed.size() != bare.size()) {
            int k = KeyMatchedBy(trimmed);
            if (k >= 0) {
                Finding& f = out_.Add(line.line, "FP112",
                                      "a space before " + KeyName(k) + " makes the line match no key");
                Note(f, line.line, "the plug-in ignores this line, so it does not set " + KeyName(k) +
                                       "; remove the space before the key");
                return;
            }
        }
        if (CaseSlip(line, trimmed) || MissingEquals(line, trimmed) || Typo(line, trimmed))
            return;
        Finding& f = out_.Add(line.line, "FP110", Shown(bare) + " matches no key");
        Note(f, line.line, "the plug-in ignores this line; begin a comment with \";\"");
    }

    /* A first line that names the plug-in's library, as hosts that read this file to find the plug-in want. */
    static bool NamesLibrary(const std::string& text)
    {
        return text.size() > 4 && Lower(text.substr(text.size() - 4)) == ".dll";
    }

    bool CaseSlip(const ReadLine& line, const std::string& text)
    {
        std::string lower = Lower(text);
        for (int k = 0; k < OPTION_COUNT; ++k) {
            std::string key = Lower(KeyText(k));
            if (lower.compare(0, key.size(), key) == 0) {
                Finding& f = out_.Add(line.line, "FP111",
                                      Shown(text.substr(0, key.size())) + " matches no key: keys are case-sensitive; did you mean " +
                                          KeyName(k) + "?");
                Note(f, line.line, "the plug-in ignores this line, so it does not set " + KeyName(k));
                return true;
            }
        }
        return false;
    }

    bool MissingEquals(const ReadLine& line, const std::string& text)
    {
        int best = -1;
        size_t bestLength = 0;
        for (int k = 0; k < OPTION_COUNT; ++k) {
            std::string name = KeyText(k);
            name.pop_back();
            if (text.compare(0, name.size(), name) != 0 || name.size() <= bestLength)
                continue;
            char next = text.size() > name.size() ? text[name.size()] : ' ';
            if (std::isalnum(static_cast<unsigned char>(next)) || next == '.' || next == '=')
                continue;
            best = k;
            bestLength = name.size();
        }
        if (best < 0)
            return false;
        Finding& f = out_.Add(line.line, "FP113",
                              "\"=\" missing after " + Quoted(text.substr(0, bestLength)) + ": the line matches no key");
        Note(f, line.line, "the plug-in ignores this line, so it does not set " + KeyName(best) + "; write " +
                               KeyName(best) + " followed by the value");
        return true;
    }

    bool Typo(const ReadLine& line, const std::string& text)
    {
        size_t equals = text.find('=');
        std::string written = equals == std::string::npos ? text.substr(0, text.find_first_of(" \t0123456789-"))
                                                           : text.substr(0, equals + 1);
        if (written.size() < 3)
            return false;
        int best = -1;
        size_t bestDistance = 3;
        for (int k = 0; k < OPTION_COUNT; ++k) {
            std::string key = KeyText(k);
            if (equals == std::string::npos)
                key.pop_back();
            size_t d = EditDistance(written, key, false);
            if (d < bestDistance && d * 4 < key.size()) {
                best = k;
                bestDistance = d;
            }
        }
        if (best < 0)
            return false;
        Finding& f = out_.Add(line.line, "FP114",
                              Quoted(written) + " matches no key; did you mean " + KeyName(best) + "?");
        Note(f, line.line, "the plug-in ignores this line, so it does not set " + KeyName(best));
        return true;
    }

    void Matched(const ReadLine& line)
    {
        const int k = line.key;
        const std::string text = line.text.substr(0, std::strlen(line.text.c_str()));
        const size_t keyLength = KeyText(k).size();
        if (text.size() < keyLength) {
            Finding& f = out_.Add(line.line, "FP120",
                                  text.empty() ? "a line that begins with a NUL byte is a beginning of every key"
                                               : Shown(text) + " is only the beginning of " + KeyName(k));
            Note(f, line.line, "the plug-in sets " + KeyName(k) + " to 0" +
                                   (setOn_[k] ? ", in place of the values of line " + std::to_string(setOn_[k]) : "") +
                                   "; write the key in full with its value");
            return;
        }
        if (setOn_[k] != 0) {
            Finding& f = out_.Add(line.line, "FP144",
                                  KeyName(k) + " is set again: this line's values replace those of line " +
                                      std::to_string(setOn_[k]));
            Note(f, setOn_[k], "set first here");
        }
        if (text.size() < line.text.size()) {
            Finding& f = out_.Add(line.line, "FP121",
                                  "a NUL byte at column " + std::to_string(text.size() + 1) + " ends this line");
            Note(f, line.line, "the plug-in ignores the rest of the line");
        }
        LineValues(line, text);
    }

    void LineValues(const ReadLine& line, const std::string& text)
    {
        const int k = line.key;
        const KeyReference& ref = ReferenceOf(k);
        const auto& values = line.values;
        const StoredValue& last = values.back();
        std::string rest = WithoutCarriageReturn(text.substr(static_cast<size_t>(last.end)));
        std::string restTrimmed = TrimLeft(rest);
        bool restHasDigits = restTrimmed.find_first_of("0123456789") < restTrimmed.find(';');
        std::string firstSpan = text.substr(static_cast<size_t>(values[0].from),
                                            static_cast<size_t>(values[0].end - values[0].from));

        if (values.size() == 1 && firstSpan.empty()) {
            if (restHasDigits) {
                Finding& f = out_.Add(line.line, "FP130",
                                      "the value of " + KeyName(k) + " ends before its digits: " + Shown(rest) +
                                          " is not read");
                Note(f, line.line, "the plug-in sets " + KeyName(k) + " to 0; write the digits straight after \"=\"");
            } else if (commands[k].defaultValue != 0) {
                Finding& f = out_.Add(line.line, "FP140",
                                      KeyName(k) + " has no value, so it holds 0, not its default " +
                                          std::to_string(commands[k].defaultValue));
                Note(f, line.line, "write the value after \"=\", or remove the line to keep the default");
            }
            return;
        }
        if (!rest.empty() && rest[0] != ';' && (!IsBlank(rest[0]) || restHasDigits)) {
            Finding& f = out_.Add(line.line, "FP131",
                                  "the values of " + KeyName(k) + " end at " + Shown(rest.substr(0, 1)) +
                                      ": the rest of the line, " + Shown(rest) + ", is ignored");
            Note(f, line.line, "the plug-in reads " + KeyName(k) + " as " + ListOf(Stored(values)) +
                                   "; begin a comment after the values with a space or \";\"");
        }
        bool emptyTold = false;
        for (size_t i = 0; i < values.size(); ++i) {
            std::string span = text.substr(static_cast<size_t>(values[i].from),
                                           static_cast<size_t>(values[i].end - values[i].from));
            std::string digits;
            for (char c : span)
                if (c != '-')
                    digits += c;
            if (digits.empty() && !emptyTold && values.size() > 1) {
                emptyTold = true;
                Finding& f = out_.Add(line.line, "FP141",
                                      "value " + std::to_string(i + 1) + " of " + KeyName(k) + " is empty and reads as 0");
                Note(f, line.line, i + 1 == values.size() ? "a comma at the end adds a value of 0; remove it"
                                                          : "write the value between the commas");
            }
            size_t minus = span.find('-');
            if (minus != std::string::npos && (minus != 0 || span.find('-', 1) != std::string::npos)) {
                Finding& f = out_.Add(line.line, "FP133",
                                      "a \"-\" inside " + Quoted(span) + " makes the whole number negative");
                Note(f, line.line, "the plug-in reads it as " + std::to_string(values[i].value));
            }
            std::string magnitude = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
            const char* limit = minus == std::string::npos ? "2147483647" : "2147483648";
            if (magnitude.size() > 10 || (magnitude.size() == 10 && magnitude > limit)) {
                Finding& f = out_.Add(line.line, "FP132",
                                      Quoted(span) + " is beyond the 32-bit range");
                Note(f, line.line, "the plug-in reads it as " + std::to_string(values[i].value));
            }
        }
        if (ref.read > 0 && values.size() > static_cast<size_t>(ref.read)) {
            Finding& f = out_.Add(line.line, "FP142",
                                  KeyName(k) + " reads " + ValuesReadText(ref) + " of the " +
                                      std::to_string(values.size()) + " given");
            std::vector<int32_t> ignored = Stored(values);
            ignored.erase(ignored.begin(), ignored.begin() + ref.read);
            Note(f, line.line, "the plug-in ignores " + ListOf(ignored));
        }
    }

    static std::vector<int32_t> Stored(const std::vector<StoredValue>& values)
    {
        std::vector<int32_t> out;
        for (const StoredValue& v : values)
            out.push_back(v.value);
        return out;
    }

    /* Where the reader stopped before the end of the file, and what it never read. */
    void EarlyEnd()
    {
        const std::string& bytes = *r_.bytes;
        if (r_.cursor >= bytes.size())
            return;
        int stop = LineAt(r_, r_.cursor);
        std::vector<std::pair<int, int>> unread;   /* line, and the key it would set */
        for (size_t l = static_cast<size_t>(stop); l < r_.lineStarts.size(); ++l) {
            size_t start = r_.lineStarts[l];
            size_t end = l + 1 < r_.lineStarts.size() ? r_.lineStarts[l + 1] - 1 : bytes.size();
            std::string text = WithoutCarriageReturn(bytes.substr(start, end - start));
            if (!text.empty() && text[0] != ';' && KeyMatchedBy(text) >= 0)
                unread.push_back({static_cast<int>(l + 1), KeyMatchedBy(text)});
        }
        if (unread.empty())
            return;
        bool longLine = !r_.lines.empty() && r_.lines.back().text.size() == CONFIG_LINE_LONGEST &&
                        r_.lines.back().line == stop;
        std::string below = Plural(unread.size(), "key line", "key lines") + " below it " +
                            (unread.size() == 1 ? "is" : "are") + " never read";
        Finding& f = longLine
                         ? out_.Add(stop, "FP102",
                                    "this line is exactly " + std::to_string(CONFIG_LINE_LONGEST) +
                                        " characters long, so its line feed reads as an empty line and the reading stops; " +
                                        below)
                         : out_.Add(stop, "FP101", "the reading stops at this empty line; " + below);
        Note(f, stop, longLine ? "shorten the line" : "remove the empty line, or end the lines with a carriage return too");
        for (const auto& [l, k] : unread)
            Note(f, l, "never read, so it does not set " + KeyName(k));
    }

    const Reading& r_;
    Findings& out_;
    std::vector<int> setOn_ = std::vector<int>(OPTION_COUNT, 0);   /* the line that last set each key; 0 none */
};

/* The findings on the values the plug-in holds after the reading. */
class ValueChecker {
public:
    ValueChecker(const Values& v, Findings& out) : v_(v), out_(out) {}

    void Run()
    {
        Ranges();
        Modes();
        HornTimes();
        NoEffect();
        SharedIndices(ValueKind::Element, "FP151", "panel element");
        SharedIndices(ValueKind::Sound, "FP152", "sound");
        Raindrops();
        SharedKeys();
    }

private:
    bool Active(int k) const { return NoEffectReason(k, v_).empty(); }

    void Ranges()
    {
        for (int k = 0; k < OPTION_COUNT; ++k) {
            if (!v_.Set(k))
                continue;
            const KeyReference& ref = ReferenceOf(k);
            for (size_t i = 0; i < v_.Count(k) && (ref.read == 0 || i < static_cast<size_t>(ref.read)); ++i) {
                ValueKind kind = KindOf(ref, static_cast<int>(i));
                int32_t value = v_.Entry(k, i);
                if ((kind != ValueKind::Element && kind != ValueKind::Sound) || value == -1 || Fitted(value))
                    continue;
                const char* what = kind == ValueKind::Element ? "panel element" : "sound";
                Finding& f = out_.Add(v_.Line(k), "FP150",
                                      std::string(what) + " " + std::to_string(value) + " of " + KeyName(k) +
                                          " is outside 0 to 255");
                Note(f, v_.Line(k), std::string("the plug-in counts it as not fitted and writes nothing there; use -1 for none"));
            }
        }
    }

    void Modes()
    {
        for (int k = 0; k < OPTION_COUNT; ++k) {
            const KeyReference& ref = ReferenceOf(k);
            if (!v_.Set(k) || ref.kinds[0] != ValueKind::Mode || OptionOf(ref, v_.First(k)) != nullptr)
                continue;
            std::string listed;
            for (size_t i = 0; i < ref.options.size(); ++i)
                listed += (i ? ", " : "") + std::to_string(ref.options[i].value);
            Finding& f = out_.Add(v_.Line(k), "FP160",
                                  Quoted(KeyText(k) + std::to_string(v_.First(k))) + " is none of the values listed (" + listed +
                                      ")");
            Note(f, v_.Line(k), std::string("the plug-in treats it as any other value: ") + ref.otherwise);
        }
    }

    void HornTimes()
    {
        if (!v_.Set(OPT_Klaxon_bmp) || !Fitted(v_.First(OPT_Klaxon_bmp)) || v_.Count(OPT_Klaxon_bmp) > 1)
            return;
        Finding& f = out_.Add(v_.Line(OPT_Klaxon_bmp), "FP143",
                              "the horn lamp has no lamp times, so it never lights");
        Note(f, v_.Line(OPT_Klaxon_bmp), "give the times for horn 0 and horn 1 in milliseconds after the element, as \"" +
                                              KeyText(OPT_Klaxon_bmp) + std::to_string(v_.First(OPT_Klaxon_bmp)) +
                                              ",500,800\"");
    }

    /* One finding for each switch that leaves keys set in the file without effect. */
    void NoEffect()
    {
        std::map<std::string, std::vector<int>> byReason;
        std::vector<std::string> order;
        for (int k = 0; k < OPTION_COUNT; ++k) {
            if (!v_.Set(k))
                continue;
            std::string reason = NoEffectReason(k, v_);
            if (reason.empty())
                continue;
            if (byReason.find(reason) == byReason.end())
                order.push_back(reason);
            byReason[reason].push_back(k);
        }
        for (const std::string& reason : order) {
            std::vector<int> keys = byReason[reason];
            std::sort(keys.begin(), keys.end(), [&](int a, int b) { return v_.Line(a) < v_.Line(b); });
            std::string what = keys.size() == 1 ? KeyName(keys[0]) + " has"
                                                : KeyName(keys[0]) + " and " + Plural(keys.size() - 1, "other key", "other keys") +
                                                      " have";
            Finding& f = out_.Add(v_.Line(keys[0]), "FP161", what + " no effect: " + reason);
            for (size_t i = 1; i < keys.size(); ++i)
                Note(f, v_.Line(keys[i]), KeyName(keys[i]) + " has no effect either");
        }
    }

    /* Every fitted panel element or sound that a working key names. */
    struct Use {
        int     key;
        size_t  value;
        int32_t index;
    };
    std::vector<Use> Uses(ValueKind kind) const
    {
        std::vector<Use> uses;
        for (int k = 0; k < OPTION_COUNT; ++k) {
            if (!Active(k) || k == OPT_RainDrop1_bmp || k == OPT_RainDrop_wav)
                continue;
            const KeyReference& ref = ReferenceOf(k);
            for (size_t i = 0; i < v_.Count(k) && i < static_cast<size_t>(ref.read); ++i)
                if (KindOf(ref, static_cast<int>(i)) == kind && Fitted(v_.Entry(k, i)))
                    uses.push_back({k, i, v_.Entry(k, i)});
        }
        if (kind == ValueKind::Element && !Fitted(v_.First(OPT_Klaxon_bmp)))
            uses.erase(std::remove_if(uses.begin(), uses.end(), [](const Use& u) { return u.key == OPT_Klaxon_bmp; }),
                       uses.end());
        if (kind == ValueKind::Element && !Fitted(v_.First(OPT_CarDrsOpenLeftRght_bmp)))
            uses.erase(std::remove_if(uses.begin(), uses.end(),
                                      [](const Use& u) { return u.key == OPT_CarDrsOpenLeftRght_bmp; }),
                       uses.end());
        return uses;
    }

    static std::string UseName(const Use& u)
    {
        return KeyName(u.key) + (u.value == 0 ? "" : " (value " + std::to_string(u.value + 1) + ")");
    }

    void SharedIndices(ValueKind kind, const char* code, const char* what)
    {
        std::map<int32_t, std::vector<Use>> byIndex;
        for (const Use& u : Uses(kind))
            byIndex[u.index].push_back(u);
        for (const auto& [index, uses] : byIndex) {
            if (uses.size() < 2)
                continue;
            std::string names;
            int line = 0;
            for (size_t i = 0; i < uses.size(); ++i) {
                names += (i == 0 ? "" : i + 1 == uses.size() ? " and " : ", ") + UseName(uses[i]);
                line = std::max(line, v_.Line(uses[i].key));
            }
            Finding& f = out_.Add(line, code,
                                  std::string(what) + " " + std::to_string(index) + " is used by " + names);
            Note(f, line, kind == ValueKind::Element ? "each writes its own value there, and the element shows the last one written"
                                                     : "each starts and stops the same sound");
        }
    }

    void Raindrops()
    {
        int32_t first = v_.First(OPT_RainDrop1_bmp);
        int32_t count = v_.First(OPT_RainDropCount);
        if (Fitted(first) && count > 0) {
            int line = std::max(v_.Line(OPT_RainDrop1_bmp), v_.Line(OPT_RainDropCount));
            int64_t last = int64_t(first) + count - 1;
            if (last >= ATS_ARRAY_SIZE) {
                Finding& f = out_.Add(line, "FP154",
                                      "raindrop elements " + std::to_string(first) + " to " + std::to_string(last) +
                                          " reach past element 255");
                Note(f, line, "the plug-in fits only the " + std::to_string(ATS_ARRAY_SIZE - first) +
                                  " drops up to element 255");
                last = ATS_ARRAY_SIZE - 1;
            }
            Overlaps(ValueKind::Element, first, last, line, "raindrop elements", "panel element");
        }
        int32_t sound = v_.First(OPT_RainDrop_wav);
        if (Fitted(sound) && count > 0 && v_.Count(OPT_RainDrop_wav) > 1 && v_.Entry(OPT_RainDrop_wav, 1) > 1) {
            int line = v_.Line(OPT_RainDrop_wav);
            int64_t last = int64_t(sound) + v_.Entry(OPT_RainDrop_wav, 1) - 1;
            if (last >= ATS_ARRAY_SIZE) {
                Finding& f = out_.Add(line, "FP154",
                                      "raindrop sounds " + std::to_string(sound) + " to " + std::to_string(last) +
                                          " reach past sound 255");
                Note(f, line, "the plug-in chooses only among sounds " + std::to_string(sound) + " to 255");
                last = ATS_ARRAY_SIZE - 1;
            }
            Overlaps(ValueKind::Sound, sound, last, line, "raindrop sounds", "sound");
        }
    }

    void Overlaps(ValueKind kind, int32_t first, int64_t last, int line, const char* range, const char* what)
    {
        std::vector<Use> inside;
        for (const Use& u : Uses(kind))
            if (u.index >= first && u.index <= last)
                inside.push_back(u);
        if (inside.empty())
            return;
        std::string names;
        for (size_t i = 0; i < inside.size(); ++i)
            names += (i == 0 ? "" : i + 1 == inside.size() ? " and " : ", ") + UseName(inside[i]) + " (" +
                     std::to_string(inside[i].index) + ")";
        Finding& f = out_.Add(line, "FP153",
                              std::string(range) + " " + std::to_string(first) + " to " + std::to_string(last) +
                                  " take in the " + what + " of " + names);
        Note(f, line, kind == ValueKind::Element ? "a drop writes 1 and the wiper 0 there, over what the other key shows"
                                                 : "a drop plays that sound too");
    }

    void SharedKeys()
    {
        std::map<int32_t, std::vector<const KeyFunction*>> byNumber;
        for (const KeyFunction& fn : KEY_FUNCTIONS)
            if (v_.First(fn.key) != -1 && fn.active(v_))
                byNumber[v_.First(fn.key)].push_back(&fn);
        for (const auto& [number, fns] : byNumber) {
            if (fns.size() < 2)
                continue;
            /* The acknowledge key that also cancels a TPWS trip is the designed default. */
            if (fns.size() == 2 && fns[0]->key == OPT_AWSAckn_key && fns[1]->key == OPT_TPWSLUTSTripCncl_key)
                continue;
            std::string names, presses;
            int line = 0;
            for (size_t i = 0; i < fns.size(); ++i) {
                const char* sep = i == 0 ? "" : i + 1 == fns.size() ? " and " : ", ";
                names += sep + KeyName(fns[i]->key);
                presses += sep + std::string(fns[i]->press);
                line = std::max({line, v_.Line(fns[i]->key), v_.Line(fns[i]->activator)});
            }
            Finding& f = out_.Add(line, "FP155",
                                  "key " + std::to_string(number) + " is bound to " + names);
            Note(f, line, "one press " + presses);
        }
    }

    const Values& v_;
    Findings& out_;
};

Error Unreadable(const std::filesystem::path& file)
{
    return Error(Utf8(file), 0, "cannot read the file");
}

} // namespace

int CheckResult::Errors() const
{
    return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                          [](const Diagnostic& d) { return d.severity == "error"; }));
}

int CheckResult::Warnings() const
{
    return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                          [](const Diagnostic& d) { return d.severity == "warning"; }));
}

CheckResult CheckConfig(const std::filesystem::path& file)
{
    CheckResult result;
    std::string bytes;
    if (!ReadFileToString(file, &bytes))
        throw Unreadable(file);
    Reading reading;
    reading.bytes = &bytes;
    reading.lineStarts.push_back(0);
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && i + 1 < bytes.size())
            reading.lineStarts.push_back(i + 1);
    const ConfigObserver observer{&reading, ObserveLine, ObserveKey, ObserveValue};
    ConfigValues read;
    if (!ReadConfigValues(file, read, &observer))
        throw Unreadable(file);

    for (int k = 0; k < OPTION_COUNT; ++k) {
        result.values[k].values = read[k];
        result.values[k].line = 0;
    }
    for (const ReadLine& line : reading.lines)
        if (line.key >= 0)
            result.values[line.key].line = line.line;

    Findings findings;
    LineChecker(reading, findings).Run();
    Values values{&result.values};
    ValueChecker(values, findings).Run();
    result.diagnostics = findings.InLineOrder();
    return result;
}

void IgnoreCodes(CheckResult& result, const std::vector<std::string>& codes)
{
    std::vector<Diagnostic> kept;
    bool dropping = false;
    for (const Diagnostic& d : result.diagnostics) {
        if (!d.code.empty())
            dropping = std::find(codes.begin(), codes.end(), d.code) != codes.end();
        if (!dropping)
            kept.push_back(d);
    }
    result.diagnostics = std::move(kept);
}

int CheckStatus(const CheckResult& result, bool strict)
{
    if (result.Errors() > 0 || (strict && result.Warnings() > 0))
        return EXIT_FAILED;
    return EXIT_OK;
}

std::string FormatDiagnostics(const std::string& file, const CheckResult& result)
{
    std::ostringstream out;
    for (const Diagnostic& d : result.diagnostics) {
        out << file;
        if (d.line > 0)
            out << ':' << d.line;
        out << ": " << d.severity << ": " << d.message;
        if (!d.code.empty())
            out << " [" << d.code << ']';
        out << '\n';
    }
    int errors = result.Errors(), warnings = result.Warnings();
    out << file << ": " << errors << (errors == 1 ? " error, " : " errors, ") << warnings
        << (warnings == 1 ? " warning\n" : " warnings\n");
    return out.str();
}

std::string FormatJson(const std::string& file, const CheckResult& result)
{
    nlohmann::ordered_json doc;
    doc["file"] = file;
    doc["diagnostics"] = nlohmann::ordered_json::array();
    for (const Diagnostic& d : result.diagnostics) {
        nlohmann::ordered_json entry;
        entry["line"] = d.line > 0 ? nlohmann::ordered_json(d.line) : nlohmann::ordered_json(nullptr);
        entry["severity"] = d.severity;
        entry["message"] = d.message;
        if (!d.code.empty())
            entry["code"] = d.code;
        doc["diagnostics"].push_back(entry);
    }
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (int k = 0; k < OPTION_COUNT; ++k) {
        const EffectiveValue& v = result.values[k];
        values[KeyText(k)] = {{"values", v.values},
                              {"line", v.line > 0 ? nlohmann::ordered_json(v.line) : nlohmann::ordered_json(nullptr)}};
    }
    doc["values"] = values;
    return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string FormatValues(const std::string& file, const CheckResult& result)
{
    size_t width = 0;
    for (int k = 0; k < OPTION_COUNT; ++k)
        width = std::max(width, KeyText(k).size());
    std::ostringstream out;
    out << "What the plug-in holds after reading " << file << ":\n";
    for (int k = 0; k < OPTION_COUNT; ++k) {
        const EffectiveValue& v = result.values[k];
        std::string list = ListOf(v.values);
        out << KeyText(k) << std::string(width + 2 - KeyText(k).size(), ' ') << list
            << std::string(list.size() < 12 ? 12 - list.size() : 1, ' ')
            << (v.line > 0 ? "line " + std::to_string(v.line) : std::string("default")) << '\n';
    }
    return out.str();
}

void AddCheckCommand(CLI::App& app, int& status)
{
    struct Options {
        std::string file;
        bool json = false;
        bool strict = false;
        bool values = false;
        std::vector<std::string> ignored;
    };
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand("check", "Explain what the plug-in will make of an ATS.cfg, line by line");
    cmd->add_option("FILE", options->file, "the configuration file")->required();
    cmd->add_flag("--json", options->json, "print one JSON object: the findings and the value of every key");
    cmd->add_flag("--strict", options->strict, "fail on warnings too");
    cmd->add_flag("--values", options->values, "print the value of every key and the line that set it");
    cmd->add_option("--ignore", options->ignored, "leave out the findings of these codes (FP110,FP155 ...)")
        ->delimiter(',');
    cmd->callback([options, &status] {
        UseBinaryOutput();
        CheckResult result;
        try {
            result = CheckConfig(PathOf(options->file));
        } catch (const Error& e) {
            status = ReportError(e);
            return;
        }
        IgnoreCodes(result, options->ignored);
        std::string text = options->json     ? FormatJson(options->file, result)
                           : options->values ? FormatValues(options->file, result)
                                             : FormatDiagnostics(options->file, result);
        std::fwrite(text.data(), 1, text.size(), stdout);
        status = CheckStatus(result, options->strict);
    });
}

} // namespace footplate
