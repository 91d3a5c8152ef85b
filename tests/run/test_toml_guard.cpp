/*
** The toml guard, alone: which code points it hides from toml++, how a
** file's own private-use characters and escapes fare, and that every text
** taken from a parsed document reads back as the file wrote it.
*/
#include "run/toml_guard.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <set>
#include <string>
#include <vector>

using namespace footplate;

namespace {

// Encodes one code point in one to three bytes, so callers must stay below U+10000. U+00E9 takes
// the middle branch: 0xC0 | 3 gives C3, 0x80 | 0x29 gives A9.
std::string Utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // HIDE_MARK takes this branch: U+E000 becomes EE 80 80. Surrogates would be encoded here
        // as well, into ill-formed bytes, so the sweep below leaves them out.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

/* The code points toml++ 3.3's whitespace test cannot take. */
bool Unsafe(char32_t c)
{
    // Both ends of each range are inclusive. U+3000 falls between the second and third ranges and
    // so counts as safe, as does U+00A0 just before the first.
    return (c >= 0xA1 && c <= 0x499) || (c >= 0x2C5E && c <= 0x2FFF) || (c >= 0x3001 && c <= 0x3057) ||
           (c >= 0xFB26 && c <= 0xFEFE);
}

} // namespace

// Major and minor are folded into one number, 3 * 100 + 3 = 303; the patch number is not compared.
TEST(TomlGuard, IsMadeForTheInstalledTomlVersion)
{
    /* Another version's whitespace test may run off its table elsewhere: the ranges must be checked again. */
    EXPECT_EQ(TOML_LIB_MAJOR * 100 + TOML_LIB_MINOR, 303);
}

TEST(TomlGuard, HidesEveryUnsafeCodePointAsADistinctPrivateUsePairAndNoOther)
{
    std::set<std::string> pairs;
    // Starts just above ASCII and stops before the code points that need four bytes, which Utf8
    // cannot write.
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        // Surrogates have no well-formed UTF-8 form. The mark is doubled although it is not an
        // unsafe code point, so it would fail the unchanged check below; the next test covers it.
        if ((c >= 0xD800 && c <= 0xDFFF) || c == HIDE_MARK)
            continue;
        const std::string written = Utf8(c);
        const std::string hidden = HideUnsafeCodePoints(written);
        if (!Unsafe(c)) {
            ASSERT_EQ(hidden, written) << "U+" << std::hex << static_cast<unsigned>(c) << " is safe";
            continue;
        }
        /* HIDE_MARK, then a private-use code point above it: six bytes, EE 80 80 and EE or EF ... */
        ASSERT_EQ(hidden.size(), 6u) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(hidden.substr(0, 3), Utf8(HIDE_MARK));
        // Plain char may be signed, and then 0xEE would compare as a negative number; the cast
        // keeps the comparison on byte values.
        const unsigned char lead = static_cast<unsigned char>(hidden[3]);
        ASSERT_TRUE(lead == 0xEE || lead == 0xEF) << "the second of the pair lies in the private use area";
        // A mark followed by a mark stands for a mark in the file itself, so a pair ending in one
        // could not be told from it.
        ASSERT_NE(hidden.substr(3), Utf8(HIDE_MARK));
        // insert returns false in second when the pair is already in the set. Two code points with
        // one pair could not both be restored.
        ASSERT_TRUE(pairs.insert(hidden).second) << "two code points share a pair: U+" << std::hex
                                                 << static_cast<unsigned>(c);
        ASSERT_EQ(RestoreCodePoints(hidden), written);
    }
}

