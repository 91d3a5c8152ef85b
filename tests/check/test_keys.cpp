/*
** The key reference: it covers the plug-in's whole key table, the committed
** docs/configuration.md is the one it makes, and footplate keys WORD finds
** what it should.
*/
#include "common/files.h"
#include "check/check.h"
#include "keys/key_reference.h"
#include "keys/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace footplate {
namespace {

TEST(KeyReference, DescribesEveryKeyOfThePluginInIndexOrder)
{
    ASSERT_EQ(KeyReferences().size(), size_t(OPTION_COUNT));
    std::set<std::string> groups(KeyGroups().begin(), KeyGroups().end());
    for (int k = 0; k < OPTION_COUNT; ++k) {
        const KeyReference& ref = ReferenceOf(k);
        SCOPED_TRACE(commands[k].text);
        EXPECT_EQ(ref.key, k);
        EXPECT_EQ(groups.count(ref.group), 1u);
        EXPECT_STRNE(ref.meaning, "");
        bool mode = ref.kinds[0] == ValueKind::Mode;
        EXPECT_EQ(mode, !ref.options.empty()) << "a mode key lists its options, and only a mode key";
        EXPECT_EQ(mode, ref.otherwise != nullptr) << "a mode key says what every other value does";
        if (mode) {
            EXPECT_NE(OptionOf(ref, commands[k].defaultValue), nullptr) << "the default is a listed option";
        }
        EXPECT_EQ(ref.kinds[0] == ValueKind::Time, std::string(ref.units) == "milliseconds")
            << "a key in milliseconds holds times, which the checker tells from plain numbers";
        bool element = std::strstr(commands[k].text, ".bmp") != nullptr, sound = std::strstr(commands[k].text, ".wav") != nullptr;
        if (element || sound) {
            EXPECT_EQ(ref.kinds[0], element ? ValueKind::Element : ValueKind::Sound) << "the key's text says what it names";
        }
    }
}

TEST(KeyReference, NamesEveryElementAndSoundAKeyPlaces)
{
    for (int k = 0; k < OPTION_COUNT; ++k) {
        const KeyReference& ref = ReferenceOf(k);
        SCOPED_TRACE(commands[k].text);
        bool placesAny = false;
        for (int v = 0; v < 3; ++v) {
            const ValueKind kind = KindOf(ref, v);
            if ((v < ref.read || ref.read == 0) && (kind == ValueKind::Element || kind == ValueKind::Sound)) {
                placesAny = true;
                EXPECT_NE(PlacedName(k, v), "") << "value " << v + 1;
            }
        }
        if (!placesAny) {
            EXPECT_EQ(PlacedName(k, 0), "");
        }
    }
    EXPECT_EQ(PlacedName(OPT_RainDrop1_bmp, 7), "raindrops") << "every drop shares the first one's name";
}

TEST(KeyReference, CommittedDocumentIsTheOneTheTableMakes)
{
    std::string committed, reason;
    ASSERT_TRUE(ReadInputFile(FOOTPLATE_CONFIGURATION_DOC, committed, reason)) << FOOTPLATE_CONFIGURATION_DOC;
    EXPECT_TRUE(committed == ConfigurationMarkdown())
        << "docs/configuration.md differs from the key reference: run scripts/make-docs.sh";
}

TEST(KeyReference, DocumentNamesEveryKeyAndEveryFinding)
{
    std::string doc = ConfigurationMarkdown();
    for (int k = 0; k < OPTION_COUNT; ++k)
        EXPECT_NE(doc.find(std::string("| `") + commands[k].text + "` |"), std::string::npos) << commands[k].text;
    std::set<std::string> codes;
    for (const FindingKind& kind : FindingKinds()) {
        EXPECT_TRUE(codes.insert(kind.code).second) << "code given twice: " << kind.code;
        EXPECT_NE(doc.find(std::string("### ") + kind.code + ": "), std::string::npos) << kind.code;
    }
}

TEST(Keys, WordFindsTheKeysThatHoldIt)
{
    struct Row {
        const char* word;
        const char* shown;      // a key that must be listed
        const char* notShown;   // one that must not
    } rows[] = {
        {"RelsMode", "TPWSLUTSRelsMode=", "AWSTripCnclMode="},   // by the key's text
        {"injector", "BoilrLevlInjctr.key=", "Vigl="},             // by the description
        {"INJECTOR", "BoilrLevlInjctr.key=", "Vigl="},             // in any letter case
        {"stand time", "TPWSLUTSRelsDela=", "ShftUp.key="},        // several words at once
        {"", "Klaxon.bmp,0ms,1ms=", nullptr},                      // no word: every key
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        std::string text = KeysText(row.word);
        EXPECT_NE(text.find(std::string("\n") + row.shown + "\n"), std::string::npos);
        if (row.notShown != nullptr) {
            EXPECT_EQ(text.find(std::string("\n") + row.notShown + "\n"), std::string::npos);
        }
    }
    EXPECT_EQ(KeysText("no key holds this"), "");
}

TEST(Keys, DriversWordsFindTheKeysTheyMean)
{
    struct Row {
        const char* word;
        const char* shown;      // a key that must be listed
        const char* notShown;   // one that must not
    } rows[] = {
        {"deadman", "ViglAckn.key=", "AWSAckn.key="},                       // a synonym
        {"Driver's Safety Device", "Vigl.bmp=", "SpeedCtrl="},              // a synonym of several words, any case
        {"drivers safety device", "Vigl=", "SpeedCtrl="},                   // without its apostrophe
        {"OSS", "TPWSLUTSTrip.bmp=", "AWSAlrm.bmp="},                       // TPWS overspeed sensors
        {"TSS", "TPWSLUTSOvrRid.key=", "AWSAlrm.bmp="},                     // TPWS train stops
        {"train stop", "TPWSLUTSOvrRid.bmp=", "AWSAlrm.bmp="},              // finds "train-stop"
        {"shoe", "ElecPickUpPositions=", "Volt.bmp="},                      // a pick-up
        {"interlock", "CarDrsOpen/ThrtlEffect=", "CarDrsOpenLeft,Rght.bmp="},
        {"cut off", "CutOffDela=", "ShftUp.key="},                          // finds "cut-off"
        {"reset", "AWSAckn.key=", "AWSClear.wav="},                         // the AWS reset button
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        std::string text = KeysText(row.word);
        EXPECT_NE(text.find(std::string("\n") + row.shown + "\n"), std::string::npos);
        EXPECT_EQ(text.find(std::string("\n") + row.notShown + "\n"), std::string::npos);
    }
}

TEST(Keys, DsdListsTheVigilanceKeys)
{
    std::string text = KeysText("DSD");
    EXPECT_EQ(text.rfind("DSD: this reference calls it \"vigilance\".\n\n== Vigilance\n", 0), 0u) << text;
    for (const KeyReference& ref : KeyReferences()) {
        SCOPED_TRACE(commands[ref.key].text);
        bool vigilance = std::string(ref.group) == "Vigilance";
        EXPECT_EQ(text.find(std::string("\n") + commands[ref.key].text + "\n") != std::string::npos, vigilance);
    }
}

/* The first key a query lists. */
std::string FirstKey(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty() && line[0] != ' ' && line.back() == '=')
            return line;
    return "";
}

