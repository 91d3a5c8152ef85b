/*
** footplate keys [WORDS] [--markdown]: the key reference, searched or whole.
*/
#include "keys.h"

#include "check/check.h"
#include "commands.h"
#include "common/files.h"
#include "key_reference.h"

#include "common/edit_distance.h"

#include <algorithm>
#include <cstdio>
#include <set>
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

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/* The words of a text, folded: runs of letters and digits. */
std::vector<std::string> WordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : Folded(text) + " ") {
        if (IsLetter(c) || (c >= '0' && c <= '9')) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

/* The parts of a key's own name, folded, as the name runs them together:
   "aws", "ackn", "key" of "AWSAckn.key=". */
std::vector<std::string> NamePartsOf(int key)
{
    const std::string text = commands[key].text;
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        const bool upper = c >= 'A' && c <= 'Z';
        const bool beginsWord = upper && i > 0 && !word.empty() &&
                                (!(text[i - 1] >= 'A' && text[i - 1] <= 'Z') ||
                                 (i + 1 < text.size() && text[i + 1] >= 'a' && text[i + 1] <= 'z'));
        if (!IsLetter(c) && !(c >= '0' && c <= '9')) {
            if (!word.empty())
                words.push_back(Folded(word));
            word.clear();
            continue;
        }
        if (beginsWord) {
            words.push_back(Folded(word));
            word.clear();
        }
        word += c;
    }
    return words;
}

/* The words of a key's own name: its parts, and the words its abbreviations
   stand for ("acknowledge" of "AWSAckn.key="). */
std::vector<std::string> NameWordsOf(int key)
{
    std::vector<std::string> words = NamePartsOf(key);
    const std::string text = commands[key].text;
    for (const KeyAbbreviation& a : KeyAbbreviations())
        if (text.find(a.abbreviation) != std::string::npos)
            for (const std::string& w : WordsOf(a.words))
                words.push_back(w);
    return words;
}

/* How well a key holds a searched form (a word, or several for a synonym of
   several words): 3 in its own name, 2 in its group, 1 in its description, 0 not at all. */
int PlaceOf(const std::string& form, const KeyReference& ref, const std::vector<std::string>& nameWords)
{
    if (form.find(' ') == std::string::npos && form.size() >= 2) {
        for (const std::string& w : nameWords)
            /* The word begins a name word, or a name word of four letters or more begins it and it
               goes on a little further ("tacho" of "Tach"). */
            if (w.compare(0, form.size(), form) == 0 ||
                (w.size() >= 4 && form.size() <= w.size() + 3 && form.compare(0, w.size(), w) == 0))
                return 3;
    }
    if (form.size() >= 3 && Folded(commands[ref.key].text).find(form) != std::string::npos)
        return 3;
    if (Folded(ref.group).find(form) != std::string::npos)
        return 2;
    return Searchable(ref).find(form) != std::string::npos ? 1 : 0;
}

/* One searched word, and the reference's words for it when it is a driver's word. */
struct Term {
    std::string              word;
    std::vector<std::string> forms;
    const KeySynonym*        synonym;
};

/* The terms of a query: the whole of it when it is a driver's word of
   several ("dead man"), else each of its words. */
std::vector<Term> TermsOf(const std::string& query)
{
    std::vector<Term> terms;
    const std::string folded = Folded(query);
    if (const KeySynonym* whole = SynonymOf(folded)) {
        terms.push_back({folded, {folded, Folded(whole->means)}, whole});
        return terms;
    }
    std::istringstream words(folded);
    std::string word;
    while (words >> word) {
        const KeySynonym* synonym = SynonymOf(word);
        Term term{word, {word}, synonym};
        if (synonym != nullptr)
            term.forms.push_back(Folded(synonym->means));
        terms.push_back(term);
    }
    return terms;
}

/* How well a key holds a term: its best place over the term's forms. */
int ScoreOf(const Term& term, const KeyReference& ref, const std::vector<std::string>& nameWords)
{
    int best = 0;
    for (const std::string& form : term.forms)
        best = std::max(best, PlaceOf(form, ref, nameWords));
    return best;
}

/* A key found by a query, and how well it matches. */
struct Found {
    const KeyReference* ref;
    int                 score;       /* the terms' places added up, and 1 more for the query as one phrase */
    size_t              nameParts;   /* fewer: the name says less else, and comes first */
    bool                pressed;     /* a key the driver presses: of two keys alike, the one the driver works */
};

/* The keys that hold every term of a query, best first. */
std::vector<Found> Search(const std::vector<Term>& terms, const std::string& phrase)
{
    std::vector<Found> found;
    for (const KeyReference& ref : KeyReferences()) {
        const std::vector<std::string> nameWords = NameWordsOf(ref.key);
        int score = 0;
        bool all = true;
        for (const Term& term : terms) {
            const int place = ScoreOf(term, ref, nameWords);
            all = all && place > 0;
            score += place;
        }
        if (!all)
            continue;
        if (terms.size() > 1 && Searchable(ref).find(phrase) != std::string::npos)
            ++score;
        found.push_back({&ref, score, NamePartsOf(ref.key).size(), ref.kinds[0] == ValueKind::Key});
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.nameParts != b.nameParts)
            return a.nameParts < b.nameParts;
        return a.pressed && !b.pressed;
    });
    return found;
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