// Hiding must be reversible for text that already holds the mark. Doubling it keeps a mark and a
// following U+E001 in the file from being taken for a hiding pair on the way back. Ill-formed
// bytes pass through unchanged, so the parser still sees them.
TEST(TomlGuard, KeepsTheFilesOwnMarksAndIllFormedBytes)
{
    const std::string mark = Utf8(HIDE_MARK);
    struct Case {
        const char* why;
        std::string written;
        std::string hidden;
    } cases[] = {
        {"a mark of the file's own is doubled", "a" + mark + "b", "a" + mark + mark + "b"},
        {"a mark and what looks like the second of a pair", mark + Utf8(0xE001), mark + mark + Utf8(0xE001)},
        {"another private-use character stands", Utf8(0xE001), Utf8(0xE001)},
        {"a lone lead byte stays for toml++ to refuse", "\xC3", "\xC3"},
        {"an overlong sequence stays", "\xE0\x80\x80", "\xE0\x80\x80"},
        {"a four-byte sequence stays", "\xF0\x9F\x9A\x82", "\xF0\x9F\x9A\x82"},
        {"ASCII stays", "title = \"x\"\n", "title = \"x\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(HideUnsafeCodePoints(c.written), c.hidden);
        EXPECT_EQ(RestoreCodePoints(c.hidden), c.written);
    }
    EXPECT_EQ(RestoreCodePoints(mark), mark) << "a mark at the very end is no pair";
}

// An escape is replaced by two escapes, the mark and its partner, never by raw characters. The
// partner of U+00E9 is U+E049: 0xE9 lies 0x48 above 0xA1, and 0xE001 + 0x48 is 0xE049. Raw string
// literals keep each backslash as the parser would meet it.
TEST(TomlGuard, HidesTheEscapesOfUnsafeCodePointsAndOnlyRealEscapes)
{
    struct Case {
        const char* why;
        const char* written;
        const char* hidden;
    } cases[] = {
        {"\\u of an unsafe code point", R"(a = "\u00E9")", R"(a = "\uE000\uE049")"},
        {"\\U of an unsafe code point", R"(a = "\U000000E9")", R"(a = "\uE000\uE049")"},
        {"\\u of the mark", R"(a = "\uE000")", R"(a = "\uE000\uE000")"},
        {"\\u of a safe code point", R"(a = "\u0041")", R"(a = "\u0041")"},
        {"an escaped backslash, then letters", R"(a = "\\u00E9")", R"(a = "\\u00E9")"},
        {"an escaped backslash, then an escape", R"(a = "\\\u00E9")", R"(a = "\\\uE000\uE049")"},
        {"an escaped quote does not end the string", R"(a = "\"\u00E9")", R"(a = "\"\uE000\uE049")"},
        {"in a multi-line basic string", R"(a = """\u00E9""")", R"(a = """\uE000\uE049""")"},
        {"a literal string has no escapes", R"(a = '\u00E9')", R"(a = '\u00E9')"},
        {"nor has a comment", R"(# \u00E9)", R"(# \u00E9)"},
        {"too few hex digits", R"(a = "\u00E")", R"(a = "\u00E")"},
        {"not hex", R"(a = "\u00G9")", R"(a = "\u00G9")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Only hiding is checked, since the result still holds escapes as text. They become a real
        // pair once toml++ decodes them, which the "escaped" key of the next test follows through.
        EXPECT_EQ(HideUnsafeCodePoints(c.written), c.hidden);
    }
}

TEST(TomlGuard, EveryTextOfAParsedDocumentReadsAsWritten)
{
    /* Each range's first and last code point, the mark, and an escape, in keys and in strings. */
    std::vector<std::string> texts;
    // The letters on either side show that restoring a pair leaves its neighbours alone.
    for (char32_t c : {0xA1, 0x499, 0x2C5E, 0x2FFF, 0x3001, 0x3057, 0xFB26, 0xFEFE})
        texts.push_back("x" + Utf8(c) + "y");
    texts.push_back(Utf8(HIDE_MARK));
    std::string document;
    // Each text is both key and value of its line, so after parsing every pair can be checked
    // against itself whatever order the table is walked in.
    for (size_t i = 0; i < texts.size(); ++i)
        document += "\"" + texts[i] + "\" = \"" + texts[i] + "\"\n";
    document += "escaped = \"\\u00E9\"\n";

    const toml::table doc = ParseGuarded(document, "guard.toml");
    size_t found = 0;
    for (auto&& [key, node] : doc) {
        const std::string name = RestoreCodePoints(key.str());
        // The parsed tree still holds hiding pairs, so keys and values are both restored by the
        // reader. as_string gives null for a node of another type; every value in this document is
        // a string.
        const std::string value = RestoreCodePoints(node.as_string()->get());
        if (name == "escaped") {
            EXPECT_EQ(value, Utf8(0xE9));
            continue;
        }
        EXPECT_EQ(value, name);
        // The texts are distinct, so a key adds one if it came back exactly and nothing otherwise.
        // Comparing value with name alone would miss both being spoilt in the same way.
        found += std::count(texts.begin(), texts.end(), name);
    }
    EXPECT_EQ(found, texts.size()) << "every key reads back as written";
}

TEST(TomlGuard, AParseErrorIsAnErrorAtItsLineInTheFilesOwnWords)
{
    /* A character toml++ quotes alone is the file's own. */
    try {
        ParseGuarded("title = \"a\"\n\n\xC3\xA9 = = 1\n", "guard.toml");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        const std::string what = e.what();
        // rfind from position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(what.rfind("guard.toml:3: error: ", 0), 0u) << what;
        EXPECT_NE(what.find("'\xC3\xA9'"), std::string::npos) << "the character as written: " << what;
    }
    /* A key defined twice: toml++'s description names it. */
    try {
        ParseGuarded("title = \"a\"\n\"\xC3\xA9\" = 1\n\"\xC3\xA9\" = 2\n", "guard.toml");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("guard.toml:3: error: ", 0), 0u) << what;
        EXPECT_NE(what.find("\xC3\xA9"), std::string::npos) << "the key as written: " << what;
        EXPECT_EQ(what.find(Utf8(HIDE_MARK)), std::string::npos) << "no hiding pair is shown: " << what;
    }
}
