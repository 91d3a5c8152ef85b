/*
** Traction: engine temperature, ammeter and tank on any train; with
** "EnginTyp=" 2 a diesel unit with a mechanical gearbox, whose power follows
** the gear and the engine revolutions and which burns fuel from the tank;
** with "EnginTyp=" 1 a steam locomotive, whose direction and power follow the
** cut-off and the boiler, fed by the injector from the tank.
**
** The module acts on the train only through requests, each held once and
** moved, never doubled:
**   - gear_maxPower: the notch of the gearbox's one power request, held from
**     InitTraction while a gearbox is fitted ("EnginTyp=" 2, first ratio > 0);
**   - stm_reverser, stm_power: the steam model's reverser and power requests,
**     held from InitTraction while "EnginTyp=" is 1;
**   - fuelCut: the empty tank's notch-0 request is in force exactly while
**     this is true, which with fuel use on is exactly while the tank stands
**     at 0;
**   - tempTripped: the temperature trip's notch-0 request, latched until the
**     next Initialize clears every request.
** Each party withdraws only what it holds, so none can cancel another's
** request for the same notch (the doors', a gap's, the engine kill's).
**
** Every float-to-integer step truncates toward zero through ToInt; sums and
** differences of configured values are taken in 64 bits and saturated, so no
** configuration can overflow them.
*/
#include "traction.h"

#include "atsplugin.h"
#include "beacons.h"
#include "confload.h"
#include "probe.h"
#include "tools.h"
#include "traincontrol.h"

#include <cmath>
#include <cstdint>

/* The temperature, the tank, the injector and the steam use each change once a second. */
static const int32_t SECOND_MS = 1000;
/* Least time between two automatic gear changes, so the gearbox does not hunt. */
static const int32_t AUTO_SHIFT_MS = 2000;
/* Full scale of the rev counter: the governed top speed of the engine. */
static const int32_t REVS_FULL = 1000;
/* An automatic up-shift comes at these revolutions at the latest ... */
static const int32_t UP_SHIFT_REVS_MAX = 800;
/* ... and a down-shift not before the revolutions fall below these. */
static const int32_t DOWN_SHIFT_REVS_MIN = 200;
/* Temperature mode 2 picks its rate by tenths of full load. */
static const int32_t LOAD_PER_ENTRY = 100;
/* Evaporation rates are given per minute. */
static const int32_t MINUTE_MS = 60000;
/* A long frame makes up at most this many evaporation steps. */
static const int EVAPORATION_STEPS_MAX = 100;
/* Pressure lost per evaporation step while the safety valve blows (net 3 with the step's gain). */
static const int32_t BLOW_OFF_LOSS = 4;
/* Speed (km/h) per step of the steam use's growth with speed. */
static const double STEAM_USE_SPEED = 25.0;
/* The ideal cut-off's fall is given in tenths of a unit per km/h. */
static const float CUT_OFF_FALL_SCALE = 10.0f;
/* Taken from the pressure share so that a boiler at its minimum gives no notch. */
static const double PRESSURE_MARGIN = 0.01;

static int32_t hpTemperature = 0;      /* engine temperature, units of "Temp.bmp=", never below 0 */
static int32_t tempTimer = 0;          /* ms, timer of the temperature updates */
static bool    tempTripped = false;    /* the trip's notch-0 request is held */
static int32_t fuel = 0;               /* tank level: diesel fuel or feed water, units of "TankLevl.bmp=" */
static bool    fuelFill = false;       /* the train stands within a filling point */
static int32_t fuelTimer = 0;          /* ms, timer of fuel use and filling */
static bool    fuelCut = false;        /* the empty tank's notch-0 request is held */
static int32_t gear = 0;               /* engaged gear, 0 = neutral */
static int32_t gears = 0;              /* number of gears (values of "ShftRatios=") */
static int32_t gear_maxPower = 0;      /* notch of the gearbox's power request */
static int32_t autoTimer = 0;          /* ms, timer of automatic gear changes; kept across Initialize */
static int32_t cutoff = 0;             /* cut-off, positive forward, negative backward */
static int32_t cutoffChangeTimer = 0;  /* ms, time from which the cut-off keys' delay runs */
static bool    cutoffDelayRunning = false; /* the delay runs: a step was accepted, or the restart came with the clock going */
static int32_t stm_reverser = 0;       /* reverser position of the steam model's request */
static int32_t stm_power = 0;          /* notch of the steam model's power request */
static int32_t stm_boilerPressure = 0; /* boiler pressure, units of "BoilrPres.bmp=" */
static int32_t stm_boilerWater = 0;    /* water in the boiler, units of "BoilrLevl.bmp=" */
static int32_t boilingTimer = 0;       /* ms, timer of the evaporation steps */
static int32_t drainTimer = 0;         /* ms, timer of the steam use */
static bool    stm_injector = false;   /* the injector is working */
static int32_t injectorTimer = 0;      /* ms, timer of the injector feed */
static bool    stm_blowOff = false;    /* the safety valve is blowing */
static bool    automatic = false;      /* automatic gear changes, or automatic cut-off and injector */

