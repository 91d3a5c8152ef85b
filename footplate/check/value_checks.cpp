/*
** The checks of the effective values (see value_checks.h). Which keys a
** switch leaves without effect is one table (NoEffectReason), and which
** functions a key press reaches another (KEY_FUNCTIONS), both in the order
** the plug-in's modules act.
*/
#include "value_checks.h"

#include "check_text.h"
#include "common/plugin_config.h"
#include "common/text.h"
#include "keys/key_reference.h"

#include <algorithm>
#include <map>

namespace footplate {

namespace {

/* The effective values, as the checks read them. */
struct Values {
    // Borrowed, so the array must outlive this view. It is indexed by key number, and each key
    // needs at least one value, since First and Entry read the list without checking that it holds
    // any.
    const std::array<EffectiveValue, OPTION_COUNT>* v;
    int32_t First(int k) const { return (*v)[k].values[0]; }
    // Past the end of the list the last value repeats: with the values 5 and 10, entry 4 is 10. A
    // caller that must know whether a value is really there has to compare with Count first.
    int32_t Entry(int k, size_t i) const
    {
        const auto& list = (*v)[k].values;
        return i < list.size() ? list[i] : list.back();
    }
    size_t Count(int k) const { return (*v)[k].values.size(); }
    // 0 means that no line of the file set the key, so its value is the default. The checks that
    // look for the last line with std::max rely on this, since a default then loses to any line
    // that was set.
    int Line(int k) const { return (*v)[k].line; }
    bool Set(int k) const { return Line(k) != 0; }
};

/* How a switch key stands, for the messages: "\"SafetySystem=\" is 0 (its default)". */
std::string Standing(const Values& v, int k)
{
    // The text also serves as a grouping key: NoEffect puts keys with equal reasons into one
    // finding, so the same switch must give exactly the same words every time.
    std::string s = QuotedKey(k) + " is " + std::to_string(v.First(k));
    return s + (v.Set(k) ? " (line " + std::to_string(v.Line(k)) + ")" : " (its default)");
}

bool AwsFitted(const Values& v)
{
    // Value 2 counts here and in TpwsFitted as well, so it fits both systems; 1 fits the AWS alone
    // and 3 the TPWS alone.
    return v.First(OPT_SafetySystem) == 1 || v.First(OPT_SafetySystem) == 2;
}
bool TpwsFitted(const Values& v)
{
    return v.First(OPT_SafetySystem) == 2 || v.First(OPT_SafetySystem) == 3;
}
bool GearboxFitted(const Values& v)
{
    // The first ratio alone decides: with a diesel, a first value of 0 or less means no gearbox,
    // whatever ratios follow it.
    return v.First(OPT_EnginTyp) == 2 && v.First(OPT_ShftRatios) > 0;
}
bool TemperatureRuns(const Values& v)
{
    // Mode 1 runs with any engine type, mode 2 with a gearbox alone; any other mode leaves the
    // temperature still.
    int32_t mode = v.First(OPT_TempRiseMode);
    return mode == 1 || (mode == 2 && GearboxFitted(v));
}

/* Why a key has no effect with these values, or empty when it has one. The
   reason names the switch that turns its system off, so keys of one system
   share one reason. */
std::string NoEffectReason(int k, const Values& v)
{
    // Where a key depends on two switches, the case tests the more basic one first, so that the
    // reason names the switch to change first. A key without a case here counts as having an
    // effect.
    switch (k) {
    case OPT_AWSClear_wav: case OPT_AWSSpeedMin: case OPT_AWSAcknDela: case OPT_AWSAlrmMode:
    case OPT_AWSTripCnclMode:
        return AwsFitted(v) ? "" : Standing(v, OPT_SafetySystem) + ", so no AWS is fitted";
    case OPT_AWSAlrm_bmp: case OPT_AWSAlrm_wav:
        // The alarm lamp and sound stay in use without an AWS as long as a start-up test is
        // chosen, which is why they are apart from the AWS keys above.
        return AwsFitted(v) || v.First(OPT_SafetyTest) > 0
                   ? "" : Standing(v, OPT_SafetySystem) + ", so no AWS is fitted";
    case OPT_AWSAckn_key:
        // A second value other than -1 also keeps the key in use. The Count test has to come
        // first: with the single value 32, Entry(k, 1) would repeat 32 and look like a second
        // value.
        return AwsFitted(v) || v.First(OPT_SafetyTest) > 0 || (v.Count(k) > 1 && v.Entry(k, 1) != -1)
                   ? "" : Standing(v, OPT_SafetySystem) + ", so no AWS is fitted";
    case OPT_TPWSLUTSAlrm_wav: case OPT_TPWSLUTSTripCncl_key: case OPT_TPWSLUTSOvrRid_key:
    case OPT_TPWSLUTSRelsDela: case OPT_TPWSLUTSOvrRidDela: case OPT_TPWSLUTSRelsMode:
        return TpwsFitted(v) ? "" : Standing(v, OPT_SafetySystem) + ", so no TPWS is fitted";
    case OPT_TPWSLUTSTrip_bmp: case OPT_TPWSLUTSOvrRid_bmp:
        // With SafetySystem at 1 and SafetyTest at 2 these lamps have an effect although no TPWS
        // is fitted; with SafetySystem at 0 the test does not help them.
        return TpwsFitted(v) || (v.First(OPT_SafetySystem) != 0 && v.First(OPT_SafetyTest) == 2)
                   ? "" : Standing(v, OPT_SafetySystem) + ", so no TPWS is fitted";
    case OPT_TPWSLUTSAlrm_bmp:
        // The test mode alone decides here: even a fitted TPWS gives this lamp no effect unless
        // SafetyTest is 2.
        return v.First(OPT_SafetyTest) == 2 ? "" : Standing(v, OPT_SafetyTest) + ", so no full start-up test runs";
    case OPT_Vigl_bmp: case OPT_ViglAlrm_wav: case OPT_ViglAckn_key: case OPT_ViglAcknCycl:
    case OPT_ViglAlrmDela: case OPT_ViglTripDela: case OPT_ViglAcknMode: case OPT_ViglSpeedMode:
    case OPT_ViglTripCncl: case OPT_ViglTripRels:
        return v.First(OPT_Vigl) != 0 ? "" : Standing(v, OPT_Vigl) + ", so no vigilance device is fitted";
    case OPT_SpeedCtrlAlrm: case OPT_SpeedCtrlTrip: case OPT_SpeedCtrlSafe: case OPT_SpeedCtrlAlrm_bmp:
    case OPT_SpeedCtrlAlrm_wav:
        return v.First(OPT_SpeedCtrl) != 0 ? "" : Standing(v, OPT_SpeedCtrl) + ", so no overspeed control is fitted";
    case OPT_ElecPickUpPositions: case OPT_Volt_bmp:
        return v.First(OPT_ElecGap_ThrtlEffect) != 0 ? "" : Standing(v, OPT_ElecGap_ThrtlEffect) + ", so gaps are ignored";
    case OPT_WiprCycl: case OPT_WiprOffPosition: case OPT_WiprDela: case OPT_WiprOn_key: case OPT_WiprOff_key:
    case OPT_Wipr_wav:
        // Fitted is asked rather than a comparison with -1, so an element number out of range,
        // such as 300, counts as no wiper too.
        return Fitted(v.First(OPT_Wipr_bmp)) ? "" : QuotedKey(OPT_Wipr_bmp) + " fits no wiper";
    case OPT_RainDrop1_bmp: case OPT_RainDrop_wav:
        return v.First(OPT_RainDropCount) > 0 ? "" : Standing(v, OPT_RainDropCount) + ", so no raindrops are fitted";
    case OPT_RainDropCount:
        // The count and the first element are each other's switch. If both are set and both are
        // off, each gets its own reason and so its own finding.
        return Fitted(v.First(OPT_RainDrop1_bmp)) ? "" : QuotedKey(OPT_RainDrop1_bmp) + " fits no raindrop element";
    case OPT_DistancX100_bmp: case OPT_DistancX10_bmp: case OPT_DistancX1_bmp: case OPT_DistancX1_10_bmp:
    case OPT_DistancX1_100_bmp:
        return v.First(OPT_DistancUnit) != -1 ? "" : Standing(v, OPT_DistancUnit) + ", so no odometer is fitted";
    case OPT_CutOffInjctr_ShftAuto_key: case OPT_CutOffInjctr_ShftAuto_bmp: case OPT_TankCapacity:
    case OPT_TankLevlStrt: case OPT_TankFillRate: case OPT_TankLevl_bmp:
        return v.First(OPT_EnginTyp) == 1 || v.First(OPT_EnginTyp) == 2
                   ? "" : Standing(v, OPT_EnginTyp) + ", so there is neither steam nor diesel traction";
    case OPT_TankUsagRate: case OPT_ShftRatios:
        return v.First(OPT_EnginTyp) == 2 ? "" : Standing(v, OPT_EnginTyp) + ", not 2, so there is no diesel";
    case OPT_ShftLoRPMs: case OPT_ShftHiRPMs: case OPT_Shft_bmp: case OPT_ShftUp_key: case OPT_ShftDn_key:
    case OPT_Shft_wav: case OPT_Tach_bmp:
        // The engine type comes before the gearbox: with EnginTyp at 1 and ratios given, the
        // ratios are not what is missing. It also gives these keys the same reason as ShftRatios
        // itself, so they join its finding.
        if (v.First(OPT_EnginTyp) != 2)
            return Standing(v, OPT_EnginTyp) + ", not 2, so there is no diesel";
        return GearboxFitted(v) ? "" : Standing(v, OPT_ShftRatios) + ", so there is no gearbox";
    case OPT_TempRiseMode:
        // Only mode 2 can fail here. Mode 0 is not reported as lacking effect, since it is the
        // switch itself being off; the keys that depend on it are reported below.
        return v.First(OPT_TempRiseMode) != 2 || GearboxFitted(v)
                   ? "" : "temperature mode 2 needs a diesel with a gearbox (\"EnginTyp=\" 2 and a first \"ShftRatios=\" above 0)";
    case OPT_TempRiseRate: case OPT_TempHiAlrm: case OPT_TempHiTrip: case OPT_TempHiTripEffect: case OPT_Temp_bmp:
    case OPT_TempHiAlrm_bmp: case OPT_TempHiAlrm_wav:
        // This also covers mode 2 without a gearbox, so the dependent keys and the mode key are
        // then reported with two different reasons.
        return TemperatureRuns(v) ? "" : Standing(v, OPT_TempRiseMode) + ", so the engine temperature never changes";
    case OPT_CutOffFrwdMax: case OPT_CutOffBkwdMin: case OPT_CutOffAccuracy: case OPT_CutOffChangSpeedMin:
    case OPT_CutOffChang_SpeedRise: case OPT_CutOffToleranc: case OPT_CutOffFrwd_key: case OPT_CutOffBkwd_key:
    case OPT_CutOffDela: case OPT_CutOff_bmp: case OPT_BoilrPresReg: case OPT_BoilrPresMax: case OPT_BoilrPresMin:
    case OPT_BoilrPresSaf: case OPT_BoilrPres_bmp: case OPT_BoilrLevlMax: case OPT_BoilrFlow_Min:
    case OPT_BoilrLevl_bmp: case OPT_BoilrLevlInjctrFlow_Sec: case OPT_BoilrLevlInjctr_bmp:
    case OPT_BoilrLevlInjctr_key:
        return v.First(OPT_EnginTyp) == 1 ? "" : Standing(v, OPT_EnginTyp) + ", not 1, so there is no steam locomotive";
    default:
        // An empty reason is what Active takes to mean that the key works.
        return "";
    }
}

/* A function one key press can have, in the order a press reaches them. */
struct KeyFunction {
    // The key whose first value is the key number pressed; SharedKeys groups the functions by that
    // number.
    OptionKey   key;
    const char* press;         /* what one press does */
    /* The key whose line fits the function, or OPTION_COUNT when it is not fitted. */
    int (*fittedBy)(const Values&);
};

/* fittedBy for a function that its switch fits when test holds. */
template <OptionKey Switch, bool (*Test)(const Values&)> int FittedBy(const Values& v)
{
    // OPTION_COUNT is one past the last key, so it can stand for "not fitted" but must not be
    // passed to Line or QuotedKey. Switch and Test are template arguments so that each table row
    // can hold a plain function pointer.
    return Test(v) ? Switch : OPTION_COUNT;
}

// For a function that needs no switch; its table row names its own key as the one that fits it.
bool Always(const Values&) { return true; }
bool WiperFitted(const Values& v) { return Fitted(v.First(OPT_Wipr_bmp)); }
// With the same number on both wiper keys the step down is not counted as a function, so a single
// wiper key used for both is not reported as a clash with itself.
bool WiperOffKeyOfItsOwn(const Values& v) { return WiperFitted(v) && v.First(OPT_WiprOff_key) != v.First(OPT_WiprOn_key); }
bool VigilanceFitted(const Values& v) { return v.First(OPT_Vigl) != 0; }
bool SteamFitted(const Values& v) { return v.First(OPT_EnginTyp) == 1; }
bool TractionFitted(const Values& v) { return v.First(OPT_EnginTyp) == 1 || v.First(OPT_EnginTyp) == 2; }

/* The AWS acknowledge key works with AWS fitted, or for the start-up test alone. */
int AwsAcknowledgeFittedBy(const Values& v)
{
    // The safety system gets the credit when both switches fit the key. With SafetySystem at 0 and
    // SafetyTest at 1 it is the test's line that the note points to.
    return AwsFitted(v) ? OPT_SafetySystem : v.First(OPT_SafetyTest) > 0 ? OPT_SafetyTest : OPTION_COUNT;
}

// The row order shows in the findings, since SharedKeys lists functions in it. It also carries a
// rule: the AWS acknowledge row must stay before the TPWS cancel row, because the exception in
// SharedKeys looks for them as first and second.
const KeyFunction KEY_FUNCTIONS[] = {
    {OPT_EnginKill_key, "toggles the engine kill", FittedBy<OPT_EnginKill_key, Always>},
    {OPT_WiprOn_key, "steps the wiper up one mode", FittedBy<OPT_Wipr_bmp, WiperFitted>},
    {OPT_WiprOff_key, "steps the wiper down one mode", FittedBy<OPT_Wipr_bmp, WiperOffKeyOfItsOwn>},
    {OPT_AWSAckn_key, "acknowledges the AWS (and ends the start-up test)", AwsAcknowledgeFittedBy},
    {OPT_TPWSLUTSTripCncl_key, "cancels a TPWS trip", FittedBy<OPT_SafetySystem, TpwsFitted>},
    {OPT_TPWSLUTSOvrRid_key, "starts or ends a TPWS override", FittedBy<OPT_SafetySystem, TpwsFitted>},
    {OPT_ViglAckn_key, "acknowledges the vigilance device", FittedBy<OPT_Vigl, VigilanceFitted>},
    {OPT_CutOffFrwd_key, "moves the cut-off one unit forward", FittedBy<OPT_EnginTyp, SteamFitted>},
    {OPT_CutOffBkwd_key, "moves the cut-off one unit backward", FittedBy<OPT_EnginTyp, SteamFitted>},
    {OPT_BoilrLevlInjctr_key, "switches the injector", FittedBy<OPT_EnginTyp, SteamFitted>},
    {OPT_ShftDn_key, "shifts down one gear", FittedBy<OPT_ShftRatios, GearboxFitted>},
    {OPT_ShftUp_key, "shifts up one gear", FittedBy<OPT_ShftRatios, GearboxFitted>},
    {OPT_CutOffInjctr_ShftAuto_key, "switches the automatic mode", FittedBy<OPT_EnginTyp, TractionFitted>},
};

/* The findings on the values the plug-in holds after the reading. */
class ValueChecker {
public:
    // Both references are kept, not copied, so the values and the findings must outlive the
    // checker.
    ValueChecker(const Values& v, Findings& out) : v_(v), out_(out) {}

