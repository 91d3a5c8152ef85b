/*
** The findings catalogue (see findings.h).
*/
#include "findings.h"

#include "common/text.h"
#include "confload.h"

#include <algorithm>

namespace footplate {

/* Errors are findings by which the plug-in silently drops what the author
   wrote for a key (a line it never reads or cannot match, a value it reads as
   0, an element it will not show); warnings are those where it reads the line
   but makes of it something other than, or less than, what is written. */
const std::vector<FindingKind>& FindingKinds()
{
    static const std::vector<FindingKind> kinds = {
        {Code::FP101, "FP101", "error", "An empty line ends the reading",
         "In a file whose lines end in a bare line feed, the first empty line ends the reading: every key below it keeps "
         "its default, so a system configured there is silently missing.",
         "Remove the empty lines, or save the file with carriage-return and line-feed line ends (a blank line then holds "
         "one character and does not end the reading)."},
        {Code::FP102, "FP102", "error", "A line of exactly 1,022 characters ends the reading",
         "The reader stores at most 1,022 characters of a line; when a line has exactly that many, its line feed is read "
         "as an empty line of its own, which ends the reading.",
         "Shorten the line."},
        {Code::FP103, "FP103", "warning", "A line longer than 1,022 characters is read as two or more",
         "The characters past the 1,022nd form a line of their own, which may match a key and set it.",
         "Shorten the line; keep comments short."},
        {Code::FP104, "FP104", "error", "A byte-order mark hides the first key",
         "The three bytes of a UTF-8 byte-order mark stand before the first key, so the first line matches no key.",
         "Save the file as plain ASCII or UTF-8 without a byte-order mark."},
        {Code::FP105, "FP105", "error", "The file is saved as UTF-16",
         "The plug-in reads the file byte by byte as ASCII. In UTF-16 every other byte of a plain character is NUL, "
         "and a NUL byte ends a line's text, so no key is read as written: a line that begins with a NUL byte sets "
         "\"SafetySystem=\" to 0, and the others match nothing or only the beginning of a key.",
         "Save the file as ASCII or as UTF-8 without a byte-order mark (in Windows Notepad: Save As, with the "
         "encoding \"ANSI\" or \"UTF-8\")."},
        {Code::FP106, "FP106", "warning", "The train's ats.cfg, not the plug-in's ATS.cfg",
         "A train folder's ats.cfg holds one line, the path of the plug-in's library, for the simulator to load it; "
         "the plug-in reads its keys from the ATS.cfg beside that library. A file that names a library and sets no "
         "key is the train's, and checking it says nothing of the plug-in's configuration. (When the library stands "
         "in the train folder itself, the two are one file, and with no key every system is off.)",
         "Check the file the message names, the library's own path with \"cfg\" for its last three letters."},
        {Code::FP110, "FP110", "warning", "A line matches no key",
         "The line is ignored. It is no key the plug-in knows, nor close to one, nor written like one (FP117).",
         "Begin comments with \";\"; check the key against `footplate keys`."},
        {Code::FP111, "FP111", "error", "A key in the wrong letter case",
         "Keys are compared exactly: a key written in other letter case matches nothing and the line is ignored.",
         "Write the key exactly as the reference shows it."},
        {Code::FP112, "FP112", "error", "A space before the key",
         "The key must begin the line; with a space or tab before it the line matches nothing and is ignored.",
         "Remove the space before the key."},
        {Code::FP113, "FP113", "error", "The \"=\" after a key is missing",
         "Every key ends in \"=\"; without it the line matches nothing and is ignored.",
         "Write the key with its \"=\" and the value straight after it."},
        {Code::FP114, "FP114", "error", "A misspelt key",
         "The line is one or two letters away from a key and matches nothing; it is ignored.",
         "Correct the key as the message suggests."},
        {Code::FP115, "FP115", "warning", "A carriage return makes a key fragment match nothing",
         "A line that is only the beginning of a key would set that key to 0; with a carriage return at its end it "
         "matches nothing instead, so the same line acts differently with other line ends.",
         "Write the key in full with its value, or remove the line."},
        {Code::FP116, "FP116", "error", "A key written by its natural name",
         "The line names a key as one would speak of it, but the plug-in knows it by another text: the horn lamp is "
         "\"Klaxon.bmp,0ms,1ms=\", not \"Klaxon.bmp=\"; both door lamps are \"CarDrsOpenLeft,Rght.bmp=\"; the AWS "
         "acknowledge key is \"AWSAckn.key=\", not \"AWSAlrm.key=\". The line matches nothing and what it sets is "
         "not fitted.",
         "Write the key as the message suggests; `footplate keys` shows the values it takes."},
        {Code::FP117, "FP117", "error", "A line written like a key matches none",
         "The line has a key's shape (a name ending in \".bmp\", \".wav\" or \".key\", or beginning with the first "
         "word of a key, such as AWS, Vigl or Shft, followed by \"=\"), but it is no key the plug-in knows, nor close "
         "to one. It is ignored, so what it was meant to fit is silently missing.",
         "Find the key with `footplate keys WORD`, or begin the line with \";\" if it is a comment."},
        {Code::FP120, "FP120", "error", "A line that is only the beginning of a key",
         "A line no longer than a key that agrees with its beginning matches it: \"Vigl\" sets \"Vigl=\" to 0, "
         "\"AWS\" sets the first key that begins so (\"AWSAlrm.bmp=\") to 0, and a line beginning with a NUL byte "
         "sets \"SafetySystem=\" to 0. This can switch a system off or fit element 0.",
         "Write the key in full with its value, or make the line a comment."},
        {Code::FP121, "FP121", "warning", "A NUL byte inside a line",
         "A NUL byte ends the line's text: the characters after it are neither matched nor read as values.",
         "Remove the NUL byte (often left by an editor saving in UTF-16)."},
        {Code::FP130, "FP130", "error", "The value ends before its digits",
         "Values must follow the \"=\" at once: any character other than a digit, \"-\" or \",\" ends them, so "
         "\"Vigl.bmp= 12\" reads 0.",
         "Write the digits straight after the \"=\"."},
        {Code::FP131, "FP131", "warning", "Characters after the values are ignored",
         "The values end at the first character other than a digit, \"-\" or \",\": \"1.5\" reads 1, "
         "\"3000ms\" reads 3000, and a number after a space is not read.",
         "Write whole numbers only; put a comment after a space or a \";\"."},
        {Code::FP132, "FP132", "warning", "A number beyond the 32-bit range",
         "A number beyond -2147483648 to 2147483647 is read as the nearest end of that range.",
         "Use a number within the range."},
        {Code::FP133, "FP133", "warning", "A \"-\" inside a number",
         "A \"-\" anywhere in a value makes the whole value negative: \"5-3\" reads -53.",
         "Write the minus sign only before the digits."},
        {Code::FP134, "FP134", "warning", "A decimal point in a time in milliseconds",
         "Times are whole milliseconds, and a \".\" ends the values: \"AWSAcknDela=2.7\" reads 2 milliseconds, most "
         "likely meant as 2.7 seconds, 2700.",
         "Write the time in whole milliseconds, as the message suggests."},
        {Code::FP135, "FP135", "warning", "A time that reads as the other unit",
         "Every time has a range that the equipment it sets makes plausible (see \"Plausible times\" above). A value "
         "far outside it that falls inside it read in the other unit was most likely written in that unit: "
         "\"ViglAcknCycl=60\" is 60 milliseconds, not 60 seconds, and \"TPWSLUTSRelsDela=60000\" is 60,000 seconds. "
         "The plug-in takes the value as written, in the key's own unit.",
         "Write the time in the key's unit, as the message suggests: milliseconds, or seconds for the two TPWS delays."},
        {Code::FP140, "FP140", "warning", "A key with no value",
         "A key with nothing after its \"=\" holds 0, not its default; for an element or sound that fits element 0.",
         "Write the value, or remove the line to keep the default."},
        {Code::FP141, "FP141", "warning", "An empty value in a list",
         "Two commas together, or a comma at the end, give a value of 0; in a list that adds an entry (for example a "
         "pick-up at 0 m).",
         "Write every value, and no comma after the last."},
        {Code::FP142, "FP142", "warning", "More values than the key reads",
         "The plug-in reads only the values the reference lists for the key; the rest have no effect.",
         "Remove the extra values, or check whether they belong to another key."},
        {Code::FP143, "FP143", "error", "A horn lamp with no lamp times",
         "Without a second value the horn lamp never lights.",
         "Give the lamp times for horn 0 and horn 1 in milliseconds after the element."},
        {Code::FP144, "FP144", "warning", "A key set twice",
         "The later line's values replace all of the earlier line's values.",
         "Keep one line per key."},
        {Code::FP145, "FP145", "warning", "First gear gives no power from a stand",
         "At a stand the engine turns at 0 revolutions. Below the first gear's \"ShftLoRPMs=\" value the gear delivers "
         "power in proportion to the revolutions, so with a first value above 0 it delivers none from a stand: the "
         "train cannot start in first gear, and the automatic gearbox, which always starts in first gear, never "
         "moves it.",
         "Make the first value of \"ShftLoRPMs=\" 0, so that first gear gives full power from a stand."},
        {Code::FP150, "FP150", "error", "A panel element or sound outside 0 to 255",
         "The host has 256 panel elements and 256 sounds; any other index counts as not fitted and the plug-in writes "
         "nothing there.",
         "Use an index from 0 to 255, or -1 for none."},
        {Code::FP151, "FP151", "warning", "One panel element used by two keys",
         "Both keys write the element, and it shows whichever wrote last.",
         "Give each key its own element."},
        {Code::FP152, "FP152", "warning", "One sound used by two keys",
         "Both keys start and stop the same sound, so one can cut the other off.",
         "Give each key its own sound."},
        {Code::FP153, "FP153", "warning", "Raindrops overlapping other elements or sounds",
         "Raindrops take the elements from \"RainDrop1.bmp=\" on, one per drop, and the raindrop sound variants the "
         "sounds from \"RainDrop.wav=\" on; drops and the wiper write over whatever else uses them.",
         "Move the raindrops, or the other element or sound, so that they do not overlap."},
        {Code::FP154, "FP154", "warning", "Raindrops reaching past 255",
         "Drops or sound variants past index 255 are not fitted.",
         "Lower \"RainDropCount=\" or the first element, or the number of sound variants."},
        {Code::FP155, "FP155", "warning", "One key bound to several functions",
         "A key press reaches every function; each acts on the keys configured for it, so one press does all of them. "
         "The notes name the line that sets each key, or, for a key that keeps its default, the line that fits its "
         "function. The acknowledge key that also cancels a TPWS trip (both key 0 by default) is the designed default and not "
         "reported.",
         "Give each function its own key number, unless one press is meant to do both."},
        {Code::FP160, "FP160", "warning", "A mode value that is none of those listed",
         "A mode key compares with the values listed; any other value takes the branch the reference names for it.",
         "Use one of the listed values."},
        {Code::FP161, "FP161", "warning", "Keys with no effect because their system is off",
         "The keys are read, but the system they belong to is switched off (or not fitted), so they do nothing. One "
         "finding names the switch; notes list the other keys.",
         "Switch the system on (the message names the key), or remove the keys."},
    };
    return kinds;
}

Finding& Findings::Add(int line, Code code, const std::string& message, int key)
{
    const FindingKind& kind = FindingKinds()[static_cast<size_t>(code)];
    Alike& alike = alike_[{code, key}];
    alike.lastLine = line;
    if (++alike.seen > (key >= 0 ? SHOWN_ALIKE : SHOWN_OF_A_KIND)) {
        dropped_ = {};
        return dropped_;
    }
    alike.last = list_.size();
    list_.push_back({{line, kind.severity, message, kind.code}, {}});
    return list_.back();
}

std::vector<Diagnostic> Findings::InLineOrder()
{
    for (const auto& [what, alike] : alike_) {
        const int key = what.second;
        const int shownAtMost = key >= 0 ? SHOWN_ALIKE : SHOWN_OF_A_KIND;
        if (alike.seen <= shownAtMost)
            continue;
        Finding& shown = list_[alike.last];
        shown.head.more = alike.seen - shownAtMost;
        Note(shown, alike.lastLine,
             std::to_string(shown.head.more) + " more " + (shown.head.more == 1 ? "finding" : "findings") +
                 " like this" + (key >= 0 ? " on " + QuoteEscaped(commands[key].text) : std::string()) +
                 ", the last on this line, " + (shown.head.more == 1 ? "is" : "are") + " not shown");
    }
    alike_.clear();
    std::stable_sort(list_.begin(), list_.end(),
                     [](const Finding& a, const Finding& b) { return a.head.line < b.head.line; });
    std::vector<Diagnostic> out;
    for (const Finding& f : list_) {
        out.push_back(f.head);
        out.insert(out.end(), f.notes.begin(), f.notes.end());
    }
    return out;
}

void Note(Finding& f, int line, const std::string& message)
{
    f.notes.push_back({line, "note", message, ""});
}

} // namespace footplate
