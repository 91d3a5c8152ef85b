/*
** The toml guard (see toml_guard.h).
**
** Invariant: the unsafe ranges are disjoint and ascending, so a code point's
** rank (its place among all unsafe code points) names it, and HIDE_MARK + 1 +
** rank stays inside the private use area (U+E000 to U+F8FF).
*/
#include "toml_guard.h"

#include "common/text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace footplate {

namespace {

/* The code points toml++ 3.3's whitespace test reads its table past the end for. */
struct CodePointRange {
    char32_t first;
    char32_t last;
};
const CodePointRange UNSAFE_CODE_POINTS[] = {
    {0xA1, 0x499}, {0x2C5E, 0x2FFF}, {0x3001, 0x3057}, {0xFB26, 0xFEFE}};

/* The rank of c among the unsafe code points, or -1. */
long UnsafeRank(char32_t c)
{
    long rank = 0;
    for (const CodePointRange& r : UNSAFE_CODE_POINTS) {
        if (c >= r.first && c <= r.last)
            return rank + static_cast<long>(c - r.first);
        rank += static_cast<long>(r.last - r.first + 1);
    }
    return -1;
}

/* The unsafe code point of a rank, or 0 when there is none. */
char32_t UnsafeOfRank(long rank)
{
    for (const CodePointRange& r : UNSAFE_CODE_POINTS) {
        if (rank >= 0 && rank <= static_cast<long>(r.last - r.first))
            return r.first + static_cast<char32_t>(rank);
        rank -= static_cast<long>(r.last - r.first + 1);
    }
    return 0;
}

void AppendUtf8(std::string& out, char32_t c)   /* c below U+10000 */
{
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
}

/* The code point of the well-formed two- or three-byte UTF-8 sequence at i and its
   length, or a length of 0 (a byte of its own, a four-byte sequence or ill-formed). */
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& c)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const auto continuation = [&](size_t k) { return k < text.size() && (byte(k) & 0xC0) == 0x80; };
    if (byte(i) >= 0xC2 && byte(i) <= 0xDF && continuation(i + 1)) {
        c = (char32_t(byte(i) & 0x1F) << 6) | (byte(i + 1) & 0x3F);
        return 2;
    }
    if ((byte(i) & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2)) {
        c = (char32_t(byte(i) & 0x0F) << 12) | (char32_t(byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
        return c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) ? 0 : 3;   /* overlong, surrogate: for toml++ to refuse */
    }
    return 0;
}

/* The pair (or the doubled mark) that stands for c in the text toml++ reads; empty when c stands as it is. */
std::string Hidden(char32_t c)
{
    std::string out;
    const long rank = UnsafeRank(c);
    if (rank >= 0 || c == HIDE_MARK) {
        AppendUtf8(out, HIDE_MARK);
        AppendUtf8(out, rank >= 0 ? HIDE_MARK + 1 + static_cast<char32_t>(rank) : HIDE_MARK);
    }
    return out;
}

/* Where a character of the file stands, as far as escapes go: only a basic
   string, on one line or several, reads a backslash as an escape. */
enum class Lexeme { Bare, Comment, Basic, MultiBasic, Literal, MultiLiteral };

/* The number of times c repeats from i, at most most. */
size_t Run(std::string_view text, size_t i, char c, size_t most)
{
    size_t n = 0;
    while (i + n < text.size() && text[i + n] == c && n < most)
        ++n;
    return n;
}

