/*
** The key reference: for every key of the plug-in's key table (src/confload.h),
** what it means in the cab, written for a train author. The key texts and
** defaults come from the plug-in's own table; this one adds only the words
** and the facts the checker needs (what each value names, which values a
** mode key lists).
**
** Invariant: KeyReferences() holds one entry per key, in index order.
*/
#ifndef FOOTPLATE_KEY_REFERENCE_H
#define FOOTPLATE_KEY_REFERENCE_H

#include "confload.h"

#include <cstdint>
#include <string>
#include <vector>

namespace footplate {

/* What one value of a key names or measures. */
enum class ValueKind {
    Number,    /* a plain quantity */
    Time,      /* a time in whole milliseconds */
    Switch,    /* 0 off, any other value on */
    Mode,      /* one of the listed options, every other value a stated branch */
    Element,   /* a panel element index, 0 to 255; -1 not fitted */
    Sound,     /* a sound index, 0 to 255; -1 not fitted */
    Key,       /* a host key number; -1 no key */
    Any        /* only its presence matters */
};

/* One listed value of a mode key and what it selects. */
struct ModeOption {
    int32_t     value;
    const char* meaning;
};

struct KeyReference {
    OptionKey               key;
    const char*             group;      /* the system the reference files it under */
    int                     read;       /* values the plug-in reads: 1 to 3, or 0 for a list of any length */
    ValueKind               kinds[3];   /* the kind of each value read; a list's values are all of the first kind */
    const char*             units;      /* of the values, or "" */
    const char*             meaning;    /* what it does in the cab */
    std::vector<ModeOption> options;    /* mode keys: the values listed */
    const char*             otherwise;  /* mode keys: what every other value does; or null */
};

/* A word that drivers and authors use for what the reference calls by another
   name: footplate keys WORD also finds the keys that hold the reference's words. */
struct KeySynonym {
    const char* word;    /* as drivers say it, in lower case */
    const char* means;   /* the reference's own words for it */
};

/* The range of a time that the equipment it sets makes plausible, and why:
   a value far outside it that falls inside it read in the other unit
   (seconds for milliseconds, or milliseconds for seconds) was most likely
   written in that unit. */
struct PlausibleTime {
    OptionKey   key;
    int         value;      /* which value of the key, 0 the first; -1 every value of a list */
    int32_t     low, high;  /* in the key's own unit */
    bool        seconds;    /* the key takes seconds; otherwise milliseconds */
    const char* why;        /* what the equipment does that makes the range plausible */
};

/* The plausible range of every time a key holds, in index order. */
const std::vector<PlausibleTime>& PlausibleTimes();

/* The plausible range of value number value (0 the first) of a key, or null for a value that is no time. */
const PlausibleTime* PlausibleTimeOf(int key, int value);

/* An abbreviated word of the key names and the words it stands for, so that
   footplate keys finds "AWSAckn.key=" by "acknowledge" and
   "TPWSLUTSOvrRid.key=" by "override". */
struct KeyAbbreviation {
    const char* abbreviation;   /* as the key names write it: "OvrRid" */
    const char* words;          /* in lower case, one or more: "override" */
};

/* The abbreviations of the key names. */
const std::vector<KeyAbbreviation>& KeyAbbreviations();

/* The reference of every key, in index order. */
const std::vector<KeyReference>& KeyReferences();

/* The entry of one key. */
const KeyReference& ReferenceOf(int key);

/* The drivers' and authors' words, each once. */
const std::vector<KeySynonym>& KeySynonyms();

/* The groups, in the order the reference shows them. */
const std::vector<const char*>& KeyGroups();

/* How a key's values read in words: "the first value", "the first two values", "a list". */
std::string ValuesReadText(const KeyReference& ref);

/* The kind of value number index (0 for the first) of a key. */
ValueKind KindOf(const KeyReference& ref, int index);

/* The listed option of a mode key with this value, or null. */
const ModeOption* OptionOf(const KeyReference& ref, int32_t value);

/* What the panel element or sound that a key places with value number
   value (0 the first) is, in a few words, as the report's rows name it
   ("AWS indicator", "right door lamp"); "" when that value places none. The
   run of drops, and of raindrop sounds chosen from, shares one name. */
std::string PlacedName(int key, int value);

} // namespace footplate

#endif
