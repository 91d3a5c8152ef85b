/*
** Reading what a configuration fits. The tool links the plug-in's own
** configuration reader and key table, so there is one reading of ATS.cfg.
**
** Invariant: Fitting::channels holds each fitted index once, named by the
** first key in table order that places it, panel elements before sounds.
*/
#include "fitting.h"

#include "common/error.h"
#include "common/text.h"
#include "common/plugin_config.h"
#include "plugin_host.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace footplate {

namespace {

/* The host's key names, numbered 0 to 15 in this order. */
const char* const KEY_NAMES[] = {"S", "A1", "A2", "B1", "B2", "C1", "C2", "D",
                                 "E", "F",  "G",  "H",  "I",  "J",  "K",  "L"};

/* The highest number of raindrop elements the plug-in keeps (it clamps the count to this). */
constexpr int32_t RAINDROP_LIMIT = 256;

/* Where a key's values place elements: each key places its first value, a few more. */
struct Placement {
    bool sound;
    std::vector<int32_t> indices;   /* in value order: the element of name, name#2, ... */
};

/* Key k as scenarios name it: its text without the "=" ("AWSAlrm.bmp"). */
std::string BareKey(int k)
{
    std::string text = commands[k].text;
    text.pop_back();   /* the "=" */
    return text;
}

/* The elements or sounds key k places, fitted or not; none for a key that places nothing. */
bool Places(const Fitting& f, int k, Placement& out)
{
    const std::string text = commands[k].text;
    const std::vector<int32_t>& v = f.values[k];
    out.indices.clear();
    if (k == OPT_AWSAckn_key) {
        /* The acknowledge key's second value is the lamp lit while it is held down. */
        out.sound = false;
        out.indices.push_back(-1);
        if (v.size() > 1)
            out.indices.push_back(v[1]);
        return true;
    }
    const bool bmp = text.find(".bmp") != std::string::npos;
    const bool wav = text.find(".wav") != std::string::npos;
    if (!bmp && !wav)
        return false;
    out.sound = wav;
    if (k == OPT_RainDrop1_bmp || k == OPT_RainDrop_wav) {
        /* A run of consecutive elements: the drops, or the raindrop sounds chosen from. */
        int32_t count = k == OPT_RainDrop1_bmp ? std::clamp(f.values[OPT_RainDropCount][0], 0, RAINDROP_LIMIT)
                                               : (v.size() > 1 ? std::max(v[1], 1) : 1);
        /* Past the last element nothing is fitted: the sum is never formed, as it would overflow. */
        for (int32_t i = 0; i < count && i < ATS_ARRAY_SIZE; ++i)
            out.indices.push_back(v[0] < 0 || v[0] >= ATS_ARRAY_SIZE - i ? -1 : v[0] + i);
        return true;
    }
    out.indices.push_back(v[0]);
    if (k == OPT_CarDrsOpenLeftRght_bmp && v.size() > 1)
        out.indices.push_back(v[1]);
    return true;
}

std::string Ordinal(size_t n)
{
    static const char* const words[] = {"first", "second", "third"};
    return n < 3 ? words[n] : "value number " + std::to_string(n + 1) + " of";
}

std::vector<std::string> AllKeyNames()
{
    std::vector<std::string> names;
    for (int k = 0; k < OPTION_COUNT; ++k)
        names.push_back(BareKey(k));
    return names;
}

/* The key of a name with or without its "=", or -1. */
int KeyIndex(std::string_view name)
{
    if (!name.empty() && name.back() == '=')
        name.remove_suffix(1);
    for (int k = 0; k < OPTION_COUNT; ++k)
        if (name == std::string_view(commands[k].text, std::char_traits<char>::length(commands[k].text) - 1))
            return k;
    return -1;
}

std::string Unknown(std::string_view name)
{
    return Quote(name) + " is no configuration key" + DidYouMean(NearestName(name, AllKeyNames()));
}

} // namespace

std::string SoundWord(int32_t command)
{
    switch (command) {
    case ATS_SOUND_STOP: return "stop";
    case ATS_SOUND_PLAYLOOP: return "loop";
    case ATS_SOUND_PLAY: return "play";
    case SOUND_CONTINUE: return "continue";
    default: return std::to_string(command);
    }
}

