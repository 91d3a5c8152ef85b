/*
** The line-by-line checks (see line_checks.h). Each line the reader read is
** either matched to a key (its values are compared with what is written) or
** unmatched (the nearest slip is named: a byte-order mark, a carriage
** return, a space before the key, letter case, a missing "=", a typo, a key
** written by its natural name, a line written like a key). A file saved as
** UTF-16 spoils every line, and is one finding in place of them all.
*/
#include "line_checks.h"

#include "check.h"
#include "check_text.h"
#include "common/edit_distance.h"
#include "common/text.h"
#include "keys/key_reference.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace footplate {

namespace {

/* What a key's text says it names: ".bmp", ".wav" or ".key", or "" for a plain key. */
std::string KindSuffix(int k)
{
    for (const char* suffix : {".bmp", ".wav", ".key"})
        if (KeyText(k).find(suffix) != std::string::npos)
            return suffix;
    return "";
}

/* The same for a name as written, in any letter case: its last four characters. */
std::string KindSuffix(const std::string& name)
{
    std::string end = name.size() >= 4 ? Lower(name.substr(name.size() - 4)) : "";
    return end == ".bmp" || end == ".wav" || end == ".key" ? end : "";
}

/* A key's text before its first ".", "," or "=": "Klaxon" of "Klaxon.bmp,0ms,1ms=". */
std::string StemOf(int k)
{
    const std::string text = KeyText(k);
    return text.substr(0, text.find_first_of(".,="));
}

/* The first word of a name in the keys' style, a new word beginning at a
   capital after a small letter, or at the last capital of a run of them:
   "AWS" of "AWSAlrm", "TPWSLUTS" of "TPWSLUTSTrip", "Safety" of "SafetySystem". */
std::string FirstWord(const std::string& name)
{
    const auto upper = [&](size_t i) { return std::isupper(static_cast<unsigned char>(name[i])) != 0; };
    const auto lower = [&](size_t i) { return i < name.size() && std::islower(static_cast<unsigned char>(name[i])) != 0; };
    size_t i = 0;
    for (; i < name.size() && std::isalpha(static_cast<unsigned char>(name[i])); ++i)
        if (i > 0 && upper(i) && (lower(i - 1) || (upper(i - 1) && lower(i + 1))))
            break;
    return name.substr(0, i);
}

/* True when a written name begins like some key: one first word is the
   beginning of the other, letter case aside, over at least three letters. */
bool BeginsLikeAKey(const std::string& name)
{
    const std::string word = Lower(FirstWord(name));
    if (word.size() < 3)
        return false;
    static const std::vector<std::string> keyWords = [] {
        std::vector<std::string> words;
        for (int k = 0; k < OPTION_COUNT; ++k)
            words.push_back(Lower(FirstWord(KeyText(k))));
        return words;
    }();
    for (const std::string& keyWord : keyWords) {
        size_t shorter = std::min(word.size(), keyWord.size());
        if (shorter >= 3 && word.compare(0, shorter, keyWord, 0, shorter) == 0)
            return true;
    }
    return false;
}

/* A name as one would speak of a key, and the value of that key it stands for (0 the first). */
struct SpokenName {
    std::string name;
    int         value;
};

/* The names a key with commas goes by. After its kind, commas add values
   ("Klaxon.bmp,0ms,1ms=", the horn lamp and its two lamp times, is spoken of
   as "Klaxon.bmp="); before it, a second thing named after a comma in place
   of the end of the first ("CarDrsOpenLeft,Rght.bmp=" holds the left and the
   right door lamp, "CarDrsOpenLeft.bmp=" and "CarDrsOpenRght.bmp="). */
std::vector<SpokenName> SpokenNames(int k)
{
    const std::string text = KeyText(k);
    const std::string suffix = KindSuffix(k);
    const size_t comma = text.find(',');
    if (comma == std::string::npos || suffix.empty())
        return {};
    const size_t kind = text.find(suffix);
    if (comma > kind)
        return {{text.substr(0, comma) + "=", 0}};
    std::vector<SpokenName> names;
    const std::string first = text.substr(0, comma);
    names.push_back({first + suffix + "=", 0});
    for (size_t from = comma + 1; from < kind;) {
        size_t end = std::min(text.find(',', from), kind);
        std::string part = text.substr(from, end - from);
        if (part.size() < first.size())
            names.push_back({first.substr(0, first.size() - part.size()) + part + suffix + "=",
                             static_cast<int>(names.size())});
        from = end + 1;
    }
    return names;
}

/* "the second value" of a key, for value number index (0 for the first). */
std::string ValueOrdinal(int index)
{
    static const char* const ORDINALS[] = {"first", "second", "third"};
    return index < 3 ? std::string("the ") + ORDINALS[index] + " value" : "value " + std::to_string(index + 1);
}

/* The values a line stored, as numbers. */
std::vector<int32_t> Stored(const std::vector<StoredValue>& values)
{
    std::vector<int32_t> out;
    for (const StoredValue& v : values)
        out.push_back(v.value);
    return out;
}

} // namespace

