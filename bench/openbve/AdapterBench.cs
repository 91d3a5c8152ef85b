/*
** The adapter's cost per frame under Mono, for the benchmark table
** (bench/main.cpp runs this program and prints its figures beside the native
** frame's). The frame is the one bench/main.cpp times as frame/steady: a
** train at 100 km/h in heavy rain with the wiper on, forward at full power,
** ten-second cycles of 600 frames each beginning with the vigilance key and a
** gap beacon. Three ways, each in a plug-in folder of its own:
**   adapter  openBVE's calls into the adapter, which calls the native library
**   host     the same calls into a plug-in that does nothing: what building
**            openBVE's ElapseData costs, which openBVE pays with any plug-in
**   direct   the native library's entry points called straight from Mono
**
**   openbve_bench.exe ADAPTER_FOLDER CONFIG|- AWS_KEY VIGILANCE_KEY WIPER_KEY WIPER_PRESSES AUTOMATIC_KEY
** prints "adapter HOST direct" in ns a frame, each the least of five runs of
** twenty cycles after five cycles of warming up.
*/
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;
using OpenBveApi.Runtime;

namespace Footplate.OpenBve.Bench
{
    /* The calls of the bench's run, made one way or another. */
    abstract class Train
    {
        public abstract void Initialize(int mode);
        public abstract void Handles(int reverser, int power, int brake);
        public abstract void Press(int key);
        public abstract void Beacon(int type, int data);
        public abstract void Frame(double location, float speedKmh, int clockMs);
    }

    sealed class Sound : SoundHandle
    {
        public Sound(double volume) { MyValid = true; MyVolume = volume; MyPitch = 1.0; }
    }

    /* A .NET plug-in as openBVE drives it. */
    sealed class RuntimeTrain : Train
    {
        readonly IRuntime runtime;
        int reverser, power, brake;

        public RuntimeTrain(IRuntime runtime, string folder)
        {
            this.runtime = runtime;
            var properties = new LoadProperties(folder, folder, (i, v, p, l) => new Sound(v), null, null, null);
            if (!runtime.Load(properties))
                throw new Exception(properties.FailureReason);
            runtime.SetVehicleSpecs(new VehicleSpecs(5, BrakeTypes.ElectromagneticStraightAirBrake, 8, false, 1));
        }

        public override void Initialize(int mode) { runtime.Initialize((InitializationModes)mode); }

        public override void Handles(int r, int p, int b)
        {
            runtime.SetBrake(brake = b);
            runtime.SetReverser(reverser = r);
            runtime.SetPower(power = p);
        }

        public override void Press(int key)
        {
            runtime.KeyDown((VirtualKeys)key);
            runtime.KeyUp((VirtualKeys)key);
        }

        public override void Beacon(int type, int data) { runtime.SetBeacon(new BeaconData(type, data, new SignalData(0, 0))); }

        public override void Frame(double location, float speedKmh, int clockMs)
        {
            var vehicle = new OpenBveApi.Runtime.VehicleState(location, new Speed(speedKmh / 3.6), 0, 0, 0, 0, 0);
            var data = new ElapseData(vehicle, null, new OpenBveApi.Runtime.Handles(reverser, power, brake, false),
                                      DoorInterlockStates.Unlocked, 0, new Time(clockMs / 1000.0), new Time(1.0 / 60),
                                      null, CameraViewMode.Interior, "en-US", 0);
            runtime.Elapse(data);
        }
    }

    /* A plug-in that does nothing. */
    sealed class NothingRuntime : IRuntime
    {
        public bool Load(LoadProperties properties) { properties.Panel = new int[256]; return true; }
        public void Unload() { }
        public void SetVehicleSpecs(VehicleSpecs vehicle) { }
        public void Initialize(InitializationModes mode) { }
        public void Elapse(ElapseData data) { }
        public void SetReverser(int reverser) { }
        public void SetPower(int powerNotch) { }
        public void SetBrake(int brakeNotch) { }
        public void KeyDown(VirtualKeys key) { }
        public void KeyUp(VirtualKeys key) { }
        public void HornBlow(HornTypes type) { }
        public void DoorChange(DoorStates oldState, DoorStates newState) { }
        public void SetSignal(SignalData[] signal) { }
        public void SetBeacon(BeaconData beacon) { }
        public void PerformAI(AIData data) { }
    }

