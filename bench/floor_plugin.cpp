/*
** The floor of any plug-in call: a library with the sixteen entry points that
** does nothing but hand the driver's handles back from Elapse. The benchmarks
** drive it exactly as they drive ATS.dll, so what it costs is the call itself
** (the vehicle state passed by value, the handles returned), and every other
** figure is read as a multiple of it.
*/
#include "../src/atsplugin.h"

static ATS_OUTPUTHANDLES driver;   /* the driver's last handle positions */

extern "C" {
ATSEXPORT void ATSCALL Load() {}
ATSEXPORT void ATSCALL Dispose() {}
ATSEXPORT int32_t ATSCALL GetPluginVersion() { return ATS_VERSION; }
ATSEXPORT void ATSCALL SetVehicleSpec(ATS_VEHICLESPEC) {}
ATSEXPORT void ATSCALL Initialize(int32_t) {}
ATSEXPORT ATS_OUTPUTHANDLES ATSCALL Elapse(ATS_VEHICLESTATE, int32_t*, int32_t*) { return driver; }
ATSEXPORT void ATSCALL SetPower(int32_t notch) { driver.power = notch; }
ATSEXPORT void ATSCALL SetBrake(int32_t notch) { driver.brake = notch; }
ATSEXPORT void ATSCALL SetReverser(int32_t position) { driver.reverser = position; }
ATSEXPORT void ATSCALL KeyDown(int32_t) {}
ATSEXPORT void ATSCALL KeyUp(int32_t) {}
ATSEXPORT void ATSCALL HornBlow(int32_t) {}
ATSEXPORT void ATSCALL DoorOpen() {}
ATSEXPORT void ATSCALL DoorClose() {}
ATSEXPORT void ATSCALL SetSignal(int32_t) {}
ATSEXPORT void ATSCALL SetBeaconData(ATS_BEACONDATA) {}
}