/* The line-by-line findings. */
class LineChecker {
public:
    LineChecker(Reading& r, Findings& out) : r_(r), out_(out) {}

    void Check(const FileLine& pieces)
    {
        for (const ReadLine& line : pieces) {
            if (!line.continuation) {
                if (line.key < 0)
                    Unmatched(line, first_);
                else
                    Matched(line);
                ContinuedLine(pieces);
            }
            first_ = false;
            if (line.key >= 0)
                setOn_[line.key] = line.line;
        }
    }

    /* Where the reader stopped before the end of the file, and what it never read. */
    void EarlyEnd();

private:
    /* A file line longer than the reader stores is read in pieces. */
    void ContinuedLine(const FileLine& pieces)
    {
        if (pieces.size() == 1)
            return;
        Finding& f = out_.Add(pieces[0].line, Code::FP103,
                              "this line is longer than " + std::to_string(CONFIG_LINE_LONGEST) +
                                  " characters and is read as " + std::to_string(pieces.size()) + " lines");
        for (size_t p = 1; p < pieces.size(); ++p) {
            const ReadLine& piece = pieces[p];
            if (piece.key >= 0)
                Note(f, piece.line, "the piece from column " + std::to_string(piece.offset - pieces[0].offset + 1) +
                                        ", " + Shown(piece.text) + ", sets " + QuotedKey(piece.key));
            else
                Note(f, piece.line, "the piece from column " + std::to_string(piece.offset - pieces[0].offset + 1) +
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
                Finding& f = out_.Add(line.line, Code::FP104,
                                      "the file begins with a byte-order mark, so its first line matches no key");
                Note(f, line.line, "the plug-in ignores this line, so it does not set " + QuotedKey(k) +
                                       "; save the file without a byte-order mark");
            }
            return;
        }
        std::string bare = WithoutCarriageReturn(text);
        if (bare.size() != text.size() && !bare.empty() && KeyMatchedBy(bare) >= 0) {
            int k = KeyMatchedBy(bare);
            Finding& f = out_.Add(line.line, Code::FP115,
                                  Shown(text) + " matches no key: the carriage return at its end is compared too", k);
            Note(f, line.line, "the plug-in ignores this line; without the carriage return it would set " + QuotedKey(k) +
                                   " to 0; write the key in full, with its value");
            return;
        }
        std::string trimmed = TrimLeft(bare);
        /* A first line that names the plug-in's library, as hosts that read this file to find the plug-in want. */
        if (trimmed.empty() || trimmed[0] == ';' || (first && NamesLibrary(trimmed)))
            return;
        if (trimmed.size() != bare.size()) {
            int k = KeyMatchedBy(trimmed);
            if (k >= 0) {
                Finding& f = out_.Add(line.line, Code::FP112,
                                      "a space before " + QuotedKey(k) + " makes the line match no key", k);
                Note(f, line.line, "the plug-in ignores this line, so it does not set " + QuotedKey(k) +
                                       "; remove the space before the key");
                return;
            }
        }
        if (CaseSlip(line, trimmed) || MissingEquals(line, trimmed) || NaturalName(line, trimmed) ||
            Typo(line, trimmed) || ShapedLikeAKey(line, trimmed))
            return;
        Finding& f = out_.Add(line.line, Code::FP110, Shown(bare) + " matches no key");
        Note(f, line.line, "the plug-in ignores this line; begin a comment with \";\"");
    }

