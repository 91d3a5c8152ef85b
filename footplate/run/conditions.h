/*
** The words of a condition (an expectation, a driver's "when"): each field
** described once, in ConditionWords(), with how the scenario writes it, what
** of the frame it compares and how the log shows it. The scenario reader, the
** checks of a frame and the words of a failure all go through this table.
*/
#ifndef FOOTPLATE_CONDITIONS_H
#define FOOTPLATE_CONDITIONS_H

#include "events.h"
#include "scenario.h"

#include <string>
#include <vector>

namespace footplate {

struct ConditionWord {
    enum class Kind {
        Notch,     /* an output handle's notch or range of notches; Bound */
        Causes,    /* who holds an output handle; CauseCheck */
        Number,    /* a measure of the train or range of it; Bound */
        Channels,  /* a table of fitted panel elements or sounds, each with its value */
    };
    const char* name;              /* the field as the scenario writes it */
    Kind        kind;
    const char* shown;             /* its name in the log's words: "speed", "brake by" */
    const char* unit = "";         /* after its value in the log's words: " km/h" */
    Bound Condition::*            bound = nullptr;    /* Notch and Number: what the scenario asks */
    CauseCheck Condition::*       causes = nullptr;   /* Causes: what the scenario asks */
    int32_t ATS_OUTPUTHANDLES::*  notch = nullptr;    /* Notch: the frame's handle */
    int32_t FrameState::*         driverNotch = nullptr; /* Notch: the driver's handle, shown beside it */
    PartySet Causes::*            holders = nullptr;  /* Notch and Causes: who holds it in the frame */
    uint8_t                       handle = 0;         /* Causes: the handle, for who may hold it */
    double FrameState::*          measure = nullptr;  /* Number: the frame's measure */
    bool                          sound = false;      /* Channels: sounds, not panel elements */
};

/* Every field a condition may hold, in the order the documents list them. */
const std::vector<ConditionWord>& ConditionWords();

/* The words in the order the log shows them: by field name, as a condition's fields are read. */
const std::vector<const ConditionWord*>& ConditionWordsShown();

/* Their names, in the order the documents list them. */
const std::vector<std::string>& ConditionFieldNames();

/* Whether the frame meets every field of the condition. */
bool Holds(const Condition& c, const FrameState& f);

/* What the frame showed of every field the condition names, in the order its text names them:
   "brake 4 (driver 0): AWS+vigilance, AWSAlrm.wav loop"; a handle with who holds it when withCauses,
   the parties joined by "+" as a "brake_by" shows them. */
std::string Seen(const Condition& c, const FrameState& f, bool withCauses);

} // namespace footplate

#endif