Fitting ReadFitting(const std::string& bytes, const std::string& configName)
{
    Fitting f;
    f.configName = configName;
    f.values = configName.empty() ? DefaultConfigValues() : ReadConfigValues(bytes);

    bool seen[2][ATS_ARRAY_SIZE] = {};
    std::vector<Channel> sounds;
    Placement p;
    for (int k = 0; k < OPTION_COUNT; ++k) {
        if (!Places(f, k, p))
            continue;
        for (size_t i = 0; i < p.indices.size(); ++i) {
            int32_t index = p.indices[i];
            if (!Fitted(index) || seen[p.sound][index])
                continue;
            seen[p.sound][index] = true;
            Channel c{BareKey(k) + (i == 0 ? "" : "#" + std::to_string(i + 1)), p.sound, index, k,
                      static_cast<int>(i)};
            (p.sound ? sounds : f.channels).push_back(std::move(c));
        }
    }
    auto byIndex = [](const Channel& a, const Channel& b) { return a.index < b.index; };
    std::sort(f.channels.begin(), f.channels.end(), byIndex);
    std::sort(sounds.begin(), sounds.end(), byIndex);
    f.channels.insert(f.channels.end(), sounds.begin(), sounds.end());
    return f;
}

int FindChannel(const Fitting& f, std::string_view name, bool sound)
{
    const char* what = sound ? "sound" : "panel element";
    int number = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (ec == std::errc() && end == name.data() + name.size()) {
        if (!Fitted(number))
            throw Error("\"" + std::string(name) + "\" is no " + what + " index (0 to 255)");
        return number;
    }
    std::string_view keyPart = name;
    size_t valueNumber = 0;
    if (size_t hash = name.rfind('#'); hash != std::string_view::npos) {
        int n = 0;
        auto [e, err] = std::from_chars(name.data() + hash + 1, name.data() + name.size(), n);
        if (err != std::errc() || e != name.data() + name.size() || n < 1)
            throw Error("\"" + std::string(name) + "\": \"#\" takes a value number, as in \"#2\"");
        valueNumber = static_cast<size_t>(n - 1);
        keyPart = name.substr(0, hash);
    }
    int k = KeyIndex(keyPart);
    if (k < 0)
        throw Error(Unknown(keyPart));
    Placement p;
    const std::string key = BareKey(k);
    if (!Places(f, k, p) || p.sound != sound) {
        if (Places(f, k, p))
            throw Error("\"" + key + "\" places a " + (p.sound ? "sound" : "panel element") + ", not a " + what);
        throw Error("\"" + key + "\" places no " + what);
    }
    if (k == OPT_AWSAckn_key && valueNumber == 0 && !sound)
        throw Error("\"AWSAckn.key\" names a key; the lamp lit while it is held is \"AWSAckn.key#2\"");
    const std::string config = f.configName.empty() ? "the configuration (none)" : f.configName;
    if (valueNumber >= p.indices.size() || !Fitted(p.indices[valueNumber])) {
        if (p.indices.size() == 1 && valueNumber == 0)
            throw Error("\"" + key + "\" is not fitted: " + config + " gives it " + std::to_string(f.values[k][0]));
        if (valueNumber < p.indices.size())
            throw Error("\"" + std::string(name) + "\" is not fitted: " + config + " places no " + what + " there");
        throw Error("\"" + std::string(name) + "\" is not fitted: " + config + " places no " + Ordinal(valueNumber) +
               " " + what + " with \"" + key + "=\"");
    }
    return p.indices[valueNumber];
}

int32_t FindKey(const Fitting& f, std::string_view name)
{
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(KEY_NAMES)); ++i)
        if (name == KEY_NAMES[i])
            return i;
    int k = KeyIndex(name);
    if (k < 0) {
        std::vector<std::string> names(std::begin(KEY_NAMES), std::end(KEY_NAMES));
        for (int i = 0; i < OPTION_COUNT; ++i)
            if (std::string_view(commands[i].text).find(".key") != std::string_view::npos)
                names.push_back(BareKey(i));
        throw Error(Quote(name) + " is no key name (S, A1, A2, B1, B2, C1, C2, D to L) or configuration key" +
                    DidYouMean(NearestName(name, names)));
    }
    const std::string text = BareKey(k);
    if (text.find(".key") == std::string::npos)
        throw Error("\"" + text + "\" names no key");
    const int32_t value = f.values[k][0];
    if (value == -1) {
        const std::string config = f.configName.empty() ? "the configuration (none)" : f.configName;
        throw Error("\"" + text + "\" is not fitted: " + config + " gives it -1");
    }
    return value;
}

} // namespace footplate
