/*
** footplate keys [WORD] [--markdown]: the key reference, searched or whole.
*/
#include "keys.h"

#include "check/check.h"
#include "commands.h"
#include "common/files.h"
#include "key_reference.h"

#include <cstdio>
#include <sstream>

namespace footplate {

namespace {

/* Text as searched: lower case, a hyphen read as a space and apostrophes
   dropped, so that "train stop" finds "train-stop" and "drivers" "driver's". */
std::string Folded(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\'')
            continue;
        out += c == '-' ? ' ' : c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

/* The options of a mode key in one sentence: "0: none; 1: AWS only; any other value: acts as 0." */
std::string OptionsText(const KeyReference& ref)
{
    std::string out;
    for (const ModeOption& option : ref.options)
        out += std::to_string(option.value) + ": " + option.meaning + "; ";
    if (ref.otherwise != nullptr)
        out += std::string("any other value: ") + ref.otherwise + ".";
    return out;
}

std::string Searchable(const KeyReference& ref)
{
    return Folded(std::string(commands[ref.key].text) + " " + ref.group + " " + ref.meaning + " " + OptionsText(ref));
}

/* The synonym that a searched word is, or null. */
const KeySynonym* SynonymOf(const std::string& folded)
{
    for (const KeySynonym& synonym : KeySynonyms())
        if (Folded(synonym.word) == folded)
            return &synonym;
    return nullptr;
}

/* Wraps text at width columns, each line after the first indented. */
std::string Wrapped(const std::string& text, size_t width, const std::string& indent)
{
    std::istringstream words(text);
    std::string word, out, line;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        out += indent + line + "\n";
    return out;
}

/* A table cell: its text with the Markdown table's own characters kept plain. */
std::string Cell(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

const size_t TEXT_WIDTH = 78;

} // namespace

std::string KeysText(const std::string& word)
{
    std::string wanted = Folded(word);
    const KeySynonym* synonym = SynonymOf(wanted);
    std::string alias = synonym != nullptr ? Folded(synonym->means) : std::string();
    std::ostringstream out;
    for (const char* group : KeyGroups()) {
        bool headed = false;
        for (const KeyReference& ref : KeyReferences()) {
            std::string text = Searchable(ref);
            bool found = text.find(wanted) != std::string::npos || (synonym != nullptr && text.find(alias) != std::string::npos);
            if (std::string(ref.group) != group || !found)
                continue;
            if (!headed)
                out << "== " << group << "\n\n";
            headed = true;
            out << commands[ref.key].text << "\n";
            out << "    default " << commands[ref.key].defaultValue << "; reads " << ValuesReadText(ref)
                << (*ref.units ? std::string("; ") + ref.units : std::string()) << "\n";
            out << Wrapped(ref.meaning, TEXT_WIDTH - 4, "    ");
            for (const ModeOption& option : ref.options)
                out << Wrapped(std::to_string(option.value) + ": " + option.meaning, TEXT_WIDTH - 6, "      ");
            if (ref.otherwise != nullptr)
                out << Wrapped(std::string("any other value: ") + ref.otherwise, TEXT_WIDTH - 6, "      ");
            out << "\n";
        }
    }
    if (synonym != nullptr && out.tellp() > 0)
        return word + ": this reference calls it \"" + synonym->means + "\".\n\n" + out.str();
    return out.str();
}

std::string ConfigurationMarkdown()
{
    std::ostringstream out;
    out << "# The configuration file, ATS.cfg\n\n"
           "<!-- Made by scripts/make-docs.sh from the tool's key reference; edit that, not this file. -->\n\n"
           "The plug-in reads `ATS.cfg` beside it (the library's own name with `cfg` for its last three letters) "
           "afresh at every start of a run. Every key is optional; a key that is not given keeps its default, and "
           "with no file at all every system is off.\n\n"
           "## How the file is read\n\n"
           "- Lines end at a line feed. A carriage return is an ordinary character, so files with carriage-return "
           "and line-feed ends read the same as long as each value is followed by the carriage return.\n"
           "- **The first empty line ends the reading.** In a file with bare line feeds an empty line is truly "
           "empty, and every key below it keeps its default. (With carriage returns a blank line holds one "
           "character and does not end the reading.)\n"
           "- A line that begins with `;` is a comment.\n"
           "- A line belongs to the first key, in the order of this reference, that agrees with it over the "
           "shorter of the two lengths. Keys are compared exactly, letter case and punctuation included, and must "
           "begin the line. So a line that is only the beginning of a key (`Vigl`) sets that key to 0.\n"
           "- The values follow the key's `=` at once: digits, `-` (which makes the whole value negative) and `,` "
           "(which starts the next value). Any other character, a space included, ends the values, and the rest of "
           "the line is ignored: `Vigl.bmp=12 ; lamp` reads 12, `Vigl.bmp= 12` reads 0.\n"
           "- A key given with no value holds 0, not its default. A key given twice takes the later line's values.\n"
           "- Numbers beyond the 32-bit range are read as the nearest end of it.\n"
           "- A line holds at most 1,022 characters; a longer one is read as two or more.\n"
           "- The file is read byte by byte as ASCII: save it as ASCII or as UTF-8 without a byte-order mark. In a "
           "file saved as UTF-16 no key is read as written.\n\n"
           "Panel elements (keys with `.bmp`) and sounds (`.wav`) are indices 0 to 255 of the host's panel and sound "
           "arrays; -1, or any other value outside 0 to 255, means not fitted. Keys with `.key` give a host key "
           "number; -1 means no key. Times are in milliseconds unless stated. A list is chosen by a number k "
           "(a power notch, a gear, an entry): k = 0 takes the first value, and a k past the end takes the last "
           "value.\n\n"
           "`footplate check ATS.cfg` shows what the plug-in will make of a file, and `footplate keys WORD` "
           "searches this reference, also by the words drivers use (`DSD`, `deadman`, `OSS`, `TSS`, `shoe`, "
           "`reset`).\n\n"
           "## Keys\n\n";
    for (const char* group : KeyGroups()) {
        out << "### " << group << "\n\n";
        out << "| Key | Default | Reads | Units | Meaning |\n|---|---|---|---|---|\n";
        for (const KeyReference& ref : KeyReferences()) {
            if (std::string(ref.group) != group)
                continue;
            std::string meaning = ref.meaning;
            if (!ref.options.empty())
                meaning += " " + OptionsText(ref);
            out << "| `" << Cell(commands[ref.key].text) << "` | " << commands[ref.key].defaultValue << " | "
                << ValuesReadText(ref) << " | " << ref.units << " | " << Cell(meaning) << " |\n";
        }
        out << "\n";
    }
    out << "## Plausible times\n\n"
           "Each time has a range that the equipment it sets makes plausible. `footplate check` warns (FP135) of a "
           "value far outside its range that falls inside it read in the other unit: seconds written for a time in "
           "milliseconds, or milliseconds for one of the two TPWS delays in seconds. A value outside the range in "
           "its own unit is taken as meant. Each range is wide, as the check is for a slip of a factor of a "
           "thousand.\n\n"
           "| Key | Value | Plausible | Why |\n|---|---|---|---|\n";
    for (const PlausibleTime& t : PlausibleTimes()) {
        const std::string unit = t.seconds ? " s" : " ms";
        out << "| `" << Cell(commands[t.key].text) << "` | "
            << (t.value < 0 ? std::string("every") : t.value == 0 ? std::string("first") : t.value == 1 ? "second" : "third")
            << " | " << t.low << " to " << t.high << unit << " | " << Cell(t.why) << " |\n";
    }
    out << "\n";
    out << "## Findings of footplate check\n\n"
           "Each finding has a stable code. Errors are findings by which the plug-in silently drops what the file "
           "says for a key: a line it never reads or cannot match, a value it reads as 0, an element it will not "
           "show. Warnings are findings where it reads the line but makes of it something other than, or less "
           "than, what is written. `footplate check` exits with 1 when there is an error (with `--strict`, also "
           "when there is a warning), with 2 when the file cannot be read, and with 0 otherwise. `--ignore FP155,FP161` "
           "leaves out the findings of codes you have seen and mean. Of the findings of one kind on one key, the first "
           << SHOWN_ALIKE << " are shown and the rest counted in a note after the last shown (the totals count them "
           "all), so a file that repeats a slip a million times gives a report of a few lines.\n\n";
    for (const FindingKind& kind : FindingKinds()) {
        out << "### " << kind.code << ": " << kind.title << " (" << kind.severity << ")\n\n"
            << kind.why << "\n\n**Fix:** " << kind.fix << "\n\n";
    }
    std::string text = out.str();
    text.pop_back();   /* one line feed at the end */
    return text;
}

void AddKeysCommand(CLI::App& app, int& status)
{
    struct Options {
        std::string word;
        bool markdown = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand("keys", "Print the reference of every ATS.cfg key, or of those holding WORD");
    cmd->add_option("WORD", options->word, "show only the keys whose text or description holds this word");
    cmd->add_flag("--markdown", options->markdown, "print the whole reference as Markdown (docs/configuration.md)");
    cmd->callback([options, &status] {
        UseBinaryOutput();
        std::string text = options->markdown ? ConfigurationMarkdown() : KeysText(options->word);
        if (text.empty()) {
            std::fprintf(stderr, "footplate keys: no key holds \"%s\"\n", options->word.c_str());
            status = EXIT_FAILED;
            return;
        }
        std::fwrite(text.data(), 1, text.size(), stdout);
        status = EXIT_OK;
    });
}

} // namespace footplate
