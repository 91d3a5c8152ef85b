/*
** The sixteen entry points. Each is a thin layer that forwards to the modules
** in a fixed order; the only state here is what every module shares and the
** reserve arrays that hold panel and sound values until the host's own arrays
** arrive with an Elapse.
*/
#include "atsplugin.h"

#include "br_safety.h"
#include "beacons.h"
#include "confload.h"
#include "misc.h"
#include "powercontrol.h"
#include "speedcontrol.h"
#include "tools.h"
#include "traction.h"
#include "traincontrol.h"
#include "vigilance.h"
#include "windshield.h"

#include <cstring>

ATS_VEHICLESPEC   gTrainspecs = {};
ATS_VEHICLESTATE  gState = {};
ATS_OUTPUTHANDLES gHandles = {};

static int32_t memPanelReserve[ATS_ARRAY_SIZE];   /* panel values while the host's array is unknown */
static int32_t memSoundReserve[ATS_ARRAY_SIZE];   /* sound commands while the host's array is unknown */

int32_t* gPanel = memPanelReserve;
int32_t* gSound = memSoundReserve;

static bool    trainspecsSet = false;   /* SetVehicleSpec has come at least once */
static bool    framesBegun = false;     /* an Elapse has come since Load */
static int32_t initBrake = 1;           /* start-up brake mode of the last Initialize */

/* Brings the host's array into use, with the reserve's contents. */
static void AdoptArray(int32_t*& current, int32_t* host, const int32_t* reserve)
{
    if (host == nullptr || host == current)
        return;
    current = host;
    std::memcpy(host, reserve, sizeof(int32_t) * ATS_ARRAY_SIZE);
}

extern "C" {

void ATSCALL Load()
{
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i) {
        memPanelReserve[i] = 0;
        memSoundReserve[i] = ATS_SOUND_STOP;
    }
    gPanel = memPanelReserve;
    gSound = memSoundReserve;
    framesBegun = false;
    ForgetHeldLoops();
}

void ATSCALL Dispose()
{
    ScrapConfig();
    DestroyTrainControl();
    DestroyPowerControl();
    DestroyWindshield();
    DestroyBRSafety();
    DestroyVigilance();
    DestroySpeedControl();
    DestroyMiscellaneous();
    DestroyTraction();
}

int32_t ATSCALL GetPluginVersion()
{
    return ATS_VERSION;
}

void ATSCALL SetVehicleSpec(ATS_VEHICLESPEC spec)
{
    gTrainspecs = spec;
    if (!trainspecsSet) {
        trainspecsSet = true;
        Initialize(initBrake);
    }
}

void ATSCALL Initialize(int32_t brakeMode)
{
    gPanel = memPanelReserve;
    gSound = memSoundReserve;
    initBrake = brakeMode;
    ForgetHeldLoops();      /* the modules start again: what they play now is theirs to say */
    if (!trainspecsSet)
        return;     /* held over until SetVehicleSpec brings the notch counts */

    ScrapConfig();
    SetDefaults();
    LoadConfig();

    /* Arbitration first: it clears every request, and later modules already make some. */
    DestroyTrainControl();
    InitTrainControl(brakeMode);
    DestroyPowerControl();
    InitPowerControl();
    DestroyWindshield();
    InitWindshield();
    DestroyBRSafety();
    InitBRSafety();
    DestroyVigilance();
    InitVigilance();
    DestroySpeedControl();
    InitSpeedControl();
    DestroyMiscellaneous();
    InitMiscellaneous();
    DestroyTraction();
    InitTraction();
}

ATS_OUTPUTHANDLES ATSCALL Elapse(ATS_VEHICLESTATE state, int32_t* panel, int32_t* sound)
{
    AdoptArray(gPanel, panel, memPanelReserve);
    AdoptArray(gSound, sound, memSoundReserve);
    gState = state;
    ResumeHeldLoops();

    PowerControl();
    AnimateWindshield();
    BRSafety();
    CheckVigilance();
    CheckSpeed(gState.trainSpeed);
    RunMiscellaneous();
    RunTraction();
    if (!framesBegun) {
        framesBegun = true;
        HoldFirstFrameLoops();
    }
    return gHandles;
}

void ATSCALL SetPower(int32_t notch)
{
    SetPowerHandle(notch);
    VigilanceKeyPressed(notch, false);
}

void ATSCALL SetBrake(int32_t notch)
{
    SetBrakeHandle(notch);
    VigilanceKeyPressed(notch, false);
}

void ATSCALL SetReverser(int32_t position)
{
    ShowReverserHandle(position);
    SetReverserHandle(position);
    VigilanceKeyPressed(position, false);
    if (position != 0)
        BRSafetyReverserMovedOff();
}

void ATSCALL KeyDown(int32_t key)
{
    PowerControlKeyPressed(key);
    WindshieldKeyPressed(key);
    BRSafetyKeyPressed(key);
    VigilanceKeyPressed(key, true);
    TractionKeyPressed(key);
}

void ATSCALL KeyUp(int32_t key)
{
    BRSafetyKeyReleased(key);
}

void ATSCALL HornBlow(int32_t horn)
{
    VigilanceKeyPressed(horn, false);
    hornSounded(horn);
}

void ATSCALL DoorOpen()
{
    DoorInterlocks(true);
    setDoorState(true);
}

void ATSCALL DoorClose()
{
    DoorInterlocks(false);
    setDoorState(false);
}

void ATSCALL SetSignal(int32_t)
{
}

void ATSCALL SetBeaconData(ATS_BEACONDATA beacon)
{
    PowerBeacon(beacon);
    WindshieldBeacon(beacon);
    SetBRSafetyStatus(beacon);
    TractionSetData(beacon);
    if (beacon.beaconType == BEACON_DOOR_SIDE)
        setDoorSide(static_cast<int8_t>(static_cast<uint8_t>(beacon.beaconData & 0xFF)));
}

} // extern "C"