/* The lexeme after the delimiter at i, and the delimiter's length; length 0 when none is at i. */
size_t Delimiter(std::string_view text, size_t i, Lexeme& lexeme)
{
    const char c = text[i];
    switch (lexeme) {
    case Lexeme::Bare:
        if (c == '#') {
            lexeme = Lexeme::Comment;
            return 1;
        }
        if (c == '"' || c == '\'') {
            const bool multi = Run(text, i, c, 3) == 3;
            lexeme = c == '"' ? (multi ? Lexeme::MultiBasic : Lexeme::Basic)
                              : (multi ? Lexeme::MultiLiteral : Lexeme::Literal);
            return multi ? 3 : 1;
        }
        return 0;
    case Lexeme::Comment:
        if (c != '\n')
            return 0;
        lexeme = Lexeme::Bare;
        return 1;
    case Lexeme::Basic:
    case Lexeme::Literal:
        if (c != '\n' && c != (lexeme == Lexeme::Basic ? '"' : '\''))
            return 0;
        lexeme = Lexeme::Bare;
        return 1;
    case Lexeme::MultiBasic:
    case Lexeme::MultiLiteral: {
        /* Up to two quotes before the closing three belong to the string. */
        const size_t quotes = Run(text, i, lexeme == Lexeme::MultiBasic ? '"' : '\'', 5);
        if (quotes < 3)
            return 0;
        lexeme = Lexeme::Bare;
        return quotes;
    }
    }
    return 0;
}

/* A text from the document as the file wrote it: each hiding pair restored.
   A mark standing alone becomes lone: a message quotes one character, the
   first of a pair. */
std::string Restored(std::string_view text, std::string_view lone)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0, next = 0;
        const size_t length = DecodeUtf8(text, i, c);
        if (length != 0 && c == HIDE_MARK && i + length < text.size()) {
            const size_t nextLength = DecodeUtf8(text, i + length, next);
            const char32_t unsafe = next > HIDE_MARK ? UnsafeOfRank(static_cast<long>(next - HIDE_MARK - 1)) : 0;
            if (nextLength != 0 && (next == HIDE_MARK || unsafe != 0)) {
                AppendUtf8(out, next == HIDE_MARK ? HIDE_MARK : unsafe);
                i += length + nextLength;
                continue;
            }
        }
        if (length != 0 && c == HIDE_MARK && !lone.empty()) {
            out.append(lone);
            i += length;
            continue;
        }
        const size_t n = length == 0 ? 1 : length;
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

/* The file's own character that the hidden text holds at a place toml++
   names (line and column, in code points, from 1), or the first one hidden on
   that line; empty when none is hidden there. */
std::string HiddenCharacterAt(std::string_view hidden, const toml::source_position& at)
{
    size_t i = 0;
    for (toml::source_index line = 1; line < at.line && i < hidden.size(); ++i)
        if (hidden[i] == '\n')
            ++line;
    const size_t lineStart = i;
    auto pairAt = [&](size_t k) {
        char32_t first = 0, second = 0;
        const size_t n = DecodeUtf8(hidden, k, first);
        if (n == 0 || first != HIDE_MARK || k + n >= hidden.size())
            return std::string();
        const size_t m = DecodeUtf8(hidden, k + n, second);
        const std::string restored = m == 0 ? std::string() : Restored(hidden.substr(k, n + m), {});
        return restored == hidden.substr(k, n + m) ? std::string() : restored;
    };
    for (toml::source_index column = 1; column < at.column && i < hidden.size() && hidden[i] != '\n'; ++column) {
        char32_t c = 0;
        const size_t n = DecodeUtf8(hidden, i, c);
        i += n == 0 ? 1 : n;
    }
    if (std::string here = pairAt(i); !here.empty())
        return here;
    for (size_t k = lineStart; k < hidden.size() && hidden[k] != '\n'; ++k)
        if (std::string first = pairAt(k); !first.empty())
            return first;
    return "";
}

/* The bare word at a place toml++ names in the hidden text (a
   value written without its quotes, as in press = AWSAckn.key), restored;
   empty when what stands there does not begin with a letter. */
