/*
** Small tools every module shares: the periodic timer test, the flashing
** lamp, the guarded panel and sound writes, and the one float-to-integer
** conversion.
*/
#ifndef FOOTPLATE_TOOLS_H
#define FOOTPLATE_TOOLS_H

#include "confload.h"

#include <cstdint>

/* The periodic timer test. A timer of 0 is armed at now (never due on that
   call); an armed timer is due when the time elapsed since it (ClockElapsed)
   reaches period, and then advances by exactly one period, keeping its
   phase. Differences wrap, and a delay runs on across midnight. */
bool tOn(int32_t& timer, int32_t now, int32_t period);

/* now - then as a signed 32-bit difference, wrapping like the host's clock. */
int32_t ClockDiff(int32_t now, int32_t then);

/* The time from then to now on the clock of the day: ClockDiff, except that a
   clock more than half a day behind then has passed midnight and started
   again at 0, so the day is added. Every delay is measured by it. */
int32_t ClockElapsed(int32_t now, int32_t then);

/* a + b wrapping as two's complement (timer arithmetic). */
int32_t ClockAdd(int32_t a, int32_t b);

/* A panel lamp: dark, steady or flashing at its key's second value. */
struct Indicator {
    const OptionNode* option;  /* the lamp's key: first value the element, second the flash period (ms) */
    int32_t onValue;           /* shown while lit */
    int32_t flashTimer;        /* -1: steady; otherwise the tOn timer of the flashing (ms) */
    bool    lit;
};

Indicator NewIndicator(OptionKey key, int32_t onValue);

/* Draws the lamp once; its owner calls it every frame. */
void ShowIndicator(Indicator& indicator);

/* The three settings a lamp's owner puts it in. */
void SetIndicatorDark(Indicator& indicator);
void SetIndicatorSteady(Indicator& indicator);
void SetIndicatorFlashing(Indicator& indicator);

/* True when an element or sound index names one of the host's 256. */
inline bool IsFitted(int32_t index) { return index >= 0 && index < 256; }

/* Writes a panel element or a sound command, skipping one that is not fitted. */
void SetPanel(int32_t element, int32_t value);
void SetSound(int32_t sound, int32_t command);

/* A loop at full volume (0) written in the plug-in's first frame would never
   start in a host that acts on a sound only when its value changes and keeps
   its copy of the array from 0 (openBVE with a Win32 plug-in). So the first
   frame ends with stop in place of each such loop (HoldFirstFrameLoops), and
   the next frame begins by starting again each one that no module has written
   since (ResumeHeldLoops): the sound starts one frame late in every host.
   ForgetHeldLoops drops them, for a new start. */
void HoldFirstFrameLoops();
void ResumeHeldLoops();
void ForgetHeldLoops();

/* The same, for the element or sound named by a key's first value. */
inline void SetPanelOpt(OptionKey key, int32_t value) { SetPanel(Opt(key), value); }
inline void SetSoundOpt(OptionKey key, int32_t command) { SetSound(Opt(key), command); }

/* A float to an integer: truncation toward zero, NaN gives 0, values beyond
   the signed 32-bit range (infinities included) saturate. */
int32_t ToInt(double value);

/* A wide result held to the signed 32-bit range. */
int32_t Saturate(int64_t value);

/* a + b and a * b in 32 bits, saturating instead of overflowing. */
int32_t SatAdd(int32_t a, int32_t b);
int32_t SatMul(int32_t a, int32_t b);

#endif
