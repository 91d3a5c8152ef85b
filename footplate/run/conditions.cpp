/*
** The words of a condition (see conditions.h).
*/
#include "conditions.h"

#include "common/numbers.h"
#include "fitting.h"

#include <algorithm>
#include <cstring>

namespace footplate {

using Kind = ConditionWord::Kind;

namespace {

// Drives the testing and the wording of conditions from one table, in which each row holds
// pointers to members that pick a field of the condition and the matching value of the frame. The
// small builders fill only the members their kind uses and leave the rest at their defaults. Holds
// walks the table in its own order and stops at the first mismatch, while Seen walks the same rows
// sorted by name and builds text. Both switch on the kind, so a new field of an existing kind
// needs only a row here, but a new kind needs a case in each.
ConditionWord NotchWord(const char* name, Bound Condition::*bound, int32_t ATS_OUTPUTHANDLES::*notch,
                        int32_t FrameState::*driverNotch, PartySet Causes::*holders)
{
    ConditionWord w{name, Kind::Notch, name};
    w.bound = bound;
    w.notch = notch;
    w.driverNotch = driverNotch;
    w.holders = holders;
    return w;
}

// Takes the same holders member as the handle's Notch row, so "brake" and "brake_by" read the same
// parties of the frame.
ConditionWord CausesWord(const char* name, const char* shown, CauseCheck Condition::*causes,
                         PartySet Causes::*holders, uint8_t handle)
{
    ConditionWord w{name, Kind::Causes, shown};
    w.causes = causes;
    w.holders = holders;
    w.handle = handle;
    return w;
}

// The unit carries its own leading space, because Seen appends it straight to the number.
ConditionWord NumberWord(const char* name, const char* shown, const char* unit, Bound Condition::*bound,
                         double FrameState::*measure)
{
    ConditionWord w{name, Kind::Number, shown, unit};
    w.bound = bound;
    w.measure = measure;
    return w;
}

// Has no member pointer: panel elements and sounds share the condition's one channels list, and
// the sound flag tells which of them this row takes.
ConditionWord ChannelsWord(const char* name, bool sound)
{
    ConditionWord w{name, Kind::Channels, name};
    w.sound = sound;
    return w;
}

} // namespace

const std::vector<ConditionWord>& ConditionWords()
{
    // Built once, at the first call, and never changed, so pointers to its rows stay valid for the
    // whole run.
    static const std::vector<ConditionWord> words = {
        NotchWord("brake", &Condition::brake, &ATS_OUTPUTHANDLES::brake, &FrameState::driverBrake, &Causes::brake),
        NotchWord("power", &Condition::power, &ATS_OUTPUTHANDLES::power, &FrameState::driverPower, &Causes::power),
        NotchWord("reverser", &Condition::reverser, &ATS_OUTPUTHANDLES::reverser, &FrameState::driverReverser,
                  &Causes::reverser),
        CausesWord("brake_by", "brake by", &Condition::brakeBy, &Causes::brake, HOLDS_BRAKE),
        CausesWord("power_by", "power by", &Condition::powerBy, &Causes::power, HOLDS_POWER),
        CausesWord("reverser_by", "reverser by", &Condition::reverserBy, &Causes::reverser, HOLDS_REVERSER),
        NumberWord("speed_kmh", "speed", " km/h", &Condition::speedKmh, &FrameState::speedKmh),
        NumberWord("location_m", "location", " m", &Condition::locationM, &FrameState::locationM),
        ChannelsWord("panel", false),
        ChannelsWord("sound", true),
    };
    return words;
}

const std::vector<const ConditionWord*>& ConditionWordsShown()
{
    static const std::vector<const ConditionWord*> shown = [] {
        std::vector<const ConditionWord*> words;
        // Taken by reference, so that the address is that of the table's row and not of a loop
        // copy.
        for (const ConditionWord& w : ConditionWords())
            words.push_back(&w);
        // Compares the characters of name, not of shown: "brake" comes before "brake_by", and
        // "location_m" before "panel".
        std::sort(words.begin(), words.end(),
                  [](const ConditionWord* a, const ConditionWord* b) { return std::strcmp(a->name, b->name) < 0; });
        return words;
    }();
    return shown;
}

const std::vector<std::string>& ConditionFieldNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const ConditionWord& w : ConditionWords())
            all.emplace_back(w.name);
        return all;
    }();
    return names;
}

namespace {

// The index is used as it stands, so it must already lie within the frame's panel or sound array.
int32_t ChannelValue(const ChannelCheck& check, const FrameState& f)
{
    return check.sound ? f.sound[check.index] : f.panel[check.index];
}

} // namespace

bool Holds(const Condition& c, const FrameState& f)
{
    // Fields the scenario left out are tested too, so an unset Bound or CauseCheck has to answer
    // true by itself.
    for (const ConditionWord& w : ConditionWords()) {
        switch (w.kind) {
        case Kind::Notch:
            if (!(c.*w.bound).Holds(f.output.*w.notch))
                return false;
            break;
        case Kind::Causes:
            if (!(c.*w.causes).Holds(f.causes.*w.holders))
                return false;
            break;
        case Kind::Number:
            if (!(c.*w.bound).Holds(f.*w.measure))
                return false;
            break;
        case Kind::Channels:
            // Without the test of sound, the panel row would check the sounds as well, and the
            // sound row the panel elements.
            for (const ChannelCheck& check : c.channels)
                if (check.sound == w.sound && !check.value.Holds(ChannelValue(check, f)))
                    return false;
            break;
        }
    }
    return true;
}

std::string Seen(const Condition& c, const FrameState& f, bool withCauses)
{
    std::string text;
    // Puts the comma before every part but the first, so skipped fields leave no stray separators:
    // brake and speed alone might give "brake 4 (driver 0), speed 41.5 km/h".
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    for (const ConditionWord* w : ConditionWordsShown()) {
        switch (w->kind) {
        case Kind::Notch:
            // Unlike Holds, this looks at set first, so that the text names only what the
            // condition asks about. The null pointer leaves the holders out of the handle's text.
            if ((c.*w->bound).set)
                add(HandleText(w->shown, f.output.*w->notch, f.*w->driverNotch,
                               withCauses ? &(f.causes.*w->holders) : nullptr, "+"));
            break;
        case Kind::Causes:
            if ((c.*w->causes).set)
                add(std::string(w->shown) + " " + CauseText(f.causes.*w->holders, "+"));
            break;
        case Kind::Number:
            if ((c.*w->bound).set)
                add(std::string(w->shown) + " " + Fixed(f.*w->measure, 1) + w->unit);
            break;
        case Kind::Channels:
            // Channels keep the order of the condition's list within their row, with panel
            // elements ahead of sounds as the rows are sorted.
            for (const ChannelCheck& check : c.channels)
                if (check.sound == w->sound) {
                    const int32_t v = ChannelValue(check, f);
                    add(check.name + " " + (check.sound ? SoundWord(v) : std::to_string(v)));
                }
            break;
        }
    }
    return text;
}

} // namespace footplate
