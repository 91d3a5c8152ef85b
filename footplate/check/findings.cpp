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
    // Built once, on the first call, and shared by all later ones. The position of an entry is
    // what counts: Add takes the enumerator's value as the index and does not look at id. FP110 is
    // the seventh enumerator, value 6, so its entry must be the seventh here. A new kind therefore
    // needs its enumerator and its entry at the same place in both lists; one put in only one of
    // them shifts the severity and code text of those after it. The fields of an entry stand in
    // the order of FindingKind: id, code, severity, title, why, fix.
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
        /* A whole train folder. */
        {Code::FP200, "FP200", "error", "No plug-in named",
         "Neither train.xml's Plugin element nor an ats.cfg names a plug-in: openBVE loads its built-in Japanese safety "
         "system instead, and BVE 4 runs the train with none.",
         "Add an ats.cfg to the train folder: one line, the plug-in's path relative to the folder "
         "(Footplate\\ATS.dll)."},
        {Code::FP201, "FP201", "error", "ats.cfg names no file openBVE can find",
         "openBVE reads an ats.cfg of up to 260 characters whole, with its line breaks deleted and nothing else "
         "removed, and looks for exactly that name: a second line, a comment after the name, or spaces around it "
         "make a name that does not exist. openBVE then says the plug-in could not be found and quietly uses its "
         "built-in safety system.",
         "Make ats.cfg one line: the plug-in's path relative to the train folder, and nothing else."},
        {Code::FP202, "FP202", "warning", "BVE 4 reads another plug-in than openBVE",
         "BVE 4 takes ats.cfg's first line as the plug-in's path. When that line names no file, or another file "
         "than the one openBVE takes, the two simulators run the train with different plug-ins, or one with none.",
         "Put the plug-in's path alone on ats.cfg's first line."},
        {Code::FP203, "FP203", "error", "A plug-in path openBVE refuses",
         "openBVE takes a plug-in path only relative to the train folder: one beginning with a drive letter, or "
         "holding one of : * ? \" < > |, is malformed, and openBVE uses its built-in safety system.",
         "Name the plug-in relative to the train folder, with \"..\" to go up a folder."},
        {Code::FP204, "FP204", "error", "The plug-in file is not there",
         "openBVE looks for the named file part by part, exactly and then in any letter case, and finds none: it "
         "says the plug-in could not be found and uses its built-in safety system.",
         "Copy the plug-in to the named place, or correct the name."},
        {Code::FP205, "FP205", "warning", "train.xml names a plug-in that is not there",
         "openBVE loads train.xml's Plugin element before ats.cfg; when its file is not there, the train has no plug-in "
         "from train.xml and openBVE reads ats.cfg instead.",
         "Correct train.xml's Plugin element, or remove it and name the plug-in in ats.cfg."},
        {Code::FP206, "FP206", "error", "The plug-in file is no library",
         "The named file cannot be read, is cut short, or is neither a Windows DLL nor a shared library: no "
         "simulator loads it.",
         "Copy the plug-in's ATS.dll again from the release."},
        {Code::FP207, "FP207", "error", "A 64-bit Windows DLL named in ats.cfg",
         "openBVE takes only a 32-bit (i386) DLL as a Win32 plug-in and refuses a 64-bit one as of an unsupported "
         "binary format; BVE 4 is a 32-bit program. Only BVE 5 and 6 load a 64-bit DLL, named in their vehicle "
         "file.",
         "Name the 32-bit ATS.dll in ats.cfg; keep the 64-bit build for BVE 5 and 6 only."},
        {Code::FP208, "FP208", "error", "A Linux library named as the plug-in",
         "No simulator loads a Linux shared library through ats.cfg: BVE runs on Windows, and openBVE on Linux "
         "loads only .NET plug-ins.",
         "Name the 32-bit Windows ATS.dll, or for openBVE on Linux the .NET adapter beside the Linux library."},
        {Code::FP209, "FP209", "warning", "No configuration beside the plug-in",
         "The plug-in reads the .cfg of its own name beside its library (ATS.cfg beside ATS.dll; the .NET "
         "adapter's native library reads ATS.cfg): without it every key keeps its default, and no lamp or sound "
         "is fitted.",
         "Put the train's ATS.cfg beside the plug-in's library."},
        {Code::FP210, "FP210", "warning", "The panel reads an index the plug-in never writes",
         "The panel and sound arrays start at 0, so an element bound to an index the configuration fits to "
         "nothing reads 0 all run; an index outside 0 to 255 (and \"atc\", index 271) is never a Win32 "
         "plug-in's and always reads 0.",
         "Bind the element to the index the configuration gives it, or fit the key the element is meant for."},
        {Code::FP211, "FP211", "warning", "An element the plug-in writes that nothing shows",
         "The configuration fits a panel element that no panel element or animated object of the train reads, "
         "so the driver never sees it.",
         "Add a panel element with Subject = atsN for it, or set the key to -1."},
        {Code::FP212, "FP212", "warning", "A pilot lamp bound to an element with values other than 0 and 1",
         "A PilotLamp bound by Subject shows only while the value is exactly 1: for an element that reads 2 or "
         "more (a reverser, a gauge) the lamp is dark at every other value.",
         "Use a DigitalNumber with one frame per value, or a Function that gives 0 at the values to show."},
        {Code::FP213, "FP213", "error", "A digital number with fewer frames than the values written",
         "A DigitalNumber has as many frames as its image's height holds Intervals; a value outside 0 to frames - 1 "
         "makes the element disappear. A \"dN\" suffix shows one digit: 0 to 9, and 10 for a blank with N of 1 or "
         "more.",
         "Make the image tall enough for every value, or read one digit with a \"d0\" suffix."},
        {Code::FP214, "FP214", "error", "A digital number without an Interval",
         "openBVE divides the image's height by Interval: a missing or zero Interval is a division by zero, which "
         "cancels the loading of the train.",
         "Give Interval, the height in pixels of one frame."},
        {Code::FP215, "FP215", "warning", "A needle or gauge whose range does not cover the values",
         "A Needle turns from InitialAngle at Minimum to LastAngle at Maximum (0 and 1000 if not given) and goes "
         "past them without Backstop; a LinearGauge with Minimum equal to Maximum (0 and 0 if not given) has no "
         "range at all.",
         "Set Minimum and Maximum to the lowest and highest value the plug-in writes."},
        {Code::FP216, "FP216", "error", "A malformed subject reads index 0",
         "panel2.cfg reads \"ats\" followed by anything but a whole number (\"ats12x\", \"ats\") as index 0; "
         "panel.xml refuses an index outside 0 to 255 and shows the constant 0.",
         "Write the subject as \"atsN\", with a \"dN\" suffix only for a digit."},
        {Code::FP217, "FP217", "error", "ats[N] in a function",
         "In an infix function openBVE knows no function \"ats\": the element gets an invalid function and no "
         "animation. The infix form of a plug-in index is pluginState[N].",
         "Write pluginState[N]."},
        {Code::FP218, "FP218", "error", "A panel element whose image is missing",
         "openBVE skips a PilotLamp, Needle, DigitalNumber or LinearGauge without its DaytimeImage file.",
         "Put the image in the panel's folder, or correct its name."},
        {Code::FP220, "FP220", "error", "A sound the plug-in plays has no file",
         "The plug-in plays a sound index to which the train's sound file attaches no file: it is silent, and "
         "openBVE says nothing.",
         "Attach a file to the index in sound.cfg's [Ats] section (\"N = file.wav\")."},
        {Code::FP221, "FP221", "error", "A sound file that is not there",
         "openBVE warns once at loading that the file was not found, and the index plays silence.",
         "Put the file in the train folder, or correct its name."},
        {Code::FP222, "FP222", "warning", "sound.xml's ATS block sets the default sounds aside",
         "A sound.xml ATS block replaces the plug-in's whole sound table, with the default files of indices 0 to "
         "5 (ats.wav, atscnt.wav, ding.wav, toats.wav, toatc.wav, eb.wav): those in the folder are no longer used.",
         "Attach them in the ATS block too, or remove them from the folder."},
        {Code::FP223, "FP223", "warning", "A sound file attached to an index the plug-in never plays",
         "The configuration plays nothing at that index, so the file is never heard: often a sound meant for "
         "another index.",
         "Attach the file to the index the configuration gives the sound, or remove the line."},
        {Code::FP230, "FP230", "error", "No train.dat openBVE takes",
         "openBVE loads a train folder only with a train.dat whose first line is a BVE or openBVE header (or a "
         "section): without one it refuses the folder.",
         "Give the folder a train.dat beginning with a header such as BVE2000000 or OPENBVE."},
        {Code::FP231, "FP231", "warning", "A power notch with no acceleration curve",
         "Power notch p uses the p-th line of #ACCELERATION; a notch past the last curve gives no traction at all.",
         "Give #ACCELERATION one line per power notch of #HANDLE."},
        {Code::FP232, "FP232", "warning", "Values for power notches the train does not have",
         "A per-notch list of the configuration (one value for notch 0, 1, 2 and so on) has more values than "
         "train.dat's power notches: the values past the last notch are never used.",
         "Give one value per notch, 0 to the train's highest notch."},
        {Code::FP233, "FP233", "warning", "A key number that no desk key sends",
         "BVE sends the desk keys as 0 to 15. openBVE also sends 16 to 19 (security keys M to P, with no keyboard "
         "key unless the player assigns one) and 20 to 38 for its own commands: 35 and 36 are the door keys F5 "
         "and F6, so a function on them acts with the doors. No host sends any other number.",
         "Use a key number from 0 to 15."},
    };
    // The vector is static and const, so the reference, and references to its entries, stay good
    // until the program ends; callers need not copy it.
    return kinds;
}

