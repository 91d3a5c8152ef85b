/*
** The plug-in's face to the host simulator: the records that cross the
** boundary (passed by value, laid out as the host lays them), the sixteen
** entry points, and the state that every module shares.
**
** The records and the entry points are the whole ABI; the host side includes
** this header for them alone.
*/
#ifndef FOOTPLATE_ATSPLUGIN_H
#define FOOTPLATE_ATSPLUGIN_H

#include <cstdint>

#if defined(_WIN32)
#  define ATSCALL __stdcall
/* The exports come from ATS.def, undecorated; this keeps the link-time
   optimiser from dropping a function that only ATS.def names. */
#  define ATSEXPORT __attribute__((externally_visible))
#else
#  define ATSCALL
#  define ATSEXPORT __attribute__((visibility("default")))
#endif

/* Version reported by GetPluginVersion: the interface generation the host expects. */
#define ATS_VERSION 0x20000

/* Sound commands. No other value is ever written to the sound array. */
#define ATS_SOUND_STOP     (-10000)
#define ATS_SOUND_PLAYLOOP 0
#define ATS_SOUND_PLAY     1

/* The host's panel and sound arrays each hold this many elements. */
#define ATS_ARRAY_SIZE 256

struct ATS_VEHICLESPEC {
    int32_t brakeNotchCount;   /* N: service notches; N+1 is emergency */
    int32_t powerNotchCount;   /* P: power notches */
    int32_t atsNotch;          /* not read */
    int32_t b67Notch;          /* not read */
    int32_t cars;              /* not read */
};

struct ATS_VEHICLESTATE {
    double  routeLocation;     /* m along the route */
    float   trainSpeed;        /* km/h, negative running backwards; exactly 0 is a standstill */
    int32_t clockMs;           /* ms, time of day */
    float   bcPressure;        /* not read */
    float   mrPressure;        /* not read */
    float   erPressure;        /* not read */
    float   bpPressure;        /* not read */
    float   sapPressure;       /* not read */
    float   current;           /* not read */
};

struct ATS_BEACONDATA {
    int32_t beaconType;
    int32_t beaconSignal;      /* aspect of the signal ahead */
    float   distance;          /* not read */
    int32_t beaconData;
};

struct ATS_OUTPUTHANDLES {
    int32_t brake;             /* 0 released, 1..N service, N+1 emergency */
    int32_t power;             /* 0..P */
    int32_t reverser;          /* -1 backward, 0 neutral, 1 forward */
    int32_t constantSpeed;     /* always 0 */
};

static_assert(sizeof(ATS_VEHICLESPEC) == 20, "host record layout");
static_assert(sizeof(ATS_VEHICLESTATE) == 40, "host record layout");
static_assert(sizeof(ATS_BEACONDATA) == 16, "host record layout");
static_assert(sizeof(ATS_OUTPUTHANDLES) == 16, "host record layout");

extern "C" {
ATSEXPORT void ATSCALL Load();
ATSEXPORT void ATSCALL Dispose();
ATSEXPORT int32_t ATSCALL GetPluginVersion();
ATSEXPORT void ATSCALL SetVehicleSpec(ATS_VEHICLESPEC spec);
ATSEXPORT void ATSCALL Initialize(int32_t brakeMode);
ATSEXPORT ATS_OUTPUTHANDLES ATSCALL Elapse(ATS_VEHICLESTATE state, int32_t* panel, int32_t* sound);
ATSEXPORT void ATSCALL SetPower(int32_t notch);
ATSEXPORT void ATSCALL SetBrake(int32_t notch);
ATSEXPORT void ATSCALL SetReverser(int32_t position);
ATSEXPORT void ATSCALL KeyDown(int32_t key);
ATSEXPORT void ATSCALL KeyUp(int32_t key);
ATSEXPORT void ATSCALL HornBlow(int32_t horn);
ATSEXPORT void ATSCALL DoorOpen();
ATSEXPORT void ATSCALL DoorClose();
ATSEXPORT void ATSCALL SetSignal(int32_t signal);
ATSEXPORT void ATSCALL SetBeaconData(ATS_BEACONDATA beacon);
}

/* Shared state of the plug-in (not part of the ABI). Only traincontrol writes gHandles. */
extern ATS_VEHICLESPEC   gTrainspecs;  /* the last specification from SetVehicleSpec */
extern ATS_VEHICLESTATE  gState;       /* the vehicle state of the last frame */
extern ATS_OUTPUTHANDLES gHandles;     /* the output handles */
extern int32_t*          gPanel;       /* current panel array: the host's, or the reserve */
extern int32_t*          gSound;       /* current sound array: the host's, or the reserve */

#endif
