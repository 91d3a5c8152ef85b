/*
** Footplate as an openBVE train plug-in: the IRuntime face of the adapter.
**
** Every call is translated into the native plug-in's call that means the same
** in BVE and forwarded; every rule of the cab stays in the native plug-in.
** The translations that are not one to one:
**   Initialize  openBVE's start modes to BVE's: on service -1 to 0 (service
**               brake), on emergency 0 to 1 (emergency brake), and off
**               emergency 1 also to 1: the brake is at emergency, and the
**               native plug-in has no start with its systems off. Any other
**               number is none of openBVE's and goes as it came.
**               An Initialize after the first (openBVE's jump to a station)
**               also sends the driver's handles again: openBVE sends the
**               brake and power only when they change and never the reverser.
**   HornBlow    openBVE counts horns from 1 (primary, secondary, music), BVE from 0.
**   DoorChange  DoorOpen when the doors go from all closed to any open,
**               DoorClose when they go back to all closed.
**   SetSignal   the current section's aspect, only when it changes.
**   Elapse      the time of day in whole ms as openBVE's own host for Win32
**               plug-ins gives it; the returned handles into data.Handles.
** The native plug-in keeps its state per process, so one train at a time:
** a second instance is refused while one is loaded.
*/
using System;
using System.IO;
using System.Runtime.InteropServices;
using OpenBveApi.Runtime;

namespace Footplate.OpenBve
{
    public sealed class Plugin : IRuntime
    {
        /* The time of day wraps at 24 days, as openBVE's host for Win32 plug-ins wraps it, ms. */
        const double ClockWrapMs = 2073600000.0;
        const int PanelCount = 256;
        /* The returned constant-speed field: 0 leaves the driver's switch, 1 and 2 set it. */
        const int ConstantSpeedOn = 1;
        const int ConstantSpeedOff = 2;

        /* The one instance that holds the native plug-in in this process, or null. */
        static readonly object instanceLock = new object();
        static Plugin active;

        NativePlugin native;
        Sounds sounds;
        int[] panel;
        GCHandle panelPin;
        IntPtr panelArray;

        bool initialized;              /* an Initialize has come since Load */
        bool signalSent;
        int signalAspect;              /* the aspect last sent with SetSignal */
        int driverPower, driverBrake, driverReverser;
        OutputHandles shown;           /* the handles debugMessage was made for */
        int shownPower = -1, shownBrake = -1, shownReverser = -2;
        string debugMessage = "";

        public bool Load(LoadProperties properties)
        {
            lock (instanceLock) {
                if (active != null && active != this) {
                    properties.FailureReason = "Footplate is already driving another train in this openBVE, and " +
                        "its native library can drive only one train at a time: close that train first.";
                    return false;
                }
                Unload();
                string platform;
                string file = NativePlugin.FileFor(out platform);
                if (file == null) {
                    properties.FailureReason = "Footplate has no native library for " + platform +
                        ": it is built for Windows (32- and 64-bit), Linux on x86-64 and macOS.";
                    return false;
                }
                string folder = string.IsNullOrEmpty(properties.PluginFolder)
                    ? Path.GetDirectoryName(typeof(Plugin).Assembly.Location) : properties.PluginFolder;
                try {
                    native = new NativePlugin(Path.Combine(folder, file), platform);
                } catch (NativeLoadException e) {
                    properties.FailureReason = e.Message;
                    return false;
                }
                native.Load();
                int version = native.GetPluginVersion();
                if (version != NativePlugin.PluginVersion) {
                    properties.FailureReason = native.Path + " reports the plug-in interface 0x" + version.ToString("X") +
                        ", not 0x20000: it is not Footplate's native library. Copy " + file +
                        " afresh from the Footplate release's openbve folder.";
                    Close();
                    return false;
                }
                panel = new int[PanelCount];
                /* The native plug-in keeps the array's address and writes it between frames too. */
                panelPin = GCHandle.Alloc(panel, GCHandleType.Pinned);
                panelArray = panelPin.AddrOfPinnedObject();
                properties.Panel = panel;
                sounds = new Sounds(properties.PlaySound);
                properties.AISupport = AISupport.None;
                active = this;
                return true;
            }
        }

        /* Disposes the native plug-in and unloads its library; also ends a failed Load. */
        void Close()
        {
            if (native != null) {
                native.Dispose();
                ((IDisposable)native).Dispose();
                native = null;
            }
            if (sounds != null)
                sounds.Dispose();
            sounds = null;
            if (panelPin.IsAllocated)
                panelPin.Free();
            initialized = false;
            signalSent = false;
        }

        public void Unload()
        {
            lock (instanceLock) {
                Close();
                if (active == this)
                    active = null;
            }
        }

        public void SetVehicleSpecs(VehicleSpecs vehicle)
        {
            if (native == null || vehicle == null)
                return;
            VehicleSpec notches;
            notches.BrakeNotches = vehicle.BrakeNotches;
            notches.PowerNotches = vehicle.PowerNotches;
            notches.AtsNotch = vehicle.AtsNotch;
            notches.B67Notch = vehicle.B67Notch;
            notches.Cars = vehicle.Cars;
            native.SetVehicleSpec(notches);
        }