    // The checks share nothing but the values, which they read, and the findings, which they add
    // to. None needs the result of another, so their order only sets the order in which findings
    // are added.
    void Run()
    {
        Ranges();
        Modes();
        HornTimes();
        FirstGearFromAStand();
        NoEffect();
        SharedIndices(ValueKind::Element, Code::FP151, "panel element");
        SharedIndices(ValueKind::Sound, Code::FP152, "sound");
        Raindrops();
        SharedKeys();
    }

private:
    // Says nothing of whether the file set the key: a key at its default is active too when its
    // system is fitted.
    bool Active(int k) const { return NoEffectReason(k, v_).empty(); }

    void Ranges()
    {
        for (int k = 0; k < OPTION_COUNT; ++k) {
            // A default has no line of the file to report on.
            if (!v_.Set(k))
                continue;
            const KeyReference& ref = ReferenceOf(k);
            // A read count of 0 sets no limit here, so every value held is checked; otherwise
            // values beyond those the plug-in reads are passed over.
            for (size_t i = 0; i < v_.Count(k) && (ref.read == 0 || i < static_cast<size_t>(ref.read)); ++i) {
                ValueKind kind = KindOf(ref, static_cast<int>(i));
                int32_t value = v_.Entry(k, i);
                // -1 is the proper way to fit nothing and passes. What is left are numbers such as
                // -2 or 256, which fit nothing either but look as if they should.
                if ((kind != ValueKind::Element && kind != ValueKind::Sound) || value == -1 || Fitted(value))
                    continue;
                const char* what = kind == ValueKind::Element ? "panel element" : "sound";
                Finding& f = out_.Add(v_.Line(k), Code::FP150,
                                      std::string(what) + " " + std::to_string(value) + " of " + QuotedKey(k) +
                                          " is outside 0 to 255");
                Note(f, v_.Line(k), std::string("the plug-in counts it as not fitted and writes nothing there; use -1 for none"));
            }
        }
    }

