/*
** A look inside the handle arbitration and at the requests each party holds:
** for the fuzz targets' invariant checks, and for the footplate tool's own
** copy of the plug-in, which names the parties that hold each output handle.
** It exists only when the plug-in is compiled with FOOTPLATE_PROBE (the fuzz
** build and the tool's copy): the shipped libraries have none of it.
*/
#ifndef FOOTPLATE_PROBE_H
#define FOOTPLATE_PROBE_H

#ifdef FOOTPLATE_PROBE

#include "platform.h"

#include <cstdint>

/* The request count at a position of the counters in force; -1 when the
   counters are absent or the position lies outside them. */
int32_t ProbeBrakeCount(int32_t notch);
int32_t ProbePowerCount(int32_t notch);
int32_t ProbeReverserCount(int32_t position);

/* The brake position a party holds a request for, or -1 for none. */
int32_t ProbeNeutralBrakeHeld();    /* "Rvrsr@Spd/BrakeEffect=" in neutral */
int32_t ProbeDoorBrakeHeld();       /* open doors */

/* True while the party holds its emergency (AWS, TPWS, vigilance) or full
   service (overspeed) request. */
bool ProbeAwsHolds();
bool ProbeTpwsHolds();
bool ProbeVigilanceHolds();
bool ProbeOverspeedHolds();

/* True while the party holds its request for power notch 0. */
bool ProbeDoorPowerHeld();          /* open doors, "CarDrsOpen/ThrtlEffect=" 1 */
bool ProbeEngineKillHeld();         /* the engine-kill key */
bool ProbeTankCutHeld();            /* the empty tank */
bool ProbeTemperatureTripHeld();    /* the latched temperature trip */

/* The requests the pick-up gaps hold at a power notch: the cuts to 0 of the
   cutting and all-gapped reactions, or the proportional caps. */
int32_t ProbeGapPowerCount(int32_t notch);

/* The power notch a traction model holds its one request at, or -1 for none. */
int32_t ProbeGearboxPowerHeld();    /* the gearbox's limit ("EnginTyp=" 2) */
int32_t ProbeSteamPowerHeld();      /* the steam model's limit ("EnginTyp=" 1) */

/* 1 while the steam model holds its reverser request at the position, else 0. */
int32_t ProbeSteamReverserCount(int32_t position);

/* True while the brake-to-power interlock ("BrakeEmrg/ThrtlEffect=" 1) holds
   the output power at 0, whatever the power requests. */
bool ProbeInterlockCutsPower();

/* The library path the platform reports from now on, in place of the file
   that holds the code: the tool's copy is told the path of the library it
   runs beside, so that it reads the same ATS.cfg. False, and nothing set,
   when the path does not fit. */
bool ProbeSetModulePath(const PathChar* path);

#endif

#endif