        /* BVE's start-up brake mode for openBVE's start mode. */
        static int StartMode(InitializationModes mode)
        {
            switch (mode) {
            case InitializationModes.OnService: return 0;
            case InitializationModes.OnEmergency: return 1;
            case InitializationModes.OffEmergency: return 1;
            default: return (int)mode;
            }
        }

        public void Initialize(InitializationModes mode)
        {
            if (native == null)
                return;
            native.Initialize(StartMode(mode));
            if (initialized) {
                /* A jump to a station: the native plug-in took the driver's handles as the start mode puts them. */
                native.SetPower(driverPower);
                native.SetBrake(driverBrake);
                native.SetReverser(driverReverser);
            }
            initialized = true;
        }

        public void Elapse(ElapseData data)
        {
            if (native == null || data == null)
                return;
            OpenBveApi.Runtime.VehicleState vehicle = data.Vehicle;
            Handles handles = data.Handles;
            VehicleState state;
            state.Location = vehicle.Location;
            state.Speed = (float)vehicle.Speed.KilometersPerHour;
            state.ClockMs = ClockMs(data.TotalTime.Milliseconds);
            state.BcPressure = (float)vehicle.BcPressure;
            state.MrPressure = (float)vehicle.MrPressure;
            state.ErPressure = (float)vehicle.ErPressure;
            state.BpPressure = (float)vehicle.BpPressure;
            state.SapPressure = (float)vehicle.SapPressure;
            state.Current = 0;
            /* openBVE gives the driver's handles here; what is set back is what it applies. */
            driverPower = handles.PowerNotch;
            driverBrake = handles.BrakeNotch;
            driverReverser = handles.Reverser;

            OutputHandles output = native.Elapse(state, panelArray, sounds.Array);

            handles.BrakeNotch = output.Brake;
            handles.PowerNotch = output.Power;
            handles.Reverser = output.Reverser;
            if (output.ConstantSpeed == ConstantSpeedOn)
                handles.ConstSpeed = true;
            else if (output.ConstantSpeed == ConstantSpeedOff)
                handles.ConstSpeed = false;
            sounds.Update();
            data.DebugMessage = DebugMessage(output);
        }

        /* The time of day in whole ms as the native plug-in is given it in openBVE:
           wrapped at 24 days, rounded down; 0 for a time that is no number. */
        static int ClockMs(double ms)
        {
            if (double.IsNaN(ms) || double.IsInfinity(ms))
                return 0;
            ms -= ClockWrapMs * Math.Floor(ms / ClockWrapMs);
            return (int)Math.Floor(ms);
        }

        /* "Footplate: brake 9 (driver 4), power 0 (driver 3), reverser 1 (driver 1)",
           made afresh only when one of the six changes. */
        string DebugMessage(OutputHandles output)
        {
            if (output.Brake != shown.Brake || output.Power != shown.Power || output.Reverser != shown.Reverser ||
                driverBrake != shownBrake || driverPower != shownPower || driverReverser != shownReverser ||
                debugMessage.Length == 0) {
                shown = output;
                shownBrake = driverBrake;
                shownPower = driverPower;
                shownReverser = driverReverser;
                debugMessage = "Footplate: brake " + output.Brake + " (driver " + driverBrake + "), power " +
                    output.Power + " (driver " + driverPower + "), reverser " + output.Reverser +
                    " (driver " + driverReverser + ")";
            }
            return debugMessage;
        }

        public void SetReverser(int reverser)
        {
            driverReverser = reverser;
            if (native != null)
                native.SetReverser(reverser);
        }

        public void SetPower(int powerNotch)
        {
            driverPower = powerNotch;
            if (native != null)
                native.SetPower(powerNotch);
        }

        public void SetBrake(int brakeNotch)
        {
            driverBrake = brakeNotch;
            if (native != null)
                native.SetBrake(brakeNotch);
        }

        /* openBVE's keys S to L are BVE's key numbers 0 to 15; the keys after them go
           as their numbers too, and the native plug-in acts only on those ATS.cfg names. */
        public void KeyDown(VirtualKeys key)
        {
            if (native != null)
                native.KeyDown((int)key);
        }

        public void KeyUp(VirtualKeys key)
        {
            if (native != null)
                native.KeyUp((int)key);
        }

        public void HornBlow(HornTypes type)
        {
            if (native != null)
                native.HornBlow(unchecked((int)type - 1));
        }

        public void DoorChange(DoorStates oldState, DoorStates newState)
        {
            if (native == null)
                return;
            if (oldState == DoorStates.None && newState != DoorStates.None)
                native.DoorOpen();
            else if (oldState != DoorStates.None && newState == DoorStates.None)
                native.DoorClose();
        }

        public void SetSignal(SignalData[] data)
        {
            if (native == null || data == null || data.Length == 0 || data[0] == null)
                return;
            int aspect = data[0].Aspect;
            if (signalSent && aspect == signalAspect)
                return;
            signalSent = true;
            signalAspect = aspect;
            native.SetSignal(aspect);
        }

        public void SetBeacon(BeaconData data)
        {
            if (native == null || data == null)
                return;
            Beacon beacon;
            beacon.Type = data.Type;
            beacon.Signal = data.Signal == null ? 0 : data.Signal.Aspect;
            beacon.Distance = data.Signal == null ? 0f : (float)data.Signal.Distance;
            beacon.Data = data.Optional;
            native.SetBeaconData(beacon);
        }

        /* Footplate drives no train on its own. */
        public void PerformAI(AIData data) { }
    }
}