    void Modes()
    {
        for (int k = 0; k < OPTION_COUNT; ++k) {
            const KeyReference& ref = ReferenceOf(k);
            // Only the first value of a key is checked as a mode, and a null option means that the
            // reference does not list that value.
            if (!v_.Set(k) || ref.kinds[0] != ValueKind::Mode || OptionOf(ref, v_.First(k)) != nullptr)
                continue;
            std::string listed;
            for (size_t i = 0; i < ref.options.size(); ++i)
                listed += (i ? ", " : "") + std::to_string(ref.options[i].value);
            // The key and value are put together again as the author would write them, so a value
            // that the reader took otherwise than written shows here as it was taken.
            Finding& f = out_.Add(v_.Line(k), Code::FP160,
                                  QuoteEscaped(KeyText(k) + std::to_string(v_.First(k))) + " is none of the values listed (" + listed +
                                      ")");
            Note(f, v_.Line(k), std::string("the plug-in treats it as any other value: ") + ref.otherwise);
        }
    }

    void HornTimes()
    {
        // Reported only when the element stands alone. A single further value already passes, and
        // a lamp with no valid element is not meant to light.
        if (!v_.Set(OPT_Klaxon_bmp) || !Fitted(v_.First(OPT_Klaxon_bmp)) || v_.Count(OPT_Klaxon_bmp) > 1)
            return;
        Finding& f = out_.Add(v_.Line(OPT_Klaxon_bmp), Code::FP143,
                              "the horn lamp has no lamp times, so it never lights");
        Note(f, v_.Line(OPT_Klaxon_bmp), "give the times for horn 0 and horn 1 in milliseconds after the element, as \"" +
                                              KeyText(OPT_Klaxon_bmp) + std::to_string(v_.First(OPT_Klaxon_bmp)) +
                                              ",500,800\"");
    }

