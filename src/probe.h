/*
** A look inside the handle arbitration and at the brake requests each party
** holds, for the fuzz targets' invariant checks. It exists only when the
** plug-in is compiled with FOOTPLATE_PROBE (the fuzz build): the shipped
** libraries and every other build have none of it.
*/
#ifndef FOOTPLATE_PROBE_H
#define FOOTPLATE_PROBE_H

#ifdef FOOTPLATE_PROBE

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

#endif

#endif
