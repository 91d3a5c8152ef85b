/*
** The driver's actions, each described once: the scenario's field that asks
** for it, how its value is written there, and the word the outputs show it
** by. The scenario reader reads an action by this table, the run does it
** (run.cpp), and events.cpp's EventText names it from the same entry, for
** the scripted and the automatic driver alike.
*/
#ifndef FOOTPLATE_ACTIONS_H
#define FOOTPLATE_ACTIONS_H

#include <cstdint>
#include <iterator>

namespace footplate {

enum class ActionKind { Power, Brake, Reverser, Press, KeyDown, KeyUp, Horn, Doors, Ignore, Jump };

/* What the automatic driver may be told to ignore from a place or time (ActionKind::Ignore's value). */
constexpr int32_t IGNORE_AWS = 0;
constexpr int32_t IGNORE_VIGILANCE = 1;

/* How an action's value is written, and so how the outputs show it. */
enum class ActionValue {
    Notch,      /* a notch of the handle; the brake's may be "emergency" */
    Reverser,   /* -1, 0 or 1 */
    Key,        /* a key by host name, number or configuration key */
    Horn,       /* 0, 1 or 2 */
    Doors,      /* "open" or "close" */
    Ignorable,  /* what the automatic driver misses */
    Place,      /* m */
};

struct ActionWord {
    const char* name;    /* the scenario's field */
    ActionKind  kind;
    ActionValue value;
    const char* shown;   /* the outputs' word: "driver key down ..." */
};
inline constexpr ActionWord ACTIONS[] = {
    {"power", ActionKind::Power, ActionValue::Notch, "power"},
    {"brake", ActionKind::Brake, ActionValue::Notch, "brake"},
    {"reverser", ActionKind::Reverser, ActionValue::Reverser, "reverser"},
    {"press", ActionKind::Press, ActionValue::Key, "press"},
    {"key_down", ActionKind::KeyDown, ActionValue::Key, "key down"},
    {"key_up", ActionKind::KeyUp, ActionValue::Key, "key up"},
    {"horn", ActionKind::Horn, ActionValue::Horn, "horn"},
    {"doors", ActionKind::Doors, ActionValue::Doors, "doors"},
    {"ignore", ActionKind::Ignore, ActionValue::Ignorable, "ignore"},
    {"jump", ActionKind::Jump, ActionValue::Place, "jump"},
};

/* The entry of an action kind. */
constexpr const ActionWord& ActionWordOf(ActionKind kind)
{
    for (const ActionWord& a : ACTIONS)
        if (a.kind == kind)
            return a;
    return ACTIONS[0];   /* unreachable: every kind has its entry */
}

struct NamedValue {
    const char* name;
    int32_t     value;
};

/* What the automatic driver can be told to ignore, by the names the scenario and the outputs use. */
inline constexpr NamedValue IGNORABLE[] = {{"aws", IGNORE_AWS}, {"vigilance", IGNORE_VIGILANCE}};

} // namespace footplate

#endif