    /* At a stand the engine turns at 0 revolutions, and below its low band a
       gear delivers power only in proportion to them: a first gear with a low
       band gives none, and the train cannot start in it. */
    void FirstGearFromAStand()
    {
        // A first low band of 0 or less passes, as 0 revolutions are then not below it. With 500
        // the engine at a stand is 500 short, and the power in proportion to 0 is none.
        if (!GearboxFitted(v_) || v_.First(OPT_ShftLoRPMs) <= 0)
            return;
        const int line = v_.Line(OPT_ShftLoRPMs);
        Finding& f = out_.Add(line, Code::FP145, "first gear gives no power from a stand: the train cannot start in first gear");
        Note(f, line, "at a stand the engine turns at 0 revolutions, below first gear's low band of " +
                          std::to_string(v_.First(OPT_ShftLoRPMs)) +
                          ", where the gear delivers power in proportion to the revolutions; make the first value 0 for "
                          "full power from a stand");
    }

    /* One finding for each switch that leaves keys set in the file without effect. */
    void NoEffect()
    {
        std::map<std::string, std::vector<int>> byReason;
        // The map sorts reasons by their text; this list keeps them in the order in which the keys
        // first met them.
        std::vector<std::string> order;
        for (int k = 0; k < OPTION_COUNT; ++k) {
            if (!v_.Set(k))
                continue;
            std::string reason = NoEffectReason(k, v_);
            if (reason.empty())
                continue;
            if (byReason.find(reason) == byReason.end())
                order.push_back(reason);
            byReason[reason].push_back(k);
        }
        for (const std::string& reason : order) {
            std::vector<int> keys = byReason[reason];
            // Keys were gathered in key order, not file order. After sorting, the first one in the
            // file carries the finding and the others follow as notes.
            std::sort(keys.begin(), keys.end(), [&](int a, int b) { return v_.Line(a) < v_.Line(b); });
            // Three keys read as the first key "and 2 other keys have", so the count leaves out
            // the key already named.
            std::string what = keys.size() == 1 ? QuotedKey(keys[0]) + " has"
                                                : QuotedKey(keys[0]) + " and " + Plural(keys.size() - 1, "other key", "other keys") +
                                                      " have";
            Finding& f = out_.Add(v_.Line(keys[0]), Code::FP161, what + " no effect: " + reason);
            for (size_t i = 1; i < keys.size(); ++i)
                Note(f, v_.Line(keys[i]), QuotedKey(keys[i]) + " has no effect either");
        }
    }

