/*
** The findings a route's reading can give, each with its stable code and
** severity. A warning is something the simulator reads past, repairs or
** reads otherwise than the author most likely meant (footplate route
** --strict fails on it); a note is worth knowing but harmless. docs/routes.md
** lists each code with what the simulator does.
**
** Internal to footplate/route.
*/
#ifndef FOOTPLATE_ROUTE_FINDINGS_H
#define FOOTPLATE_ROUTE_FINDINGS_H

namespace footplate {

enum class FindingCode {
    /* CSV and RW */
    CommentEndsAtComma,     /* RT101 */
    TrailingText,           /* RT102 */
    UnreadableArgument,     /* RT103 */
    CommandSkipped,         /* RT104 */
    SectionBelowMinusOne,   /* RT105 */
    NegativePosition,       /* RT106 */
    NotAPosition,           /* RT107 */
    SignalTypeReplaced,     /* RT108 */
    StopWithoutStation,     /* RT109 */
    UnknownCommand,         /* RT110 */
    TextAfterArguments,     /* RT111 */
    StationField,           /* RT112 */
    Preprocessing,          /* RT113 */
    IncludeDropped,         /* RT114 */
    StationWithoutStop,     /* RT115 */
    LastStationTerminal,    /* RT116 */
    OptionValue,            /* RT117 */
    NulDeleted,             /* RT118 */
    CommasForSemicolons,    /* RT119 */
    Parenthesis,            /* RT120 */
    /* BVE 5 */
    RestOfFileLost,         /* RT201 */
    ExtraDropped,           /* RT202 */
    ArgumentType,           /* RT203 */
    UndefinedVariable,      /* RT204 */
    Bve5SectionBelow,       /* RT205 */
    NoStationList,          /* RT206 */
    UnknownStation,         /* RT207 */
    StationRowSkipped,      /* RT208 */
    StationListField,       /* RT209 */
    MapVersion,             /* RT210 */
    NegativeDistance,       /* RT211 */
    StationListMissing,     /* RT212 */
    SpeedLimitQuirk,        /* RT213 */
    UnknownStatement,       /* RT214 */
    /* Files and text */
    EncodingUsed,           /* RT301 */
    LetterCase,             /* RT302 */
    IncludeEncoding,        /* RT303 */
    /* For route authors: what the plug-in makes of the beacons */
    BeaconData,             /* RT401 */
    BeaconWithoutSignal,    /* RT402 */
    SignalWithoutAws,       /* RT403 */
    TrainStopNotAtSignal,   /* RT404 */
    DoorSide,               /* RT405 */
};

struct FindingKind {
    FindingCode code;
    const char* name;       /* "RT101" */
    bool        warning;    /* else a note */
};

inline const FindingKind FINDING_KINDS[] = {
    {FindingCode::CommentEndsAtComma, "RT101", false}, {FindingCode::TrailingText, "RT102", true},
    {FindingCode::UnreadableArgument, "RT103", true},  {FindingCode::CommandSkipped, "RT104", true},
    {FindingCode::SectionBelowMinusOne, "RT105", true}, {FindingCode::NegativePosition, "RT106", true},
    {FindingCode::NotAPosition, "RT107", true},        {FindingCode::SignalTypeReplaced, "RT108", true},
    {FindingCode::StopWithoutStation, "RT109", true},  {FindingCode::UnknownCommand, "RT110", true},
    {FindingCode::TextAfterArguments, "RT111", true},  {FindingCode::StationField, "RT112", true},
    {FindingCode::Preprocessing, "RT113", true},       {FindingCode::IncludeDropped, "RT114", true},
    {FindingCode::StationWithoutStop, "RT115", true},  {FindingCode::LastStationTerminal, "RT116", false},
    {FindingCode::OptionValue, "RT117", true},         {FindingCode::NulDeleted, "RT118", false},
    {FindingCode::CommasForSemicolons, "RT119", false}, {FindingCode::Parenthesis, "RT120", true},
    {FindingCode::RestOfFileLost, "RT201", true},      {FindingCode::ExtraDropped, "RT202", true},
    {FindingCode::ArgumentType, "RT203", true},        {FindingCode::UndefinedVariable, "RT204", true},
    {FindingCode::Bve5SectionBelow, "RT205", false},   {FindingCode::NoStationList, "RT206", true},
    {FindingCode::UnknownStation, "RT207", true},      {FindingCode::StationRowSkipped, "RT208", false},
    {FindingCode::StationListField, "RT209", true},    {FindingCode::MapVersion, "RT210", false},
    {FindingCode::NegativeDistance, "RT211", true},    {FindingCode::StationListMissing, "RT212", true},
    {FindingCode::SpeedLimitQuirk, "RT213", false},    {FindingCode::UnknownStatement, "RT214", true},
    {FindingCode::EncodingUsed, "RT301", false},
    {FindingCode::LetterCase, "RT302", false},         {FindingCode::IncludeEncoding, "RT303", false},
    {FindingCode::BeaconData, "RT401", true},          {FindingCode::BeaconWithoutSignal, "RT402", true},
    {FindingCode::SignalWithoutAws, "RT403", true},    {FindingCode::TrainStopNotAtSignal, "RT404", true},
    {FindingCode::DoorSide, "RT405", true},
};

inline const FindingKind& KindOf(FindingCode code)
{
    for (const FindingKind& k : FINDING_KINDS)
        if (k.code == code)
            return k;
    return FINDING_KINDS[0];
}

} // namespace footplate

#endif