    /* The native library's entry points, called straight. */
    sealed class DirectTrain : Train
    {
        [StructLayout(LayoutKind.Sequential)]
        struct State { public double Location; public float Speed; public int Clock; public float Bc, Mr, Er, Bp, Sap, Current; }
        [StructLayout(LayoutKind.Sequential)]
        struct Output { public int Brake, Power, Reverser, ConstantSpeed; }
        [StructLayout(LayoutKind.Sequential)]
        struct BeaconRecord { public int Type, Signal; public float Distance; public int Data; }
        [StructLayout(LayoutKind.Sequential)]
        struct Vehicle { public int Brake, Power, Ats, B67, Cars; }

        delegate void VoidFn();
        delegate void IntFn(int value);
        delegate void VehicleSpecFn(Vehicle vehicle);
        delegate Output ElapseFn(State state, IntPtr panel, IntPtr sound);
        delegate void BeaconFn(BeaconRecord beacon);

        [DllImport("libdl.so.2")] static extern IntPtr dlopen(string path, int mode);
        [DllImport("libdl.so.2")] static extern IntPtr dlsym(IntPtr handle, string name);

        readonly IntFn initialize, setPower, setBrake, setReverser, keyDown, keyUp;
        readonly ElapseFn elapse;
        readonly BeaconFn setBeacon;
        readonly IntPtr panel = Marshal.AllocHGlobal(1024), sound = Marshal.AllocHGlobal(1024);

        public DirectTrain(string library)
        {
            IntPtr handle = dlopen(library, 2);
            if (handle == IntPtr.Zero)
                throw new Exception("cannot load " + library);
            Func<string, Type, Delegate> entry = (name, type) => Marshal.GetDelegateForFunctionPointer(dlsym(handle, name), type);
            ((VoidFn)entry("Load", typeof(VoidFn)))();
            initialize = (IntFn)entry("Initialize", typeof(IntFn));
            setPower = (IntFn)entry("SetPower", typeof(IntFn));
            setBrake = (IntFn)entry("SetBrake", typeof(IntFn));
            setReverser = (IntFn)entry("SetReverser", typeof(IntFn));
            keyDown = (IntFn)entry("KeyDown", typeof(IntFn));
            keyUp = (IntFn)entry("KeyUp", typeof(IntFn));
            elapse = (ElapseFn)entry("Elapse", typeof(ElapseFn));
            setBeacon = (BeaconFn)entry("SetBeaconData", typeof(BeaconFn));
            ((VehicleSpecFn)entry("SetVehicleSpec", typeof(VehicleSpecFn)))(new Vehicle { Brake = 8, Power = 5, Cars = 1 });
        }

        public override void Initialize(int mode) { initialize(mode); }

        public override void Handles(int r, int p, int b)
        {
            setBrake(b);
            setReverser(r);
            setPower(p);
        }

        public override void Press(int key)
        {
            keyDown(key);
            keyUp(key);
        }

        public override void Beacon(int type, int data) { setBeacon(new BeaconRecord { Type = type, Data = data }); }

        public override void Frame(double location, float speedKmh, int clockMs)
        {
            elapse(new State { Location = location, Speed = speedKmh, Clock = clockMs }, panel, sound);
        }
    }

    static class Program
    {
        const int Morning = 8 * 3600 * 1000;    /* ms */
        const float RunningSpeed = 100.0f;      /* km/h */
        const int CycleFrames = 600, FrameRate = 60;
        const int GapBeacon = 20, CycleGap = 300, RainBeacon = 21, HeavyRain = 100;
        const int BrakeReleased = 2;
        const int Runs = 5, CyclesARun = 20, WarmUpCycles = 5;