    /* Every fitted panel element or sound that a working key names. */
    struct Use {
        int     key;
        // Position in the key's list, counted from 0; UseName adds 1 for the reader.
        size_t  value;
        // The number of the panel element or sound, not a place in any list.
        int32_t index;
    };
    std::vector<Use> Uses(ValueKind kind) const
    {
        std::vector<Use> uses;
        for (int k = 0; k < OPTION_COUNT; ++k) {
            // A key without effect cannot clash with a working one. The raindrop keys name the
            // start of a range, which Raindrops checks; listed here, they would make Overlaps find
            // each range overlapping itself.
            if (!Active(k) || k == OPT_RainDrop1_bmp || k == OPT_RainDrop_wav)
                continue;
            const KeyReference& ref = ReferenceOf(k);
            // Both limits matter: Count stops Entry from repeating the last value as a further
            // use, and the read count leaves out values that the plug-in does not read.
            for (size_t i = 0; i < v_.Count(k) && i < static_cast<size_t>(ref.read); ++i)
                if (KindOf(ref, static_cast<int>(i)) == kind && Fitted(v_.Entry(k, i)))
                    uses.push_back({k, i, v_.Entry(k, i)});
        }
        // The first value decides for the whole key: without a fitted horn lamp, no other value of
        // that key counts as a use of an element. The door lamp below follows the same rule.
        if (kind == ValueKind::Element && !Fitted(v_.First(OPT_Klaxon_bmp)))
            uses.erase(std::remove_if(uses.begin(), uses.end(), [](const Use& u) { return u.key == OPT_Klaxon_bmp; }),
                       uses.end());
        if (kind == ValueKind::Element && !Fitted(v_.First(OPT_CarDrsOpenLeftRght_bmp)))
            uses.erase(std::remove_if(uses.begin(), uses.end(),
                                      [](const Use& u) { return u.key == OPT_CarDrsOpenLeftRght_bmp; }),
                       uses.end());
        return uses;
    }