/* One key's entry in the reference as text. */
std::string EntryText(const KeyReference& ref)
{
    std::ostringstream out;
    out << commands[ref.key].text << "\n";
    out << "    default " << commands[ref.key].defaultValue << "; reads " << ValuesReadText(ref)
        << (*ref.units ? std::string("; ") + ref.units : std::string()) << "\n";
    out << Wrapped(ref.meaning, TEXT_WIDTH - 4, "    ");
    for (const PlausibleTime& t : PlausibleTimes())
        if (t.key == ref.key)
            out << "    " << (t.value <= 0 ? "plausible: " : t.value == 1 ? "second value plausible: " : "third value plausible: ")
                << t.low << " to " << t.high << (t.seconds ? " seconds" : " milliseconds") << "\n";
    for (const ModeOption& option : ref.options)
        out << Wrapped(std::to_string(option.value) + ": " + option.meaning, TEXT_WIDTH - 6, "      ");
    if (ref.otherwise != nullptr)
        out << Wrapped(std::string("any other value: ") + ref.otherwise, TEXT_WIDTH - 6, "      ");
    out << "\n";
    return out.str();
}

} // namespace

std::string KeysText(const std::string& query)
{
    const std::vector<Term> terms = TermsOf(query);
    std::ostringstream out;
    if (terms.empty()) {
        for (const char* group : KeyGroups()) {
            out << "== " << group << "\n\n";
            for (const KeyReference& ref : KeyReferences())
                if (std::string(ref.group) == group)
                    out << EntryText(ref);
        }
        return out.str();
    }
    const std::vector<Found> found = Search(terms, Folded(query));
    if (found.empty())
        return "";
    for (const Term& term : terms)
        if (term.synonym != nullptr)
            out << (terms.size() == 1 ? query : term.word) << ": this reference calls it \"" << term.synonym->means
                << "\".\n";
    if (out.tellp() > 0)
        out << "\n";
    /* The groups in the order of their best key, each with its keys best first. */
    std::vector<std::string> groups;
    for (const Found& f : found)
        if (std::find(groups.begin(), groups.end(), f.ref->group) == groups.end())
            groups.push_back(f.ref->group);
    for (const std::string& group : groups) {
        out << "== " << group << "\n\n";
        for (const Found& f : found)
            if (f.ref->group == group)
                out << EntryText(*f.ref);
    }
    return out.str();
}

std::string KeysNotFound(const std::string& query)
{
    const std::vector<Term> terms = TermsOf(query);
    std::set<std::string> vocabulary;
    for (const KeyReference& ref : KeyReferences()) {
        for (const std::string& w : WordsOf(Searchable(ref)))
            vocabulary.insert(w);
        for (const std::string& w : NameWordsOf(ref.key))
            vocabulary.insert(w);
    }
    for (const KeySynonym& synonym : KeySynonyms())
        vocabulary.insert(Folded(synonym.word));
    std::vector<std::string> parts;   /* for each word: in how many keys it is, or the words nearest to it */
    for (const Term& term : terms) {
        const size_t alone = Search({term}, term.word).size();
        if (alone > 0) {
            parts.push_back("\"" + term.word + "\" alone is in " + std::to_string(alone) + (alone == 1 ? " key" : " keys"));
            continue;
        }
        /* The reference's words within a third of the word's length of it, nearest first. */
        std::vector<std::pair<size_t, std::string>> near;
        for (const std::string& w : vocabulary) {
            const size_t d = w.size() < 3 ? 0 : EditDistance(term.word, w, false);
            if (d > 0 && d <= std::max<size_t>(1, term.word.size() / 3))
                near.push_back({d, w});
        }
        std::sort(near.begin(), near.end());
        std::string part = terms.size() > 1 ? "\"" + term.word + "\" is in no key" : "";
        const size_t shown = std::min<size_t>(near.size(), 3);
        for (size_t i = 0; i < shown; ++i)
            part += std::string(i == 0 ? (part.empty() ? "(nearest: " : " (nearest: ") : ", ") + "\"" + near[i].second +
                    "\"" + (i + 1 == shown ? ")" : "");
        if (!part.empty())
            parts.push_back(part);
    }
    std::string message = std::string(terms.size() > 1 ? "no key holds all of \"" : "no key holds \"") + query + "\"";
    for (size_t i = 0; i < parts.size(); ++i)
        message += (i == 0 ? (terms.size() > 1 ? ": " : " ") : "; ") + parts[i];
    return message;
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
           "`footplate check ATS.cfg` shows what the plug-in will make of a file, and `footplate keys WORDS` "
           "searches this reference for the keys that hold every word, the key whose own name holds them first, "
           "also by the words drivers use (`DSD`, `deadman`, `OSS`, `TSS`, `shoe`, `reset`, `windscreen`, "
           "`tacho`).\n\n"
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
           "all), so a file that repeats a slip a million times gives a report of a few lines; of the findings of one "
           "kind on no key (lines that match none), the first " << SHOWN_OF_A_KIND << ".\n\n";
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
        std::vector<std::string> words;
        bool markdown = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand("keys", "Print the reference of every ATS.cfg key, or of those holding WORDS");
    cmd->add_option("WORDS", options->words, "show only the keys that hold every one of these words, best first");
    cmd->add_flag("--markdown", options->markdown, "print the whole reference as Markdown (docs/configuration.md)");
    cmd->callback([options, &status] {
        UseBinaryOutput();
        /* The words as one query, quoted or not: keys TPWS override is keys "TPWS override". */
        std::string query;
        for (const std::string& word : options->words)
            query += (query.empty() ? "" : " ") + word;
        std::string text = options->markdown ? ConfigurationMarkdown() : KeysText(query);
        if (text.empty()) {
            std::fprintf(stderr, "footplate keys: %s\n", KeysNotFound(query).c_str());
            status = EXIT_FAILED;
            return;
        }
        std::fwrite(text.data(), 1, text.size(), stdout);
        status = EXIT_OK;
    });
}

} // namespace footplate
