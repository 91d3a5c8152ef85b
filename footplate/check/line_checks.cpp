/*
** The line-by-line checks (see line_checks.h). Each line the reader read is
** either matched to a key (its values are compared with what is written) or
** unmatched (the nearest slip is named: a byte-order mark, a carriage
** return, a space before the key, letter case, a missing "=", a typo).
*/
#include "line_checks.h"

#include "check_text.h"
#include "common/edit_distance.h"
#include "common/text.h"
#include "keys/key_reference.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace footplate {

namespace {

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
        Finding& f = out_.Add(r_.lines[i].line, Code::FP103,
                              "this line is longer than " + std::to_string(CONFIG_LINE_LONGEST) +
                                  " characters and is read as " + std::to_string(pieces) + " lines");
        for (size_t p = 1; p < pieces; ++p) {
            const ReadLine& piece = r_.lines[i + p];
            if (piece.key >= 0)
                Note(f, piece.line, "the piece from column " + std::to_string(piece.offset - r_.lines[i].offset + 1) +
                                        ", " + Shown(piece.text) + ", sets " + QuotedKey(piece.key));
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
                                  Shown(text) + " matches no key: the carriage return at its end is compared too");
            Note(f, line.line, "the plug-in ignores this line; without the carriage return it would set " + QuotedKey(k) +
                                   " to 0; write the key in full, with its value");
            return;
        }
        std::string trimmed = TrimLeft(bare);
        if (trimmed.empty() || trimmed[0] == ';' || (first && NamesLibrary(trimmed)))
            return;
        if (trimmed.size() != bare.size()) {
            int k = KeyMatchedBy(trimmed);
            if (k >= 0) {
                Finding& f = out_.Add(line.line, Code::FP112,
                                      "a space before " + QuotedKey(k) + " makes the line match no key");
                Note(f, line.line, "the plug-in ignores this line, so it does not set " + QuotedKey(k) +
                                       "; remove the space before the key");
                return;
            }
        }
        if (CaseSlip(line, trimmed) || MissingEquals(line, trimmed) || Typo(line, trimmed))
            return;
        Finding& f = out_.Add(line.line, Code::FP110, Shown(bare) + " matches no key");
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
                Finding& f = out_.Add(line.line, Code::FP111,
                                      Shown(text.substr(0, key.size())) + " matches no key: keys are case-sensitive; did you mean " +
                                          QuotedKey(k) + "?");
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
        Finding& f = out_.Add(line.line, Code::FP113,
                              "\"=\" missing after " + QuoteEscaped(text.substr(0, bestLength)) + ": the line matches no key");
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
        Finding& f = out_.Add(line.line, Code::FP114,
                              QuoteEscaped(written) + " matches no key; did you mean " + QuotedKey(best) + "?");
        Note(f, line.line, "the plug-in ignores this line, so it does not set " + QuotedKey(best));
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
                                               : Shown(text) + " is only the beginning of " + QuotedKey(k));
            Note(f, line.line, "the plug-in sets " + QuotedKey(k) + " to 0" +
                                   (setOn_[k] ? ", in place of the values of line " + std::to_string(setOn_[k]) : "") +
                                   "; write the key in full with its value");
            return;
        }
        if (setOn_[k] != 0) {
            Finding& f = out_.Add(line.line, Code::FP144,
                                  QuotedKey(k) + " is set again: this line's values replace those of line " +
                                      std::to_string(setOn_[k]));
            Note(f, setOn_[k], "set first here");
        }
        if (text.size() < line.text.size()) {
            Finding& f = out_.Add(line.line, Code::FP121,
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
                Finding& f = out_.Add(line.line, Code::FP130,
                                      "the value of " + QuotedKey(k) + " ends before its digits: " + Shown(rest) +
                                          " is not read");
                Note(f, line.line, "the plug-in sets " + QuotedKey(k) + " to 0; write the digits straight after \"=\"");
            } else if (commands[k].defaultValue != 0) {
                Finding& f = out_.Add(line.line, Code::FP140,
                                      QuotedKey(k) + " has no value, so it holds 0, not its default " +
                                          std::to_string(commands[k].defaultValue));
                Note(f, line.line, "write the value after \"=\", or remove the line to keep the default");
            }
            return;
        }
        if (!rest.empty() && rest[0] != ';' && (!IsBlank(rest[0]) || restHasDigits)) {
            Finding& f = out_.Add(line.line, Code::FP131,
                                  "the values of " + QuotedKey(k) + " end at " + Shown(rest.substr(0, 1)) +
                                      ": the rest of the line, " + Shown(rest) + ", is ignored");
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
                                      "value " + std::to_string(i + 1) + " of " + QuotedKey(k) + " is empty and reads as 0");
                Note(f, line.line, i + 1 == values.size() ? "a comma at the end adds a value of 0; remove it"
                                                          : "write the value between the commas");
            }
            size_t minus = span.find('-');
            if (minus != std::string::npos && (minus != 0 || span.find('-', 1) != std::string::npos)) {
                Finding& f = out_.Add(line.line, Code::FP133,
                                      "a \"-\" inside " + QuoteEscaped(span) + " makes the whole number negative");
                Note(f, line.line, "the plug-in reads it as " + std::to_string(values[i].value));
            }
            std::string magnitude = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
            const char* limit = minus == std::string::npos ? "2147483647" : "2147483648";
            if (magnitude.size() > 10 || (magnitude.size() == 10 && magnitude > limit)) {
                Finding& f = out_.Add(line.line, Code::FP132,
                                      QuoteEscaped(span) + " is beyond the 32-bit range");
                Note(f, line.line, "the plug-in reads it as " + std::to_string(values[i].value));
            }
        }
        if (ref.read > 0 && values.size() > static_cast<size_t>(ref.read)) {
            Finding& f = out_.Add(line.line, Code::FP142,
                                  QuotedKey(k) + " reads " + ValuesReadText(ref) + " of the " +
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
                         ? out_.Add(stop, Code::FP102,
                                    "this line is exactly " + std::to_string(CONFIG_LINE_LONGEST) +
                                        " characters long, so its line feed reads as an empty line and the reading stops; " +
                                        below)
                         : out_.Add(stop, Code::FP101, "the reading stops at this empty line; " + below);
        Note(f, stop, longLine ? "shorten the line" : "remove the empty line, or end the lines with a carriage return too");
        for (const auto& [l, k] : unread)
            Note(f, l, "never read, so it does not set " + QuotedKey(k));
    }

    const Reading& r_;
    Findings& out_;
    std::vector<int> setOn_ = std::vector<int>(OPTION_COUNT, 0);   /* the line that last set each key; 0 none */
};

} // namespace

void CheckLines(const Reading& reading, Findings& out)
{
    LineChecker(reading, out).Run();
}

} // namespace footplate