        static int aws, vigilance, wiper, wiperPresses, automatic;

        /* The bench's run from its start to the steady state, as bench/main.cpp's Prepare. */
        static void Prepare(Train t, ref double location, ref int clock)
        {
            location = 0;
            clock = Morning;
            t.Initialize(BrakeReleased);
            t.Frame(location, 0, clock);
            t.Handles(1, 5, 0);
            clock += 100;
            t.Frame(location, 0, clock);
            t.Press(aws);
            clock += 100;
            t.Frame(location, 0, clock);
            if (automatic != -1) {
                t.Press(automatic);
                clock += 100;
                t.Frame(location, 0, clock);
            }
            for (int i = 0; i < wiperPresses; ++i) {
                t.Press(wiper);
                clock += 100;
                t.Frame(location, 0, clock);
            }
            t.Beacon(RainBeacon, HeavyRain);
            Cycle(t, ref location, ref clock);
        }

        static void Cycle(Train t, ref double location, ref int clock)
        {
            t.Press(vigilance);
            t.Beacon(GapBeacon, CycleGap);
            int start = clock;
            double metresPerFrame = RunningSpeed / 3.6 / FrameRate;
            for (int f = 1; f <= CycleFrames; ++f) {
                clock = start + f * 1000 / FrameRate;
                location += metresPerFrame;
                t.Frame(location, RunningSpeed, clock);
            }
        }

        /* ns a frame: the least of the runs, each from a fresh start. */
        static double Measure(Train t)
        {
            double location = 0;
            int clock = 0;
            double least = double.MaxValue;
            Prepare(t, ref location, ref clock);
            for (int c = 0; c < WarmUpCycles; ++c)
                Cycle(t, ref location, ref clock);
            for (int run = 0; run < Runs; ++run) {
                Prepare(t, ref location, ref clock);
                var watch = Stopwatch.StartNew();
                for (int c = 0; c < CyclesARun; ++c)
                    Cycle(t, ref location, ref clock);
                watch.Stop();
                least = Math.Min(least, watch.Elapsed.TotalMilliseconds * 1e6 / (CyclesARun * CycleFrames));
            }
            return least;
        }

        static string Folder(string adapter, string config)
        {
            string folder = Path.Combine(Path.GetTempPath(), "footplate-bench-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            foreach (string file in Directory.GetFiles(adapter))
                File.Copy(file, Path.Combine(folder, Path.GetFileName(file)));
            if (config != "-")
                File.Copy(config, Path.Combine(folder, "ATS.cfg"));
            return folder;
        }

        static int Main(string[] args)
        {
            if (args.Length != 7) {
                Console.Error.WriteLine("usage: openbve_bench.exe ADAPTER_FOLDER CONFIG|- AWS_KEY VIGILANCE_KEY WIPER_KEY WIPER_PRESSES AUTOMATIC_KEY");
                return 2;
            }
            Func<int, int> I = k => int.Parse(args[k], CultureInfo.InvariantCulture);
            aws = I(2); vigilance = I(3); wiper = I(4); wiperPresses = I(5); automatic = I(6);
            var folders = new List<string>();
            try {
                folders.Add(Folder(args[0], args[1]));
                IRuntime adapter = (IRuntime)Activator.CreateInstance(
                    System.Reflection.Assembly.LoadFile(Path.Combine(folders[0], "Footplate.dll")).GetType("Footplate.OpenBve.Plugin"));
                double throughAdapter = Measure(new RuntimeTrain(adapter, folders[0]));
                double host = Measure(new RuntimeTrain(new NothingRuntime(), folders[0]));
                folders.Add(Folder(args[0], args[1]));
                double direct = Measure(new DirectTrain(Path.Combine(folders[1], "ATS.lnx")));
                Console.WriteLine(string.Format(CultureInfo.InvariantCulture, "{0:F1} {1:F1} {2:F1}", throughAdapter, host, direct));
                adapter.Unload();
                return 0;
            } finally {
                foreach (string f in folders)
                    Directory.Delete(f, true);
            }
        }
    }
}