    static std::string UseName(const Use& u)
    {
        // The first value goes without a number; the one at position 1 is shown as "(value 2)".
        return QuotedKey(u.key) + (u.value == 0 ? "" : " (value " + std::to_string(u.value + 1) + ")");
    }

    void SharedIndices(ValueKind kind, Code code, const char* what)
    {
        // Ordered by number, so findings come from the lowest element or sound up. Two values of
        // one key with the same number are two uses and count as shared.
        std::map<int32_t, std::vector<Use>> byIndex;
        for (const Use& u : Uses(kind))
            byIndex[u.index].push_back(u);
        for (const auto& [index, uses] : byIndex) {
            if (uses.size() < 2)
                continue;
            std::string names;
            int line = 0;
            for (size_t i = 0; i < uses.size(); ++i) {
                // Three uses are joined as "A, B and C".
                names += (i == 0 ? "" : i + 1 == uses.size() ? " and " : ", ") + UseName(uses[i]);
                // The finding goes to the last line involved, where the clash became complete. It
                // stays 0 when every key concerned keeps its default.
                line = std::max(line, v_.Line(uses[i].key));
            }
            Finding& f = out_.Add(line, code,
                                  std::string(what) + " " + std::to_string(index) + " is used by " + names);
            Note(f, line, kind == ValueKind::Element ? "each writes its own value there, and the element shows the last one written"
                                                     : "each starts and stops the same sound");
        }
    }