// Looks up the kind, counts the finding under its code and key, and then either appends it to
// list_ or hands out the scratch finding dropped_. The caller gets a Finding in both cases and can
// add notes without asking whether it is shown. The reference holds only until the next Add: a
// push_back may move the elements of list_, and the next dropped finding wipes dropped_. Add the
// notes to one finding before adding another.
Finding& Findings::Add(int line, Code code, const std::string& message, int key)
{
    // The enumerators have no explicit values, so they run from 0 without gaps, although the code
    // numbers jump from FP106 to FP110. That is why the cast gives an index into the catalogue.
    const FindingKind& kind = FindingKinds()[static_cast<size_t>(code)];
    // The first finding of a pair creates its entry with seen at 0. The same code on two keys is
    // counted apart, as are two codes on one key, while all findings of a code about no key share
    // the entry with key -1. The map grows with the number of different pairs, not with the number
    // of findings.
    Alike& alike = alike_[{code, key}];
    // Set before the limit is tested, so that it follows the dropped findings too; the summary
    // note points to this line. It is the line of the latest Add for the pair, which is the
    // highest line only if the caller goes through the file downwards.
    alike.lastLine = line;
    // The count is raised first and so includes this finding. On a key, findings 1, 2 and 3 pass
    // and the fourth gives 4 > 3 and is dropped; about no key, the 101st is the first to be
    // dropped. Counting goes on past the limit, because InLineOrder works out from seen how many
    // were left out.
    if (++alike.seen > (key >= 0 ? SHOWN_ALIKE : SHOWN_OF_A_KIND)) {
        // Clears what the caller noted on the previous dropped finding. Without this the notes of
        // every dropped finding would pile up in dropped_, and memory would grow with the number
        // of repeats after all.
        dropped_ = {};
        return dropped_;
    }
    // Taken before the push_back, the size is the index the new finding will have: with 7 findings
    // in the list it gets index 7. An index stays right when the vector grows and moves its
    // elements, where a pointer would not. Each shown finding overwrites it, so in the end it
    // names the last one shown, which carries the summary.
    alike.last = list_.size();
    // The inner braces fill the head in the order of Diagnostic's fields and leave more at 0; the
    // empty pair starts the finding without notes. Severity and code text come from the catalogue,
    // so a check cannot give them differently.
    list_.push_back({{line, kind.severity, message, kind.code}, {}});
    return list_.back();
}