    bool CaseSlip(const ReadLine& line, const std::string& text)
    {
        /* Every key in small letters, made once: each line that matches no key is compared with them all. */
        static const std::vector<std::string> lowerKeys = [] {
            std::vector<std::string> keys;
            for (int k = 0; k < OPTION_COUNT; ++k)
                keys.push_back(Lower(KeyText(k)));
            return keys;
        }();
        const std::string lower = Lower(text.substr(0, OPTION_KEY_FIELD));   /* no key is longer */
        for (int k = 0; k < OPTION_COUNT; ++k) {
            const std::string& key = lowerKeys[static_cast<size_t>(k)];
            if (!lower.empty() && lower[0] == key[0] && lower.compare(0, key.size(), key) == 0) {
                Finding& f = out_.Add(line.line, Code::FP111,
                                      Shown(text.substr(0, key.size())) + " matches no key: keys are case-sensitive; did you mean " +
                                          QuotedKey(k) + "?", k);
                Note(f, line.line, "the plug-in ignores this line, so it does not set " + QuotedKey(k));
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
            if (text.empty() || text[0] != commands[k].text[0])
                continue;
            const std::string_view name(commands[k].text, std::strlen(commands[k].text) - 1);   /* without its "=" */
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
        Finding& f = out_.Add(line.line, Code::FP113,
                              "\"=\" missing after " + QuoteEscaped(text.substr(0, bestLength)) + ": the line matches no key", best);
        Note(f, line.line, "the plug-in ignores this line, so it does not set " + QuotedKey(best) + "; write " +
                               QuotedKey(best) + " followed by the value");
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
            std::string_view key(commands[k].text);
            if (equals == std::string::npos)
                key.remove_suffix(1);
            /* The distance is at least the difference in length: a long line is no typo of a key, and is not measured. */
            if (written.size() >= key.size() + bestDistance || key.size() >= written.size() + bestDistance)
                continue;
            size_t d = EditDistance(written, key, false);
            if (d < bestDistance && d * 4 < key.size()) {
                best = k;
                bestDistance = d;
            }
        }
        if (best < 0)
            return false;
        Finding& f = out_.Add(line.line, Code::FP114,
                              QuoteEscaped(written) + " matches no key; did you mean " + QuotedKey(best) + "?", best);
        Note(f, line.line, "the plug-in ignores this line, so it does not set " + QuotedKey(best));
        return true;
    }

    /* The key a line names as one would speak of it: a key with commas by
       the part before them, or a key of the kind written (".bmp", ".wav",
       ".key") whose text the name begins, or the key of the system it names. */
    bool NaturalName(const ReadLine& line, const std::string& text)
    {
        const size_t equals = text.find('=');
        const std::string name = text.substr(0, equals);
        const std::string suffix = KindSuffix(name);
        if (equals == std::string::npos || suffix.empty())
            return false;
        const std::string written = name + "=";
        std::string meant, unset;   /* the key the line most likely names, and what it leaves unset */
        for (int k = 0; k < OPTION_COUNT && meant.empty(); ++k) {
            for (const SpokenName& spoken : SpokenNames(k)) {
                if (!meant.empty() || written.size() > spoken.name.size() + 1 || spoken.name.size() > written.size() + 1 ||
                    EditDistance(written, spoken.name, true) > 1)
                    continue;
                meant = spoken.value == 0 ? QuotedKey(k) : ValueOrdinal(spoken.value) + " of " + QuotedKey(k);
                unset = "it does not set " + QuotedKey(k) +
                        (spoken.value == 0 ? "" : "; write this value as " + ValueOrdinal(spoken.value) + " of that key");
            }
        }
        if (meant.empty()) {
            const std::vector<int> kindred = KindredKeys(Lower(name.substr(0, name.size() - suffix.size())), suffix);
            if (kindred.empty() || kindred.size() > 2)
                return false;
            meant = QuotedKey(kindred[0]) + (kindred.size() == 2 ? " or " + QuotedKey(kindred[1]) : "");
            unset = kindred.size() == 1 ? "it does not set " + QuotedKey(kindred[0]) : "it sets neither";
        }
        Finding& f = out_.Add(line.line, Code::FP116, QuoteEscaped(written) + " matches no key; did you mean " + meant + "?");
        Note(f, line.line, "the plug-in ignores this line, so " + unset);
        return true;
    }

    /* The keys of one kind that a written stem (in small letters) names:
       those whose stem it begins ("Wipr" of "WiprOn.key="), or else, for a
       key number, the keys of the system of a key with that very stem (the
       key of the AWS alarm, "AWSAlrm.key=", is "AWSAckn.key="). An element or
       sound of a stem that has none is no other element or sound. */
    static std::vector<int> KindredKeys(const std::string& stem, const std::string& suffix)
    {
        std::vector<int> keys;
        if (stem.size() < 3)
            return keys;
        for (int k = 0; k < OPTION_COUNT; ++k)
            if (KindSuffix(k) == suffix && Lower(StemOf(k)).compare(0, stem.size(), stem) == 0)
                keys.push_back(k);
        if (!keys.empty() || suffix != ".key")
            return keys;
        for (int named = 0; named < OPTION_COUNT; ++named) {
            if (Lower(StemOf(named)) != stem)
                continue;
            for (int k = 0; k < OPTION_COUNT; ++k)
                if (KindSuffix(k) == suffix && std::string(ReferenceOf(k).group) == ReferenceOf(named).group)
                    keys.push_back(k);
            break;
        }
        return keys;
    }

    /* A line written like a key ("Word.bmp=", "Word.wav=", "Word.key=", or a
       name that begins like a key, then "=") that is none: what it was meant to
       fit is silently missing, so it is an error, not a stray line. */
    bool ShapedLikeAKey(const ReadLine& line, const std::string& text)
    {
        const size_t equals = text.find('=');
        if (equals == std::string::npos || equals == 0)
            return false;
        const std::string name = text.substr(0, equals);
        if (name.find_first_of(" \t") != std::string::npos || (KindSuffix(name).empty() && !BeginsLikeAKey(name)))
            return false;
        Finding& f = out_.Add(line.line, Code::FP117,
                              QuoteEscaped(text.substr(0, equals + 1)) + " is written like a key but matches none");
        Note(f, line.line, "the plug-in ignores this line, so what it was meant to fit is not fitted; find the key "
                           "with \"footplate keys\", or begin a comment with \";\"");
        return true;
    }

    void Matched(const ReadLine& line)
    {
        const int k = line.key;
        const std::string text = line.text.substr(0, std::strlen(line.text.c_str()));
        const size_t keyLength = KeyText(k).size();
        if (text.size() < keyLength) {
            Finding& f = out_.Add(line.line, Code::FP120,
                                  text.empty() ? "a line that begins with a NUL byte is a beginning of every key"
                                               : Shown(text) + " is only the beginning of " + QuotedKey(k), k);
            Note(f, line.line, "the plug-in sets " + QuotedKey(k) + " to 0" +
                                   (setOn_[k] ? ", in place of the values of line " + std::to_string(setOn_[k]) : "") +
                                   "; write the key in full with its value");
            return;
        }
        if (setOn_[k] != 0) {
            Finding& f = out_.Add(line.line, Code::FP144,
                                  QuotedKey(k) + " is set again: this line's values replace those of line " +
                                      std::to_string(setOn_[k]), k);
            Note(f, setOn_[k], "set first here");
        }
        if (text.size() < line.text.size()) {
            Finding& f = out_.Add(line.line, Code::FP121,
                                  "a NUL byte at column " + std::to_string(text.size() + 1) + " ends this line", k);
            Note(f, line.line, "the plug-in ignores the rest of the line");
        }
        LineValues(line, text);
    }

    /* A time in milliseconds written with a decimal point: the "." ends the
       values, so "2.7" reads 2, where the author most likely meant seconds. */
    bool DecimalTime(const ReadLine& line, const std::string& text, const std::string& rest)
    {
        const size_t index = line.values.size() - 1;
        if (rest.size() < 2 || rest[0] != '.' || !std::isdigit(static_cast<unsigned char>(rest[1])) ||
            KindOf(ReferenceOf(line.key), static_cast<int>(index)) != ValueKind::Time)
            return false;
        const StoredValue& value = line.values.back();
        const std::string whole = text.substr(static_cast<size_t>(value.from), static_cast<size_t>(value.end - value.from));
        const std::string fraction = rest.substr(1, rest.find_first_not_of("0123456789", 1) - 1);
        /* The same digits read as seconds, in milliseconds, rounded to the nearest. */
        int64_t meant = 0;
        for (char c : whole + fraction.substr(0, 3) + std::string(3 - std::min<size_t>(fraction.size(), 3), '0'))
            if (c != '-' && meant <= INT32_MAX)
                meant = meant * 10 + (c - '0');
        if (fraction.size() > 3 && fraction[3] >= '5')
            ++meant;
        const bool negative = whole.find('-') != std::string::npos;
        const std::string written = whole + "." + fraction;
        const std::string seconds = (whole.find_first_of("0123456789") == std::string::npos ? whole + "0" : whole) + "." +
                                    fraction;
        Finding& f = out_.Add(line.line, Code::FP134,
                              QuoteEscaped(written) + " is read as " + std::to_string(value.value) +
                                  (value.value == 1 ? " millisecond: " : " milliseconds: ") +
                                  QuotedKey(line.key) + " takes whole milliseconds, and the \".\" ends its values", line.key);
        Note(f, line.line, "the plug-in reads " + QuotedKey(line.key) + " as " + ListOf(Stored(line.values)) +
                               (meant > INT32_MAX ? std::string("; write the time in whole milliseconds")
                                                  : "; for " + seconds + " seconds write " +
                                                        std::to_string(negative ? -meant : meant)));
        return true;
    }

    /* A time far outside what its equipment makes plausible that is inside it
       read in the other unit: seconds written for milliseconds, or the reverse. */
    void OtherUnit(const ReadLine& line, int index)
    {
        const PlausibleTime* range = PlausibleTimeOf(line.key, index);
        if (range == nullptr)
            return;
        const int64_t v = line.values[static_cast<size_t>(index)].value;
        const bool slip = range->seconds ? v > range->high && v >= 1000 * int64_t(range->low) && v <= 1000 * int64_t(range->high)
                                         : v < range->low && v * 1000 >= range->low && v * 1000 <= range->high;
        if (!slip)
            return;
        const auto in = [&](int64_t n, bool seconds) {
            return std::to_string(n) + (seconds ? (n == 1 ? " second" : " seconds") : (n == 1 ? " millisecond" : " milliseconds"));
        };
        const std::string written = index == 0 && line.values.size() == 1
                                        ? QuoteEscaped(KeyText(line.key) + std::to_string(v))
                                        : ValueOrdinal(index) + " of " + QuotedKey(line.key) + ", " + std::to_string(v) + ",";
        std::string meant;
        if (!range->seconds)
            meant = "for " + in(v, true) + " write " + std::to_string(v * 1000);
        else if (v % 1000 == 0)
            meant = "for " + in(v / 1000, true) + " write " + std::to_string(v / 1000);
        else
            meant = "for about " + in((v + 500) / 1000, true) + " write " + std::to_string((v + 500) / 1000);
        Finding& f = out_.Add(line.line, Code::FP135,
                              written + " is " + in(v, range->seconds) + ": " + OtherUnitEffect(line.key, index, v) +
                                  "; " + meant, line.key);
        Note(f, line.line, std::string(range->why) + "; so times of " + std::to_string(range->low) + " to " +
                               in(range->high, range->seconds) + " are plausible here");
    }

    /* What the plug-in does with a time of v in the key's own unit that was meant in the other. */
    static std::string OtherUnitEffect(int key, int index, int64_t v)
    {
        const std::string ms = std::to_string(v) + (v == 1 ? " millisecond" : " milliseconds");
        switch (key) {
        case OPT_AWSAcknDela:
            return "the AWS will trip " + ms + " after every warning, sooner than a driver can acknowledge it";
        case OPT_TPWSLUTSTrip_bmp: case OPT_TPWSLUTSOvrRid_bmp:
            return "the lamp will flicker, lit and dark for " + ms + " each";
        case OPT_TPWSLUTSRelsDela:
            return "after a TPWS trip the train must stand " + Duration(v) + " before the brake can be released";
        case OPT_TPWSLUTSOvrRidDela:
            return "an override will last " + Duration(v) + " unless a train stop or the override key ends it";
        case OPT_ViglAcknCycl:
            return "the vigilance lamp will light " + ms + " after every acknowledgement" +
                   (index == 0 ? std::string() : " at power notch " + std::to_string(index)) + ", " +
                   std::to_string(1000 / std::max<int64_t>(v, 1)) + " times a second";
        case OPT_ViglAlrmDela:
            return "the vigilance alarm will sound " + ms + " after the lamp lights, sooner than a driver can acknowledge it";
        case OPT_ViglTripDela:
            return "the brake will be applied " + ms + " after the vigilance alarm sounds, sooner than a driver can "
                   "acknowledge it";
        case OPT_WiprCycl:
            return "the wiper will move at its fastest, 20 positions a frame";
        case OPT_WiprDela:
            return "the intermittent wiper will pause only " + ms + " between wipes, as if it were continuous";
        case OPT_Klaxon_bmp:
            return "the horn lamp will light for only " + ms + " when horn " + std::to_string(index - 1) + " sounds";
        default:
            return "the plug-in takes it as " + ms;
        }
    }

    /* A time in seconds as hours and minutes: "16 hours 40 minutes", "2 minutes 5 seconds". */
    static std::string Duration(int64_t seconds)
    {
        const auto part = [](int64_t n, const char* one, const char* many) {
            return std::to_string(n) + " " + (n == 1 ? one : many);
        };
        std::string out = part(seconds, "second", "seconds") + " (";
        if (seconds >= 3600)
            out += part(seconds / 3600, "hour", "hours") +
                   (seconds % 3600 >= 60 ? " " + part(seconds % 3600 / 60, "minute", "minutes") : std::string());
        else
            out += part(seconds / 60, "minute", "minutes");
        return out + ")";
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

        const bool decimalTime = DecimalTime(line, text, rest);
        if (!decimalTime && values.size() == 1 && firstSpan.empty()) {
            if (restHasDigits) {
                Finding& f = out_.Add(line.line, Code::FP130,
                                      "the value of " + QuotedKey(k) + " ends before its digits: " + Shown(rest) +
                                          " is not read", k);
                Note(f, line.line, "the plug-in sets " + QuotedKey(k) + " to 0; write the digits straight after \"=\"");
            } else if (commands[k].defaultValue != 0) {
                Finding& f = out_.Add(line.line, Code::FP140,
                                      QuotedKey(k) + " has no value, so it holds 0, not its default " +
                                          std::to_string(commands[k].defaultValue), k);
                Note(f, line.line, "write the value after \"=\", or remove the line to keep the default");
            }
            return;
        }
        if (!decimalTime && !rest.empty() && rest[0] != ';' && (!IsBlank(rest[0]) || restHasDigits)) {
            Finding& f = out_.Add(line.line, Code::FP131,
                                  "the values of " + QuotedKey(k) + " end at " + Shown(rest.substr(0, 1)) +
                                      ": the rest of the line, " + Shown(rest) + ", is ignored", k);
            Note(f, line.line, "the plug-in reads " + QuotedKey(k) + " as " + ListOf(Stored(values)) +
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
                Finding& f = out_.Add(line.line, Code::FP141,
                                      "value " + std::to_string(i + 1) + " of " + QuotedKey(k) + " is empty and reads as 0", k);
                Note(f, line.line, i + 1 == values.size() ? "a comma at the end adds a value of 0; remove it"
                                                          : "write the value between the commas");
            }
            size_t minus = span.find('-');
            if (minus != std::string::npos && (minus != 0 || span.find('-', 1) != std::string::npos)) {
                Finding& f = out_.Add(line.line, Code::FP133,
                                      "a \"-\" inside " + QuoteEscaped(span) + " makes the whole number negative", k);
                Note(f, line.line, "the plug-in reads it as " + std::to_string(values[i].value));
            }
            std::string magnitude = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
            const char* limit = minus == std::string::npos ? "2147483647" : "2147483648";
            if (magnitude.size() > 10 || (magnitude.size() == 10 && magnitude > limit)) {
                Finding& f = out_.Add(line.line, Code::FP132,
                                      QuoteEscaped(span) + " is beyond the 32-bit range", k);
                Note(f, line.line, "the plug-in reads it as " + std::to_string(values[i].value));
            }
        }
        for (size_t i = 0; i < values.size() && (ref.read == 0 || i < static_cast<size_t>(ref.read)); ++i)
            if (!(decimalTime && i + 1 == values.size()))
                OtherUnit(line, static_cast<int>(i));
        if (ref.read > 0 && values.size() > static_cast<size_t>(ref.read)) {
            Finding& f = out_.Add(line.line, Code::FP142,
                                  QuotedKey(k) + " reads " + ValuesReadText(ref) + " of the " +
                                      std::to_string(values.size()) + " given", k);
            std::vector<int32_t> ignored = Stored(values);
            ignored.erase(ignored.begin(), ignored.begin() + ref.read);
            Note(f, line.line, "the plug-in ignores " + ListOf(ignored));
        }
    }

    Reading& r_;
    Findings& out_;
    bool first_ = true;                                            /* the next line is the file's first */
    std::vector<int> setOn_ = std::vector<int>(OPTION_COUNT, 0);   /* the line that last set each key; 0 none */
};

/* The key lines never read are named one by one up to this many, then counted. */
constexpr size_t NAMED_UNREAD = 20;

void LineChecker::EarlyEnd()
{
    const std::string& bytes = *r_.bytes;
    if (r_.cursor >= bytes.size())
        return;
    const int stop = LineAt(r_, r_.cursor);
    std::vector<std::pair<int, int>> unread;   /* line, and the key it would set: the first NAMED_UNREAD */
    size_t unreadCount = 0;
    int lastUnread = 0;
    int number = stop;
    size_t start = bytes.find('\n', r_.cursor);
    while (start != std::string::npos && ++start < bytes.size()) {
        ++number;
        const size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::string text = WithoutCarriageReturn(bytes.substr(start, end - start));
        const int k = text.empty() || text[0] == ';' ? -1 : KeyMatchedBy(text);
        if (k >= 0) {
            if (unread.size() < NAMED_UNREAD)
                unread.push_back({number, k});
            ++unreadCount;
            lastUnread = number;
        }
        start = end == bytes.size() ? std::string::npos : end;
    }
    if (unread.empty())
        return;
    bool longLine = r_.linesRead > 0 && r_.lastLength == CONFIG_LINE_LONGEST && r_.lastLine == stop;
    std::string below = Plural(unreadCount, "key line", "key lines") + " below it " +
                        (unreadCount == 1 ? "is" : "are") + " never read";
    Finding& f = longLine
                     ? out_.Add(stop, Code::FP102,
                                "this line is exactly " + std::to_string(CONFIG_LINE_LONGEST) +
                                    " characters long, so its line feed reads as an empty line and the reading stops; " +
                                    below)
                     : out_.Add(stop, Code::FP101, "the reading stops at this empty line; " + below);
    Note(f, stop, longLine ? "shorten the line" : "remove the empty line, or end the lines with a carriage return too");
    for (const auto& [l, k] : unread)
        Note(f, l, "never read, so it does not set " + QuotedKey(k));
    if (unreadCount > unread.size())
        Note(f, lastUnread, std::to_string(unreadCount - unread.size()) + " more key lines, the last on this line, "
                            "are never read either");
}

/* A file saved as UTF-16 is known by its byte-order mark, or by NUL bytes
   making up a quarter of it or more (plain text in UTF-16 is half NUL). */
bool SavedAsUtf16(const std::string& bytes)
{
    const size_t nuls = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\0'));
    return bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0 ||
           (nuls >= 2 && nuls * 4 >= bytes.size());
}

void CheckUtf16(const std::string& bytes, const std::array<EffectiveValue, OPTION_COUNT>& values, Findings& out)
{
    const size_t nuls = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\0'));
    const bool marked = bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;
    Finding& f = out.Add(0, Code::FP105,
                         (marked ? std::string("the file is saved as UTF-16")
                                 : std::to_string(nuls) + " of the file's " + std::to_string(bytes.size()) +
                                       " bytes are NUL, as in a file saved as UTF-16") +
                             ", so the plug-in reads none of its keys as written");
    std::vector<std::string> set;
    for (int k = 0; k < OPTION_COUNT; ++k)
        if (values[k].line != 0)
            set.push_back(QuotedKey(k) + " to " + ListOf(values[k].values));
    std::string sets = set.empty() ? "no key" : "only ";
    for (size_t i = 0; i < set.size(); ++i)
        sets += (i == 0 ? "" : i + 1 == set.size() ? " and " : ", ") + set[i];
    Note(f, 0, "the plug-in sets " + sets + ", and every other key keeps its default; save the file as ASCII or as "
               "UTF-8 without a byte-order mark");
}

LineChecks::LineChecks(Reading& reading, Findings& out) : checker_(std::make_unique<LineChecker>(reading, out)) {}

LineChecks::~LineChecks() = default;

void LineChecks::Check(const FileLine& pieces)
{
    checker_->Check(pieces);
}

void LineChecks::Finish()
{
    checker_->EarlyEnd();
}

} // namespace footplate