    void Raindrops()
    {
        int32_t first = v_.First(OPT_RainDrop1_bmp);
        int32_t count = v_.First(OPT_RainDropCount);
        if (Fitted(first) && count > 0) {
            // Either line can have made the range what it is, so the later one is reported.
            int line = std::max(v_.Line(OPT_RainDrop1_bmp), v_.Line(OPT_RainDropCount));
            // Summed in 64 bits because a huge count would overflow 32. With first element 250 and
            // 10 drops, last is 259, past 255, and the note gives 256 - 250 = 6 drops that fit.
            int64_t last = int64_t(first) + count - 1;
            if (last >= ATS_ARRAY_SIZE) {
                Finding& f = out_.Add(line, Code::FP154,
                                      "raindrop elements " + std::to_string(first) + " to " + std::to_string(last) +
                                          " reach past element 255");
                Note(f, line, "the plug-in fits only the " + std::to_string(ATS_ARRAY_SIZE - first) +
                                  " drops up to element 255");
                // Cut back before Overlaps, so that its message names a range that exists, 250 to
                // 255 in the example.
                last = ATS_ARRAY_SIZE - 1;
            }
            Overlaps(ValueKind::Element, first, last, line, "raindrop elements", "panel element");
        }
        int32_t sound = v_.First(OPT_RainDrop_wav);
        // The second value is the number of sounds. Count must be tested, since a lone sound
        // number 12 would otherwise be repeated by Entry and read as 12 sounds. A range of one
        // sound is not checked.
        if (Fitted(sound) && count > 0 && v_.Count(OPT_RainDrop_wav) > 1 && v_.Entry(OPT_RainDrop_wav, 1) > 1) {
            int line = v_.Line(OPT_RainDrop_wav);
            int64_t last = int64_t(sound) + v_.Entry(OPT_RainDrop_wav, 1) - 1;
            if (last >= ATS_ARRAY_SIZE) {
                Finding& f = out_.Add(line, Code::FP154,
                                      "raindrop sounds " + std::to_string(sound) + " to " + std::to_string(last) +
                                          " reach past sound 255");
                Note(f, line, "the plug-in chooses only among sounds " + std::to_string(sound) + " to 255");
                last = ATS_ARRAY_SIZE - 1;
            }
            Overlaps(ValueKind::Sound, sound, last, line, "raindrop sounds", "sound");
        }
    }