static int32_t ClampTo(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

/* The notch the engine works at: the output notch while a direction is set and the brakes are off. */
static int32_t RunningNotch()
{
    return gHandles.reverser != 0 && gHandles.brake == 0 ? gHandles.power : 0;
}

/* Moves a held power request to another notch: the old one withdrawn, the new one made. */
static void MovePowerRequest(int32_t& held, int32_t notch)
{
    if (notch == held)
        return;
    OperatePower(held, false);
    held = notch;
    OperatePower(notch, true);
}

/* Places or withdraws the empty tank's notch-0 request, each only once. */
static void HoldFuelCut(bool hold)
{
    if (hold == fuelCut)
        return;
    fuelCut = hold;
    OperatePower(0, hold);
}

/* One temperature update: the gauge, the alarm, and the trip that latches until Initialize. */
static void IncreaseTemperature(int32_t change)
{
    hpTemperature = SatAdd(hpTemperature, change);
    if (hpTemperature < 0)
        hpTemperature = 0;
    SetPanelOpt(OPT_Temp_bmp, hpTemperature);
    bool alarm = hpTemperature >= Opt(OPT_TempHiAlrm);
    SetPanelOpt(OPT_TempHiAlrm_bmp, alarm ? 1 : 0);
    SetSoundOpt(OPT_TempHiAlrm_wav, alarm ? ATS_SOUND_PLAYLOOP : ATS_SOUND_STOP);
    if (hpTemperature >= Opt(OPT_TempHiTrip) && Opt(OPT_TempHiTripEffect) == 1 && !tempTripped) {
        tempTripped = true;
        OperatePower(0, true);
    }
}

/* One filling step at a filling point, up to the tank's capacity. */
static void FillTank()
{
    fuel = SatAdd(fuel, Opt(OPT_TankFillRate));
    if (fuel > Opt(OPT_TankCapacity))
        fuel = Opt(OPT_TankCapacity);
    SetPanelOpt(OPT_TankLevl_bmp, fuel);
}

/* The diesel burns fuel only when its rate list starts above 0. */
static bool DieselUsesFuel()
{
    return Opt(OPT_TankUsagRate) > 0;
}

/* A first gear ratio of 0 or less means the unit has no gearbox model. */
static bool GearboxFitted()
{
    return Opt(OPT_ShftRatios) > 0;
}

/* Engages gear g (0 neutral) with the gear-change sound; every change goes through here. */
static void ChangeGear(int32_t g)
{
    if (g == gear)
        return;
    gear = g;
    SetSoundOpt(OPT_Shft_wav, ATS_SOUND_PLAY);
    SetPanelOpt(OPT_Shft_bmp, gear);
}

/* Engine revolutions in the engaged gear, on the rev counter's scale. A ratio
   of 0 or less (no sensible gear) turns the engine at 0. */
static int32_t Revolutions()
{
    if (gear <= 0)
        return 0;
    double ratio = OptEntry(OPT_ShftRatios, gear - 1);
    int32_t revs = ToInt(std::fabs(static_cast<double>(gState.trainSpeed)) * ratio);
    return ClampTo(revs, 0, REVS_FULL);
}

/* Notches the engine can deliver at these revolutions: less than full power
   below the gear's low band and within its high band below the governed speed. */
static int32_t AvailablePower(int32_t revs, int32_t lo, int32_t hi, int32_t notches)
{
    if (revs < lo)
        return ToInt(static_cast<double>(revs) / lo * notches);
    if (revs > int64_t(REVS_FULL) - hi)
        return ToInt(notches - static_cast<double>(int64_t(revs) + hi - REVS_FULL) / hi * notches);
    return notches;
}

/* The automatic gearbox: one gear up near the governed speed, one down when
   the engine labours, neutral when the train is not being driven. */
static void AutoShift(int32_t revs, int32_t lo, int32_t hi)
{
    if (!tOn(autoTimer, gState.clockMs, AUTO_SHIFT_MS))
        return;
    autoTimer = gState.clockMs;
    if (gHandles.reverser == 0 || gHandles.brake != 0) {
        ChangeGear(0);
        return;
    }
    int64_t up = (int64_t(2 * REVS_FULL) - hi) / 2;
    if (up > UP_SHIFT_REVS_MAX)
        up = UP_SHIFT_REVS_MAX;
    if (revs > up && gear < gears) {
        ChangeGear(gear + 1);
        return;
    }
    int32_t down = lo / 2;
    if (down < DOWN_SHIFT_REVS_MIN)
        down = DOWN_SHIFT_REVS_MIN;
    if (revs < down && gear > 1)
        ChangeGear(gear - 1);
}

/* The diesel unit's frame: fuel, then the gearbox and its power limit. */
static void RunDiesel()
{
    int32_t now = gState.clockMs;
    int32_t notches = PowerNotches();

    bool tick = tOn(fuelTimer, now, SECOND_MS);
    if (DieselUsesFuel() && tick) {
        int32_t rate = OptEntry(OPT_TankUsagRate, RunningNotch());
        if (fuel > 0)
            fuel = Saturate(int64_t(fuel) - rate);
        if (fuel <= 0) {
            /* Run dry: the engine stops until refuelled. */
            fuel = 0;
            HoldFuelCut(true);
        }
        SetPanelOpt(OPT_TankLevl_bmp, fuel);
    }
    if (fuelFill && gState.trainSpeed == 0.0f && tick) {
        FillTank();
        if (fuel > 0)
            HoldFuelCut(false);
    }

    if (!GearboxFitted())
        return;

    int32_t revs = Revolutions();
    SetPanelOpt(OPT_Tach_bmp, fuel > 0 ? revs : 0);

    if (Opt(OPT_TempRiseMode) == 2 && tOn(tempTimer, now, SECOND_MS)) {
        int32_t k = 0;
        if (gHandles.reverser != 0 && gHandles.power != 0 && fuel > 0 && notches > 0)
            k = ((revs * gDriver.power) / notches) / LOAD_PER_ENTRY;
        IncreaseTemperature(OptEntry(OPT_TempRiseRate, k));
    }

    if (automatic && gHandles.reverser != 0 && gHandles.brake == 0 && gDriver.power != 0 && gear == 0)
        ChangeGear(1);

    int32_t avail = 0;
    if (gear > 0) {
        int32_t lo = OptEntry(OPT_ShftLoRPMs, gear - 1);
        int32_t hi = OptEntry(OPT_ShftHiRPMs, gear - 1);
        avail = AvailablePower(revs, lo, hi, notches);
        if (automatic)
            AutoShift(revs, lo, hi);
    }

    int32_t limit = ClampTo(Saturate(int64_t(avail) + gDriver.power - notches), 0, notches);
    MovePowerRequest(gear_maxPower, limit);
}

/* The direction the cut-off gives, and how many notches it lets through
   against the ideal cut-off for the present speed; in automatic mode the
   cut-off is then wound to that ideal. */
static int32_t CutOffDirection(int32_t& powerLimit)
{
    int32_t notches = PowerNotches();
    int32_t fmax = Opt(OPT_CutOffFrwdMax);
    int32_t bmin = Opt(OPT_CutOffBkwdMin);
    int64_t acc = Opt(OPT_CutOffAccuracy);
    int32_t smin = Opt(OPT_CutOffChangSpeedMin);
    int32_t rise = Opt(OPT_CutOffChang_SpeedRise);
    int32_t tol = Opt(OPT_CutOffToleranc);
    float speed = gState.trainSpeed;

    int32_t dir = 0;
    int32_t pl = 0;
    bool forward = cutoff > acc;
    if (tol != 0 && (forward || cutoff < -acc)) {
        dir = forward ? 1 : -1;
        int32_t full = forward ? fmax : bmin;
        float along = forward ? speed : std::fabs(speed);
        if (along > static_cast<float>(smin)) {
            float fall = static_cast<float>(rise) * (along - static_cast<float>(smin)) / CUT_OFF_FALL_SCALE;
            float ideal = forward ? static_cast<float>(full) - fall : static_cast<float>(full) + fall;
            pl = ToInt(static_cast<float>(notches)
                       - std::fabs(ideal - static_cast<float>(cutoff)) / static_cast<float>(tol));
            if (automatic) {
                if (forward)
                    cutoff = ideal > static_cast<float>(acc + 1) ? ToInt(ideal) : Saturate(acc + 1);
                else
                    cutoff = ideal < static_cast<float>(-acc - 1) ? ToInt(ideal) : Saturate(-acc - 1);
            }
        } else {
            double off = std::fabs(static_cast<double>(int64_t(full) - cutoff));
            pl = ToInt(notches - off / tol);
        }
        pl = ClampTo(pl, 0, notches);
    }
    powerLimit = pl;
    return dir;
}

/* Notches the boiler pressure can feed: none at or below the minimum, all
   of them near the maximum. With no range between the two, the pressure
   gives all or nothing. */
static int32_t PressureLimit()
{
    int32_t notches = PowerNotches();
    int64_t pe = int64_t(stm_boilerPressure) - Opt(OPT_BoilrPresMin);
    if (pe < 0)
        pe = 0;
    int64_t range = int64_t(Opt(OPT_BoilrPresMax)) - Opt(OPT_BoilrPresMin);
    if (notches == 0)
        return 0;
    if (range <= 0)
        return pe > 0 ? notches : 0;
    return ToInt(notches * (static_cast<double>(pe) / static_cast<double>(range)
                            + 1.0 / notches - PRESSURE_MARGIN));
}

/* Water boils into pressure at the configured rate; a long frame makes up
   the steps it missed, up to a limit. */
static void Evaporate()
{
    int32_t rate = Opt(OPT_BoilrFlow_Min);
    if (rate <= 0)
        return;    /* no fire: the boiler makes no steam */
    int32_t period = MINUTE_MS / rate;
    for (int steps = 0;; ++steps) {
        if (!tOn(boilingTimer, gState.clockMs, period))
            break;
        if (stm_boilerWater <= 0 || steps >= EVAPORATION_STEPS_MAX)
            break;
        stm_boilerWater -= 1;
        stm_boilerPressure = SatAdd(stm_boilerPressure, 1);
        SetPanelOpt(OPT_BoilrLevl_bmp, stm_boilerWater);
        if (stm_blowOff)
            stm_boilerPressure = SatAdd(stm_boilerPressure, -BLOW_OFF_LOSS);
    }
}

/* Switches the injector; its feed counts its second from now. */
static void SetInjector(bool on)
{
    stm_injector = on;
    injectorTimer = gState.clockMs;
    SetPanelOpt(OPT_BoilrLevlInjctr_bmp, on ? 1 : 0);
}

/* Pressure used by the cylinders this second: it grows with the regulator,
   the cut-off and the speed. */
static int32_t SteamUse()
{
    int32_t notches = PowerNotches();
    int32_t fmax = Opt(OPT_CutOffFrwdMax);
    if (notches == 0 || fmax == 0)
        return 0;
    int32_t reg = ToInt(static_cast<double>(gDriver.power) / notches * Opt(OPT_BoilrPresReg));
    double share = std::fabs(static_cast<double>(cutoff)) / std::fabs(static_cast<double>(fmax));
    double pace = std::fabs(static_cast<double>(gState.trainSpeed)) / STEAM_USE_SPEED + 1.0;
    return ToInt(share * reg * pace);
}

/* The steam locomotive's frame: cut-off, requests, boiler, injector, tank. */
static void RunSteam()
{
    int32_t now = gState.clockMs;
    int32_t notches = PowerNotches();
    int32_t wmax = Opt(OPT_BoilrLevlMax);
    int32_t old = stm_reverser;

    if (automatic) {
        int64_t acc = Opt(OPT_CutOffAccuracy);
        if (gDriver.reverser == 1 && cutoff <= acc)
            cutoff = Opt(OPT_CutOffFrwdMax);
        else if (gDriver.reverser == -1 && cutoff >= -acc)
            cutoff = Opt(OPT_CutOffBkwdMin);
    }

    int32_t pl = 0;
    int32_t dir = CutOffDirection(pl);
    if (dir != old) {
        OperateReverser(old, false);
        stm_reverser = dir;
        OperateReverser(dir, true);
    }
    SetPanelOpt(OPT_CutOff_bmp, cutoff);

    int32_t pn = PressureLimit();
    if (pn > pl)
        pn = pl;
    int32_t req = ClampTo(Saturate(int64_t(pn) + gDriver.power - notches), 0, notches);
    MovePowerRequest(stm_power, req);

    Evaporate();

    if (stm_boilerPressure > Opt(OPT_BoilrPresSaf) && !stm_blowOff)
        stm_blowOff = true;
    else if (stm_boilerPressure < Opt(OPT_BoilrPresMax))
        stm_blowOff = false;

    if (automatic) {
        if (stm_injector && stm_boilerWater > wmax / 4)
            SetInjector(false);
        else if (!stm_injector && stm_boilerWater < wmax / 8)
            SetInjector(true);
    }

    if (!(stm_injector && stm_boilerPressure > 0 && fuel > 0 && stm_boilerWater < wmax)) {
        /* An injector that cannot feed counts its second afresh from the moment
           it can again, rather than making up the lost feeds in a burst. */
        injectorTimer = now;
    } else if (tOn(injectorTimer, now, SECOND_MS)) {
        int32_t flow = Opt(OPT_BoilrLevlInjctrFlow_Sec);
        fuel = Saturate(int64_t(fuel) - flow);
        SetPanelOpt(OPT_TankLevl_bmp, fuel);
        stm_boilerWater = SatAdd(stm_boilerWater, flow);
        stm_boilerPressure = Saturate(int64_t(stm_boilerPressure) - flow / 4);
    }

    if (stm_reverser == 0) {
        /* No steam is used in mid-gear; the use counts its second afresh
           from the moment the cut-off gives a direction again. */
        drainTimer = now;
    } else if (tOn(drainTimer, now, SECOND_MS)) {
        stm_boilerPressure = Saturate(int64_t(stm_boilerPressure) - SteamUse());
    }

    if (stm_boilerPressure < 0)
        stm_boilerPressure = 0;
    SetPanelOpt(OPT_BoilrPres_bmp, stm_boilerPressure);

    if (fuelFill && gState.trainSpeed == 0.0f && tOn(fuelTimer, now, SECOND_MS)) {
        FillTank();
        fuelTimer = now;
    }
}

/* One cut-off step for any key press that finds the delay elapsed. A delay
   that has not yet started (a restart before the first frame, and no step
   since) lets the press through. The delay is tested on the clock itself, not
   with tOn, so that a step accepted at clock 0 still starts it. */
static void CutOffStep(int32_t key)
{
    int32_t now = gState.clockMs;
    if (cutoffDelayRunning && ClockElapsed(now, cutoffChangeTimer) < Opt(OPT_CutOffDela))
        return;
    cutoffDelayRunning = true;
    cutoffChangeTimer = now;
    if (KeyMatches(OPT_CutOffFrwd_key, key))
        cutoff = SatAdd(cutoff, 1);
    else if (KeyMatches(OPT_CutOffBkwd_key, key))
        cutoff = SatAdd(cutoff, -1);
    if (cutoff > Opt(OPT_CutOffFrwdMax))
        cutoff = Opt(OPT_CutOffFrwdMax);
    else if (cutoff < Opt(OPT_CutOffBkwdMin))
        cutoff = Opt(OPT_CutOffBkwdMin);
}

void InitTraction()
{
    int32_t now = gState.clockMs;
    int32_t engine = Opt(OPT_EnginTyp);

    hpTemperature = 0;
    tempTimer = now;
    tempTripped = false;
    SetPanelOpt(OPT_Temp_bmp, 0);

    fuel = Opt(OPT_TankLevlStrt);
    fuelCut = false;
    if (engine == 2 && DieselUsesFuel() && fuel <= 0) {
        /* A tank that starts empty holds the engine stopped until the first filling step. */
        fuel = 0;
        HoldFuelCut(true);
    }
    SetPanelOpt(OPT_TankLevl_bmp, fuel);
    fuelFill = false;
    fuelTimer = now;

    gear = 0;
    gears = OptCount(OPT_ShftRatios);
    gear_maxPower = 0;
    if (engine == 2 && GearboxFitted())
        OperatePower(0, true);    /* neutral: no power reaches the wheels */

    cutoff = 0;
    cutoffChangeTimer = now;
    cutoffDelayRunning = now != 0;    /* clock 0: no frame has come yet */
    stm_reverser = 0;
    stm_power = 0;
    if (engine == 1) {
        OperateReverser(0, true);    /* mid-gear: no direction, no power */
        OperatePower(0, true);
    }
    SetPanelOpt(OPT_CutOff_bmp, cutoff);

    stm_boilerPressure = Opt(OPT_BoilrPresMax);
    stm_boilerWater = Opt(OPT_BoilrLevlMax);
    boilingTimer = now;
    drainTimer = now;
    stm_injector = false;
    injectorTimer = now;
    stm_blowOff = false;

    automatic = false;
}

void DestroyTraction()
{
}

void RunTraction()
{
    if (Opt(OPT_TempRiseMode) == 1 && tOn(tempTimer, gState.clockMs, SECOND_MS))
        IncreaseTemperature(OptEntry(OPT_TempRiseRate, RunningNotch()));

    int32_t engine = Opt(OPT_EnginTyp);
    if (engine == 2)
        RunDiesel();
    else if (engine == 1)
        RunSteam();

    bool driving = gHandles.reverser != 0 && gHandles.brake == 0;
    SetPanelOpt(OPT_Amps_bmp, driving ? OptEntry(OPT_Amps, gHandles.power) : 0);
}

void TractionSetData(ATS_BEACONDATA beacon)
{
    if (beacon.beaconType != BEACON_FILLING_POINT)
        return;
    /* A filling point begins at the beacon with data 1 in the forward direction. */
    if (gState.trainSpeed > 0.0f)
        fuelFill = beacon.beaconData == 1;
    else if (gState.trainSpeed < 0.0f)
        fuelFill = beacon.beaconData != 1;
}

void TractionKeyPressed(int32_t key)
{
    CutOffStep(key);

    if (KeyMatches(OPT_BoilrLevlInjctr_key, key))
        SetInjector(!stm_injector);

    if (KeyMatches(OPT_ShftDn_key, key) && gear > 0 && gDriver.power == 0)
        ChangeGear(gear - 1);

    if (KeyMatches(OPT_ShftUp_key, key) && gear < gears && gDriver.power == 0)
        ChangeGear(gear + 1);

    if (KeyMatches(OPT_CutOffInjctr_ShftAuto_key, key)) {
        automatic = !automatic;
        SetPanelOpt(OPT_CutOffInjctr_ShftAuto_bmp, automatic ? 1 : 0);
    }
}

#ifdef FOOTPLATE_PROBE
bool ProbeTankCutHeld() { return fuelCut; }
bool ProbeTemperatureTripHeld() { return tempTripped; }
int32_t ProbeGearboxPowerHeld() { return Opt(OPT_EnginTyp) == 2 && GearboxFitted() ? gear_maxPower : -1; }
int32_t ProbeSteamPowerHeld() { return Opt(OPT_EnginTyp) == 1 ? stm_power : -1; }
int32_t ProbeSteamReverserCount(int32_t position) { return Opt(OPT_EnginTyp) == 1 && stm_reverser == position ? 1 : 0; }
#endif