TEST(Keys, SeveralWordsFindTheKeysWithAllOfThemTheBestFirst)
{
    struct Row {
        const char* query;
        const char* first;      // the key listed first
        const char* notShown;   // a key that holds only some of the words
    } rows[] = {
        {"AWS acknowledge", "AWSAckn.key=", "ViglAckn.key="},      // both words in the key's own name
        {"AWS reset", "AWSAckn.key=", "ViglAckn.key="},            // a driver's word among others
        {"TPWS override", "TPWSLUTSOvrRid.key=", "AWSAckn.key="},  // the key the driver works before its lamp
        {"windscreen", "Wipr.bmp=", "Vigl="},                      // the wiper itself, by the README's word
        {"tacho", "Tach.bmp=", "Amps.bmp="},                       // a name's abbreviation begins the word
        {"vigilance cycle", "ViglAcknCycl=", "WiprCycl="},
        {"stand time", "TPWSLUTSRelsDela=", "ShftUp.key="},        // the key the phrase describes
        {"DSD", "Vigl=", "SpeedCtrl="},
        {"ViglAcknCycl", "ViglAcknCycl=", "Vigl="},                 // a key's own text: that key, not its system's
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        const std::string text = KeysText(row.query);
        EXPECT_EQ(FirstKey(text), row.first);
        EXPECT_EQ(text.find(std::string("\n") + row.notShown + "\n"), std::string::npos);
    }
}

TEST(Keys, ATimeShowsTheRangeItsEquipmentMakesPlausible)
{
    EXPECT_NE(KeysText("ViglAcknCycl").find("\n    plausible: 10000 to 300000 milliseconds\n"), std::string::npos);
    EXPECT_NE(KeysText("TPWSLUTSRelsDela").find("\n    plausible: 10 to 600 seconds\n"), std::string::npos);
    EXPECT_NE(KeysText("Klaxon").find("\n    third value plausible: 100 to 5000 milliseconds\n"), std::string::npos);
}

TEST(Keys, AQueryThatFindsNothingSaysWhyAndSuggestsTheNearestWords)
{
    struct Row {
        const char* query;
        const char* message;
    } rows[] = {
        {"overide", "no key holds \"overide\" (nearest: \"override\")"},
        {"AWS overide", "no key holds all of \"AWS overide\": \"aws\" alone is in 11 keys; \"overide\" is in no key "
                        "(nearest: \"override\")"},
        {"AWS boiler", "no key holds all of \"AWS boiler\": \"aws\" alone is in 11 keys; \"boiler\" alone is in 11 keys"},
        {"qqqq", "no key holds \"qqqq\""},   // nothing near either
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(KeysText(row.query), "");
        EXPECT_EQ(KeysNotFound(row.query), row.message);
    }
}

} // namespace
} // namespace footplate
