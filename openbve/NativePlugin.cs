/*
** The native plug-in seen from .NET: the records that cross its boundary,
** laid out exactly as src/atsplugin.h lays them, and its sixteen entry points,
** resolved by name from a library loaded by its full path.
**
** Which library: the one built for this platform and word size, beside the
** adapter. Every one of them is named ATS plus a three-letter ending, so that
** the native plug-in, which reads the file of its own name with "cfg" for its
** last three letters, reads the one ATS.cfg beside them all:
**   ATS.dll  Windows, 32-bit (also what BVE loads)
**   ATS.x64  Windows, 64-bit
**   ATS.lnx  Linux, x86-64
**   ATS.mac  macOS (built there; see docs/openbve.md)
** The operating system's own loader opens each (LoadLibraryW, dlopen): both
** take any file name when given the full path. Each is checked as a file
** first (LibraryFile.cs): a loader faults on a file cut short.
*/
using System;
using System.IO;
using System.Runtime.InteropServices;

namespace Footplate.OpenBve
{
    [StructLayout(LayoutKind.Sequential)]
    internal struct VehicleSpec
    {
        public int BrakeNotches;   /* N service notches; N+1 is the emergency brake */
        public int PowerNotches;
        public int AtsNotch;
        public int B67Notch;
        public int Cars;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct VehicleState
    {
        public double Location;    /* m */
        public float Speed;        /* km/h, signed */
        public int ClockMs;        /* ms, time of day */
        public float BcPressure;   /* Pa, and the four below */
        public float MrPressure;
        public float ErPressure;
        public float BpPressure;
        public float SapPressure;
        public float Current;      /* A; openBVE has none to give: 0 */
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct Beacon
    {
        public int Type;
        public int Signal;         /* aspect of the section the beacon refers to */
        public float Distance;     /* m to that section's start */
        public int Data;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct OutputHandles
    {
        public int Brake;
        public int Power;
        public int Reverser;
        public int ConstantSpeed;  /* 0 leave as the driver has it, 1 on, 2 off */
    }

    /* A library that cannot serve as the native plug-in; the message is for the player. */
    internal sealed class NativeLoadException : Exception
    {
        public NativeLoadException(string message) : base(message) { }
    }

    internal sealed class NativePlugin : IDisposable
    {
        /* The interface generation the native plug-in reports, as BVE expects it. */
        public const int PluginVersion = 0x20000;

        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate void VoidFn();
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate int VersionFn();
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate void IntFn(int value);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate void VehicleSpecFn(VehicleSpec vehicle);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate OutputHandles ElapseFn(VehicleState state, IntPtr panel, IntPtr sound);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate void BeaconFn(Beacon beacon);

        public readonly VoidFn Load, Dispose, DoorOpen, DoorClose;
        public readonly VersionFn GetPluginVersion;
        public readonly VehicleSpecFn SetVehicleSpec;
        public readonly IntFn Initialize, SetPower, SetBrake, SetReverser, KeyDown, KeyUp, HornBlow, SetSignal;
        public readonly ElapseFn Elapse;
        public readonly BeaconFn SetBeaconData;

        public readonly string Path;   /* the library's full path */
        IntPtr handle;

        /* Loads the library at path and resolves every entry point; throws
           NativeLoadException saying what is wrong. */
        public NativePlugin(string path, string platform)
        {
            Path = path;
            string name = System.IO.Path.GetFileName(path);
            if (!File.Exists(path))
                throw new NativeLoadException("Footplate needs its native library " + name + " (" + platform +
                    ") beside Footplate.dll in " + System.IO.Path.GetDirectoryName(path) +
                    ", and it is not there: copy it from the Footplate release's openbve folder.");
            string problem = LibraryFile.ProblemHere(path);
            if (problem != null)
                throw new NativeLoadException("Footplate's native library " + path + " " + problem +
                    ", so it is not loaded. Copy " + name + " afresh from the Footplate release's openbve folder.");
            string reason;
            handle = Loader.Open(path, out reason);
            if (handle == IntPtr.Zero)
                throw new NativeLoadException("Footplate's native library " + path + " could not be loaded for " +
                    platform + ": " + reason + ". Copy " + name + " afresh from the Footplate release's openbve folder.");
            try {
                Load = Resolve<VoidFn>("Load");
                Dispose = Resolve<VoidFn>("Dispose");
                GetPluginVersion = Resolve<VersionFn>("GetPluginVersion");
                SetVehicleSpec = Resolve<VehicleSpecFn>("SetVehicleSpec");
                Initialize = Resolve<IntFn>("Initialize");
                Elapse = Resolve<ElapseFn>("Elapse");
                SetPower = Resolve<IntFn>("SetPower");
                SetBrake = Resolve<IntFn>("SetBrake");
                SetReverser = Resolve<IntFn>("SetReverser");
                KeyDown = Resolve<IntFn>("KeyDown");
                KeyUp = Resolve<IntFn>("KeyUp");
                HornBlow = Resolve<IntFn>("HornBlow");
                DoorOpen = Resolve<VoidFn>("DoorOpen");
                DoorClose = Resolve<VoidFn>("DoorClose");
                SetSignal = Resolve<IntFn>("SetSignal");
                SetBeaconData = Resolve<BeaconFn>("SetBeaconData");
            } catch {
                Close();
                throw;
            }
        }

        T Resolve<T>(string entry) where T : class
        {
            IntPtr address = Loader.Symbol(handle, entry);
            if (address == IntPtr.Zero)
                throw new NativeLoadException(Path + " is not Footplate's native library: it lacks the entry point " +
                    entry + ". Copy " + System.IO.Path.GetFileName(Path) + " afresh from the Footplate release's openbve folder.");
            return Marshal.GetDelegateForFunctionPointer(address, typeof(T)) as T;
        }

        void Close()
        {
            if (handle != IntPtr.Zero)
                Loader.Close(handle);
            handle = IntPtr.Zero;
        }

        /* Unloads the library; the entry points must not be called after this. */
        void IDisposable.Dispose()
        {
            Close();
        }

        /* The native library's file name for the platform this process runs on,
           and the platform in words; null when Footplate has no build for it. */
        public static string FileFor(out string platform)
        {
            bool wide = IntPtr.Size == 8;
            if (Loader.IsWindows) {
                platform = wide ? "Windows, 64-bit" : "Windows, 32-bit";
                return wide ? "ATS.x64" : "ATS.dll";
            }
            string machine;
            string system = Loader.SystemName(out machine);
            platform = system + ", " + machine + (wide ? "" : ", 32-bit");
            if (system == "Linux" && machine == "x86_64" && wide)
                return "ATS.lnx";
            if (system == "Darwin" && wide)
                return "ATS.mac";
            return null;
        }
    }

    /* The operating system's loader: LoadLibraryW on Windows, dlopen elsewhere. */
    internal static class Loader
    {
        public static readonly bool IsWindows = Environment.OSVersion.Platform == PlatformID.Win32NT;
        static readonly bool IsMac = !IsWindows && SystemNameOnly() == "Darwin";

        const int RTLD_NOW = 2;
        const int ERROR_BAD_EXE_FORMAT = 193;

        [DllImport("kernel32", EntryPoint = "LoadLibraryW", CharSet = CharSet.Unicode, SetLastError = true)]
        static extern IntPtr LoadLibraryW(string path);
        [DllImport("kernel32", EntryPoint = "GetProcAddress", CharSet = CharSet.Ansi)]
        static extern IntPtr GetProcAddress(IntPtr module, string name);
        [DllImport("kernel32", EntryPoint = "FreeLibrary")]
        static extern bool FreeLibrary(IntPtr module);

        [DllImport("libdl.so.2", EntryPoint = "dlopen")]
        static extern IntPtr LinuxOpen(string path, int mode);
        [DllImport("libdl.so.2", EntryPoint = "dlsym")]
        static extern IntPtr LinuxSymbol(IntPtr handle, string name);
        [DllImport("libdl.so.2", EntryPoint = "dlclose")]
        static extern int LinuxClose(IntPtr handle);
        [DllImport("libdl.so.2", EntryPoint = "dlerror")]
        static extern IntPtr LinuxError();

        [DllImport("/usr/lib/libSystem.B.dylib", EntryPoint = "dlopen")]
        static extern IntPtr MacOpen(string path, int mode);
        [DllImport("/usr/lib/libSystem.B.dylib", EntryPoint = "dlsym")]
        static extern IntPtr MacSymbol(IntPtr handle, string name);
        [DllImport("/usr/lib/libSystem.B.dylib", EntryPoint = "dlclose")]
        static extern int MacClose(IntPtr handle);
        [DllImport("/usr/lib/libSystem.B.dylib", EntryPoint = "dlerror")]
        static extern IntPtr MacError();

        [DllImport("libc", EntryPoint = "uname")]
        static extern int Uname(IntPtr buffer);

        public static IntPtr Open(string path, out string reason)
        {
            reason = null;
            if (IsWindows) {
                IntPtr module = LoadLibraryW(path);
                if (module == IntPtr.Zero) {
                    int error = Marshal.GetLastWin32Error();
                    reason = error == ERROR_BAD_EXE_FORMAT
                        ? "it is not built for this word size or processor (Windows error 193)"
                        : "Windows error " + error;
                }
                return module;
            }
            IntPtr handle = IsMac ? MacOpen(path, RTLD_NOW) : LinuxOpen(path, RTLD_NOW);
            if (handle == IntPtr.Zero) {
                IntPtr text = IsMac ? MacError() : LinuxError();
                reason = text == IntPtr.Zero ? "the loader gives no reason" : Marshal.PtrToStringAnsi(text);
            }
            return handle;
        }

        public static IntPtr Symbol(IntPtr handle, string name)
        {
            if (IsWindows)
                return GetProcAddress(handle, name);
            return IsMac ? MacSymbol(handle, name) : LinuxSymbol(handle, name);
        }

        public static void Close(IntPtr handle)
        {
            if (IsWindows)
                FreeLibrary(handle);
            else if (IsMac)
                MacClose(handle);
            else
                LinuxClose(handle);
        }

        /* struct utsname: five or six fields of a fixed length each, the
           system's name first and the machine's fifth; 65 bytes each on Linux,
           256 on macOS, told apart by what the length would make of it. */
        public static string SystemName(out string machine)
        {
            IntPtr buffer = Marshal.AllocHGlobal(8192);
            try {
                if (Uname(buffer) != 0) {
                    machine = "unknown processor";
                    return "unknown system";
                }
                string system = Marshal.PtrToStringAnsi(buffer);
                int field = system == "Darwin" ? 256 : 65;
                machine = Marshal.PtrToStringAnsi(new IntPtr(buffer.ToInt64() + 4 * field));
                return system;
            } finally {
                Marshal.FreeHGlobal(buffer);
            }
        }

        static string SystemNameOnly()
        {
            string machine;
            return SystemName(out machine);
        }
    }
}
