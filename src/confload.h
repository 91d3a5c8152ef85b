/*
** The option store: every key of ATS.cfg with its values, read afresh at each
** Initialize.
**
** Invariant: gOpts[k] is the head of key k's list and always holds its first
** value; further values are OptionNodes on the heap, linked in file order, and
** exist only between LoadConfig and the next ScrapConfig.
*/
#ifndef FOOTPLATE_CONFLOAD_H
#define FOOTPLATE_CONFLOAD_H

#include "platform.h"

#include <cstdint>

/*
** The key table: name in code, key text, default. The order gives each key its
** index; this list is the one definition of the vocabulary (the checker tool
** compiles against it too).
*/
#define FOOTPLATE_OPTION_KEYS(X) \
    X(SafetySystem,              "SafetySystem=",               0)     \
    X(AWSAlrm_bmp,               "AWSAlrm.bmp=",                -1)    \
    X(AWSAlrm_wav,               "AWSAlrm.wav=",                -1)    \
    X(AWSClear_wav,              "AWSClear.wav=",               -1)    \
    X(AWSAckn_key,               "AWSAckn.key=",                0)     \
    X(AWSSpeedMin,               "AWSSpeedMin=",                0)     \
    X(AWSAcknDela,               "AWSAcknDela=",                3000)  \
    X(AWSAlrmMode,               "AWSAlrmMode=",                0)     \
    X(AWSTripCnclMode,           "AWSTripCnclMode=",            0)     \
    X(TPWSLUTSTrip_bmp,          "TPWSLUTSTrip.bmp=",           -1)    \
    X(TPWSLUTSOvrRid_bmp,        "TPWSLUTSOvrRid.bmp=",         -1)    \
    X(TPWSLUTSAlrm_bmp,          "TPWSLUTSAlrm.bmp=",           -1)    \
    X(TPWSLUTSAlrm_wav,          "TPWSLUTSAlrm.wav=",           -1)    \
    X(TPWSLUTSTripCncl_key,      "TPWSLUTSTripCncl.key=",       0)     \
    X(TPWSLUTSOvrRid_key,        "TPWSLUTSOvrRid.key=",         -1)    \
    X(TPWSLUTSRelsDela,          "TPWSLUTSRelsDela=",           60)    \
    X(TPWSLUTSOvrRidDela,        "TPWSLUTSOvrRidDela=",         60)    \
    X(TPWSLUTSRelsMode,          "TPWSLUTSRelsMode=",           0)     \
    X(SafetyTest,                "SafetyTest=",                 0)     \
    X(SpeedCtrl,                 "SpeedCtrl=",                  0)     \
    X(SpeedCtrlAlrm,             "SpeedCtrlAlrm=",              -1)    \
    X(SpeedCtrlTrip,             "SpeedCtrlTrip=",              1000)  \
    X(SpeedCtrlSafe,             "SpeedCtrlSafe=",              0)     \
    X(SpeedCtrlAlrm_bmp,         "SpeedCtrlAlrm.bmp=",          -1)    \
    X(SpeedCtrlAlrm_wav,         "SpeedCtrlAlrm.wav=",          -1)    \
    X(Vigl,                      "Vigl=",                       0)     \
    X(Vigl_bmp,                  "Vigl.bmp=",                   -1)    \
    X(ViglAlrm_wav,              "ViglAlrm.wav=",               -1)    \
    X(ViglAckn_key,              "ViglAckn.key=",               2)     \
    X(ViglAcknCycl,              "ViglAcknCycl=",               60000) \
    X(ViglAlrmDela,              "ViglAlrmDela=",               3000)  \
    X(ViglTripDela,              "ViglTripDela=",               3000)  \
    X(ViglAcknMode,              "ViglAcknMode=",               0)     \
    X(ViglSpeedMode,             "ViglSpeedMode=",              0)     \
    X(ViglTripCncl,              "ViglTripCncl=",               0)     \
    X(ViglTripRels,              "ViglTripRels=",               0)     \
    X(ElecGap_ThrtlEffect,       "ElecGap/ThrtlEffect=",        0)     \
    X(ElecPickUpPositions,       "ElecPickUpPositions=",        0)     \
    X(Volt_bmp,                  "Volt.bmp=",                   -1)    \
    X(CarDrsOpen_ThrtlEffect,    "CarDrsOpen/ThrtlEffect=",     0)     \
    X(CarDrsOpen_BrakeEffect,    "CarDrsOpen/BrakeEffect=",     0)     \
    X(BrakeEmrg_ThrtlEffect,     "BrakeEmrg/ThrtlEffect=",      0)     \
    X(RvrsrAtSpd_BrakeEffect,    "Rvrsr@Spd/BrakeEffect=",      0)     \
    X(RvrsrAtSpd_TransEffect,    "Rvrsr@Spd/TransEffect=",      0)     \
    X(Rvrsr_bmp,                 "Rvrsr.bmp=",                  -1)    \
    X(Direction_bmp,             "Direction.bmp=",              -1)    \
    X(EnginKill_bmp,             "EnginKill.bmp=",              -1)    \
    X(EnginKill_key,             "EnginKill.key=",              -1)    \
    X(Wipr_bmp,                  "Wipr.bmp=",                   -1)    \
    X(WiprCycl,                  "WiprCycl=",                   1000)  \
    X(WiprOffPosition,           "WiprOffPosition=",            0)     \
    X(WiprDela,                  "WiprDela=",                   0)     \
    X(WiprOn_key,                "WiprOn.key=",                 5)     \
    X(WiprOff_key,               "WiprOff.key=",                6)     \
    X(Wipr_wav,                  "Wipr.wav=",                   -1)    \
    X(RainDrop1_bmp,             "RainDrop1.bmp=",              0)     \
    X(RainDropCount,             "RainDropCount=",              0)     \
    X(RainDrop_wav,              "RainDrop.wav=",               -1)    \
    X(DistancUnit,               "DistancUnit=",                -1)    \
    X(DistancX100_bmp,           "DistancX100.bmp=",            -1)    \
    X(DistancX10_bmp,            "DistancX10.bmp=",             -1)    \
    X(DistancX1_bmp,             "DistancX1.bmp=",              -1)    \
    X(DistancX1_10_bmp,          "DistancX1/10.bmp=",           -1)    \
    X(DistancX1_100_bmp,         "DistancX1/100.bmp=",          -1)    \
    X(EnginTyp,                  "EnginTyp=",                   0)     \
    X(CutOffInjctr_ShftAuto_key, "CutOff+Injctr/ShftAuto.key=", -1)    \
    X(CutOffInjctr_ShftAuto_bmp, "CutOff+Injctr/ShftAuto.bmp=", -1)    \
    X(Amps_bmp,                  "Amps.bmp=",                   -1)    \
    X(Amps,                      "Amps=",                       0)     \
    X(TankUsagRate,              "TankUsagRate=",               0)     \
    X(TankCapacity,              "TankCapacity=",               1)     \
    X(TankLevlStrt,              "TankLevlStrt=",               1)     \
    X(TankFillRate,              "TankFillRate=",               50)    \
    X(TankLevl_bmp,              "TankLevl.bmp=",               -1)    \
    X(ShftRatios,                "ShftRatios=",                 0)     \
    X(ShftLoRPMs,                "ShftLoRPMs=",                 0)     \
    X(ShftHiRPMs,                "ShftHiRPMs=",                 0)     \
    X(Shft_bmp,                  "Shft.bmp=",                   -1)    \
    X(ShftUp_key,                "ShftUp.key=",                 3)     \
    X(ShftDn_key,                "ShftDn.key=",                 4)     \
    X(Shft_wav,                  "Shft.wav=",                   -1)    \
    X(Tach_bmp,                  "Tach.bmp=",                   -1)    \
    X(TempRiseMode,              "TempRiseMode=",               0)     \
    X(TempRiseRate,              "TempRiseRate=",               0)     \
    X(TempHiAlrm,                "TempHiAlrm=",                 0)     \
    X(TempHiTrip,                "TempHiTrip=",                 0)     \
    X(TempHiTripEffect,          "TempHiTripEffect=",           0)     \
    X(Temp_bmp,                  "Temp.bmp=",                   -1)    \
    X(TempHiAlrm_bmp,            "TempHiAlrm.bmp=",             -1)    \
    X(TempHiAlrm_wav,            "TempHiAlrm.wav=",             -1)    \
    X(CutOffFrwdMax,             "CutOffFrwdMax=",              75)    \
    X(CutOffBkwdMin,             "CutOffBkwdMin=",              -55)   \
    X(CutOffAccuracy,            "CutOffAccuracy=",             15)    \
    X(CutOffChangSpeedMin,       "CutOffChangSpeedMin=",        30)    \
    X(CutOffChang_SpeedRise,     "CutOffChang/SpeedRise=",      10)    \
    X(CutOffToleranc,            "CutOffToleranc=",             8)     \
    X(CutOffFrwd_key,            "CutOffFrwd.key=",             5)     \
    X(CutOffBkwd_key,            "CutOffBkwd.key=",             6)     \
    X(CutOffDela,                "CutOffDela=",                 40)    \
    X(CutOff_bmp,                "CutOff.bmp=",                 -1)    \
    X(BoilrPresReg,              "BoilrPresReg=",               32)    \
    X(BoilrPresMax,              "BoilrPresMax=",               20000) \
    X(BoilrPresMin,              "BoilrPresMin=",               12000) \
    X(BoilrPresSaf,              "BoilrPresSaf=",               21000) \
    X(BoilrPres_bmp,             "BoilrPres.bmp=",              -1)    \
    X(BoilrLevlMax,              "BoilrLevlMax=",               16000) \
    X(BoilrFlow_Min,             "BoilrFlow/Min=",              1500)  \
    X(BoilrLevl_bmp,             "BoilrLevl.bmp=",              -1)    \
    X(BoilrLevlInjctrFlow_Sec,   "BoilrLevlInjctrFlow/Sec=",    100)   \
    X(BoilrLevlInjctr_bmp,       "BoilrLevlInjctr.bmp=",        -1)    \
    X(BoilrLevlInjctr_key,       "BoilrLevlInjctr.key=",        -1)    \
    X(CarDrsOpenLeftRght_bmp,    "CarDrsOpenLeft,Rght.bmp=",    -1)    \
    X(Klaxon_bmp,                "Klaxon.bmp,0ms,1ms=",         -1)