std::string BareWordAt(std::string_view hidden, const toml::source_position& at)
{
    size_t i = 0;
    for (toml::source_index line = 1; line < at.line && i < hidden.size(); ++i)
        if (hidden[i] == '\n')
            ++line;
    for (toml::source_index column = 1; column < at.column && i < hidden.size() && hidden[i] != '\n'; ++column) {
        char32_t c = 0;
        const size_t n = DecodeUtf8(hidden, i, c);
        i += n == 0 ? 1 : n;
    }
    /* toml++ stops inside a word that starts like true or false ("trueish"). */
    while (i > 0 && std::string_view(" \t\r\n,[{=").find(hidden[i - 1]) == std::string_view::npos)
        --i;
    const size_t end = std::min(hidden.find_first_of(" \t\r\n,]}#", i), hidden.size());
    const char first = i < hidden.size() ? hidden[i] : '\0';
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')))
        return "";
    return Restored(hidden.substr(i, end - i), {});
}

/* toml++'s words for a value it cannot read at all, and for one that starts like true or false. */
bool UnreadableValue(std::string_view description)
{
    return description.find("could not determine value type") != std::string_view::npos ||
           description.rfind("Error while parsing boolean", 0) == 0;
}

} // namespace

std::string HideUnsafeCodePoints(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    Lexeme lexeme = Lexeme::Bare;
    for (size_t i = 0; i < text.size();) {
        if (const size_t delimiter = Delimiter(text, i, lexeme); delimiter != 0) {
            out.append(text.substr(i, delimiter));
            i += delimiter;
            continue;
        }
        if (text[i] == '\\' && (lexeme == Lexeme::Basic || lexeme == Lexeme::MultiBasic)) {
            size_t run = i;
            while (run < text.size() && text[run] == '\\')
                ++run;
            const bool escaping = (run - i) % 2 == 1;   /* the last backslash starts an escape */
            out.append(text.substr(i, run - i));
            i = run;
            const size_t digits = !escaping || i >= text.size() ? 0 : text[i] == 'u' ? 4 : text[i] == 'U' ? 8 : 0;
            uint32_t escaped = 0;
            if (digits != 0 && i + 1 + digits <= text.size() &&
                std::from_chars(text.data() + i + 1, text.data() + i + 1 + digits, escaped, 16).ptr ==
                    text.data() + i + 1 + digits) {
                const std::string pair = Hidden(escaped);
                if (!pair.empty()) {
                    char32_t first = 0, second = 0;
                    DecodeUtf8(pair, 0, first);
                    DecodeUtf8(pair, DecodeUtf8(pair, 0, first), second);
                    char hex[16];
                    std::snprintf(hex, sizeof hex, "u%04X\\u%04X", static_cast<unsigned>(first),
                                  static_cast<unsigned>(second));
                    out += hex;
                    i += 1 + digits;
                    continue;
                }
            }
            /* An escaped quote does not end the string. */
            if (escaping && i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
                out += text[i++];
            continue;
        }
        char32_t c = 0;
        const size_t length = DecodeUtf8(text, i, c);
        const std::string pair = length == 0 ? std::string() : Hidden(c);
        if (pair.empty()) {
            const size_t n = length == 0 ? 1 : length;
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += pair;
            i += length;
        }
    }
    return out;
}

std::string RestoreCodePoints(std::string_view text)
{
    return Restored(text, {});
}

toml::table ParseGuarded(std::string_view text, const std::string& file)
{
    const std::string hidden = HideUnsafeCodePoints(text);
    try {
        return toml::parse(hidden, file);
    } catch (const toml::parse_error& e) {
        /* A name written bare is the slip authors make most; toml++ only says it cannot tell the type. */
        if (const std::string word = BareWordAt(hidden, e.source().begin);
            !word.empty() && UnreadableValue(e.description()))
            throw Error(file, static_cast<int>(e.source().begin.line),
                        "strings need quotes: write " + Quote(word) + ", not " + word);
        throw Error(file, static_cast<int>(e.source().begin.line),
                    Restored(e.description(), HiddenCharacterAt(hidden, e.source().begin)));
    }
}

} // namespace footplate