    void Overlaps(ValueKind kind, int32_t first, int64_t last, int line, const char* range, const char* what)
    {
        std::vector<Use> inside;
        // Both ends belong to the range, and last has already been cut to the highest valid
        // number.
        for (const Use& u : Uses(kind))
            if (u.index >= first && u.index <= last)
                inside.push_back(u);
        if (inside.empty())
            return;
        std::string names;
        for (size_t i = 0; i < inside.size(); ++i)
            names += (i == 0 ? "" : i + 1 == inside.size() ? " and " : ", ") + UseName(inside[i]) + " (" +
                     std::to_string(inside[i].index) + ")";
        Finding& f = out_.Add(line, Code::FP153,
                              std::string(range) + " " + std::to_string(first) + " to " + std::to_string(last) +
                                  " take in the " + what + " of " + names);
        Note(f, line, kind == ValueKind::Element ? "a drop writes 1 and the wiper 0 there, over what the other key shows"
                                                 : "a drop plays that sound too");
    }

    /* One finding per key number that several fitted functions act on, on
       the last line that sets one of those keys (or fits a function whose key
       keeps its default), with a note on the line behind each function. */
    void SharedKeys()
    {
        std::map<int32_t, std::vector<const KeyFunction*>> byNumber;
        // Left out are functions with no key, which is -1, and those not fitted. Everything in
        // byNumber therefore has a valid fittedBy result, which the loops below use without
        // testing again.
        for (const KeyFunction& fn : KEY_FUNCTIONS)
            if (v_.First(fn.key) != -1 && fn.fittedBy(v_) != OPTION_COUNT)
                byNumber[v_.First(fn.key)].push_back(&fn);
        for (const auto& [number, fns] : byNumber) {
            if (fns.size() < 2)
                continue;
            /* The acknowledge key that also cancels a TPWS trip is the designed default. */
            if (fns.size() == 2 && fns[0]->key == OPT_AWSAckn_key && fns[1]->key == OPT_TPWSLUTSTripCncl_key)
                continue;
            std::string names;
            // Kept apart because a line that sets one of the keys is preferred, even when a switch
            // stands further down the file.
            int setLine = 0, fittedLine = 0;
            for (size_t i = 0; i < fns.size(); ++i) {
                names += (i == 0 ? "" : i + 1 == fns.size() ? " and " : ", ") + QuotedKey(fns[i]->key);
                if (v_.Set(fns[i]->key))
                    setLine = std::max(setLine, v_.Line(fns[i]->key));
                else
                    fittedLine = std::max(fittedLine, v_.Line(fns[i]->fittedBy(v_)));
            }
            const int line = setLine != 0 ? setLine : fittedLine;
            Finding& f = out_.Add(line, Code::FP155, "key " + std::to_string(number) + " is bound to " + names);
            for (const KeyFunction* fn : fns) {
                const std::string press = std::string("one press ") + fn->press;
                if (v_.Set(fn->key)) {
                    Note(f, v_.Line(fn->key), QuotedKey(fn->key) + " sets key " + std::to_string(number) + " here: " + press);
                } else {
                    // Names the switch to the author, who may not have written this key anywhere
                    // and would not find it in the file.
                    const int by = fn->fittedBy(v_);
                    Note(f, v_.Line(by), QuotedKey(fn->key) + " keeps its default, key " + std::to_string(number) +
                                             ", and " + QuotedKey(by) + " here brings it into use: " + press);
                }
            }
        }
    }

    const Values& v_;
    Findings& out_;
};

} // namespace

void CheckValues(const std::array<EffectiveValue, OPTION_COUNT>& values, Findings& out)
{
    // Lives until Run returns, which the checker needs because it holds a reference to it.
    const Values v{&values};
    ValueChecker(v, out).Run();
}

} // namespace footplate