/* The index of each key in gOpts and commands, by name. */
enum OptionKey : int {
#define FOOTPLATE_KEY_ENUM(name, text, def) OPT_##name,
    FOOTPLATE_OPTION_KEYS(FOOTPLATE_KEY_ENUM)
#undef FOOTPLATE_KEY_ENUM
    OPTION_COUNT
};
static_assert(OPTION_COUNT == 113, "the configuration has 113 keys");

/* The longest line the reader stores; a longer line is read as two or more. */
#define CONFIG_LINE_LONGEST 1022

/* Each key text lives in a fixed field of this many characters. */
#define OPTION_KEY_FIELD 40

struct OptionNode {
    int32_t     value;
    OptionNode* next;          /* the key's next value, or null for the last */
};

struct OptionKeyDef {
    char    text[OPTION_KEY_FIELD];   /* the key as written in ATS.cfg, ending in "=" */
    int32_t defaultValue;
};

extern const OptionKeyDef commands[OPTION_COUNT];
extern OptionNode         gOpts[OPTION_COUNT];

void SetDefaults();
void ScrapConfig();
/*
** What the reader tells an observer while it reads a file: each line as read
** (before the comment test), the key it matched, and each value it stored with
** the characters it came from. The checker tool sets one to explain a file;
** the plug-in never does, so for it the reading is unchanged.
*/
struct ConfigObserver {
    void* context;
    /* A line of length characters as read (a NUL inside counts, a line feed does not). */
    void (*line)(void* context, const char* text, int length);
    /* The line's key, by index, before its values are read. */
    void (*key)(void* context, int key);
    /* Value number index (0 for the first) of the line's key, read from the
       characters from to end (offsets in the line); end is where the values stop
       when it is the last. */
    void (*value)(void* context, int index, int32_t value, int from, int end);
};

/* The observer of the next readings, or null (the plug-in's own setting). */
extern const ConfigObserver* gConfigObserver;

/* Reads the ATS.cfg beside the library; with none, every key keeps its default. */
void LoadConfig();
/* Reads an open configuration file into the store, from where it stands to
   its end or its first empty line. The store holds defaults (SetDefaults). */
void ReadConfigFile(PlatformFile file);
/* Reads a configuration already in memory, size bytes, exactly as
   ReadConfigFile reads a file of those bytes (the tools read each file once). */
void ReadConfigText(const char* text, long size);

/* The first value of a key. */
inline int32_t Opt(OptionKey k) { return gOpts[k].value; }

/* True when a key number is the one a ".key=" option names; -1 names no key. */
inline bool KeyMatches(OptionKey k, int32_t key) { return gOpts[k].value != -1 && key == gOpts[k].value; }

/* The number of values a key holds (at least 1). */
int OptCount(OptionKey k);

/* True when the key holds at least n values. */
bool OptHas(OptionKey k, int n);

/* Entry i of a key's list: its (i+1)-th value, or its last value when shorter.
   A negative i gives the first value. */
int32_t OptEntry(OptionKey k, int i);

#endif