// Works in three steps whose order matters: add the summary notes, sort the findings, then flatten
// each with its notes into one list. Call it after the last Add. It changes the object: list_
// stays, sorted and with its summaries, while the counts are emptied. A second call thus returns
// the same list, but an Add in between would start counting its pair from 0 again.
std::vector<Diagnostic> Findings::InLineOrder()
{
    // The map runs by code and then by key. That order does not reach the report, since each pass
    // only touches the one finding that its own entry names.
    for (const auto& [what, alike] : alike_) {
        const int key = what.second;
        // Must be the same choice of limit as in Add. With another limit here the number of
        // findings reported as left out would be wrong.
        const int shownAtMost = key >= 0 ? SHOWN_ALIKE : SHOWN_OF_A_KIND;
        // At or below the limit every finding of the pair is in the list and there is nothing to
        // sum up: 3 on a key are skipped here, 4 are not.
        if (alike.seen <= shownAtMost)
            continue;
        // The index was recorded in the order of adding, so it is right only while list_ is still
        // unsorted; this loop has to stay ahead of the sort. It has been set by now, because a
        // pair gets past its limit only after findings of it were shown.
        Finding& shown = list_[alike.last];
        // Ten findings of one code on one key give 10 - 3 = 7; 101 about no key give 101 - 100 =
        // 1, for which the note below uses the singular.
        shown.head.more = alike.seen - shownAtMost;
        // For the seven above the note reads: 7 more findings like this on the quoted key, the
        // last on this line, are not shown. It goes behind the notes the check itself added, so it
        // is the finding's last one. Its line is that of the last finding counted, not that of the
        // finding it follows. The key is named only when it is 0 or more; -1 is no index into
        // commands.
        Note(shown, alike.lastLine,
             std::to_string(shown.head.more) + " more " + (shown.head.more == 1 ? "finding" : "findings") +
                 " like this" + (key >= 0 ? " on " + QuoteEscaped(commands[key].text) : std::string()) +
                 ", the last on this line, " + (shown.head.more == 1 ? "is" : "are") + " not shown");
    }
    // After the sort the recorded indices would point to other findings, so the entries are
    // dropped before it. This also keeps a second call from adding the same summaries again.
    alike_.clear();
    std::stable_sort(list_.begin(), list_.end(),
                     [](const Finding& a, const Finding& b) { return a.head.line < b.head.line; });
    std::vector<Diagnostic> out;
    // Findings are copied, not moved out, so list_ keeps its contents for another call.
    for (const Finding& f : list_) {
        // The head goes first and its notes straight after it. In the flat list position is the
        // only tie between them: a note has no code, and its line may lie before or after that of
        // its finding. Whoever filters or reorders the result has to keep each such group
        // together.
        out.push_back(f.head);
        out.insert(out.end(), f.notes.begin(), f.notes.end());
    }
    return out;
}

// Notes keep the order in which they are added. f must still be valid, so pass the Finding from
// the latest Add; on a dropped one the note is accepted and simply never reaches the report.
void Note(Finding& f, int line, const std::string& message)
{
    // The empty code and the severity "note" are what tell a note from a finding in the flattened
    // list. The field more is left at its default of 0, since only the head of a finding carries a
    // count.
    f.notes.push_back({line, "note", message, ""});
}

} // namespace footplate
