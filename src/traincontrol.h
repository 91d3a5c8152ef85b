/*
** Handle arbitration: every party (the driver's handles included) requests
** brake, power and reverser positions, and the output handles follow the
** requests by a fixed priority.
*/
#ifndef FOOTPLATE_TRAINCONTROL_H
#define FOOTPLATE_TRAINCONTROL_H

#include <cstdint>

/* The driver's own positions, each registered as one request. */
struct DriverHandles {
    int32_t brake;
    int32_t power;
    int32_t reverser;
};

extern DriverHandles gDriver;

void InitTrainControl(int32_t brakeMode);
void DestroyTrainControl();

/* Add (true) or withdraw (false) one request. Positions outside the ranges
   of the last InitTrainControl are ignored. */
void OperateReverser(int32_t position, bool add);
void OperatePower(int32_t notch, bool add);
void OperateBrake(int32_t notch, bool add);

/* The driver's handle moves. */
void SetReverserHandle(int32_t position);
void SetPowerHandle(int32_t notch);
void SetBrakeHandle(int32_t notch);

/* Writes the driver's reverser position to its panel element. */
void ShowReverserHandle(int32_t position);

/* N and P of the counters in force: every module asks for its positions in
   these ranges, so a request never falls outside them. */
int32_t BrakeNotches();
int32_t PowerNotches();

#endif
