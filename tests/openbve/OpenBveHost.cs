/*
** A stand-in for openBVE's side of a .NET train plug-in: it makes a plug-in
** folder (a fresh temporary copy of the adapter's folder with the ATS.cfg it
** is given), loads the adapter as openBVE does (Assembly.LoadFile, the first
** type implementing IRuntime, Activator.CreateInstance) and calls Load with
** LoadProperties whose PlaySound hands out handles it records. A fresh folder
** holds a fresh copy of the native library, so every host starts from the
** plug-in's values at load.
*/
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using OpenBveApi.Runtime;

namespace Footplate.OpenBve.Tests
{
    /* A sound openBVE plays for the plug-in; the plug-in sets its volume or stops it. */
    public sealed class RecordedSound : SoundHandle
    {
        public readonly int Index;
        public readonly bool Looped;
        public readonly int Frame;   /* the frame whose Elapse started it */

        public RecordedSound(int index, double volume, bool looped, int frame)
        {
            Index = index;
            Looped = looped;
            Frame = frame;
            MyValid = true;
            MyVolume = volume;
            MyPitch = 1.0;
        }
    }

    public sealed class OpenBveHost : IDisposable
    {
        public const int Sounds = 256;

        public readonly string Folder;             /* the plug-in folder */
        public readonly IRuntime Runtime;
        public readonly LoadProperties Properties;
        public readonly bool Loaded;               /* what Load returned */
        /* The sounds the train has: PlaySound of another index gives null. */
        public Func<int, bool> HasSound = index => true;
        public readonly List<RecordedSound> Played = new List<RecordedSound>();
        public readonly List<int> Refused = new List<int>();   /* indices PlaySound gave no handle for */
        public int Frame;                          /* counts the Elapse calls */
        readonly RecordedSound[] latest = new RecordedSound[Sounds];

        /* Copies every file of adapterFolder into a fresh folder, with config as ATS.cfg
           (none when null), and loads the adapter from there. */
        public OpenBveHost(string adapterFolder, string config, Action<string> prepare = null)
            : this(MakeFolder(adapterFolder, config, prepare)) { }

        /* Loads the adapter of a folder made already; the folder is removed at Dispose. */
        public OpenBveHost(string folder)
        {
            Folder = folder;
            Runtime = LoadRuntime(Path.Combine(folder, "Footplate.dll"));
            Properties = new LoadProperties(folder, folder, PlaySound, null, null, null);
            Loaded = Runtime.Load(Properties);
        }

        public static string MakeFolder(string adapterFolder, string config, Action<string> prepare)
        {
            string folder = Path.Combine(Path.GetTempPath(), "footplate-openbve-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            foreach (string file in Directory.GetFiles(adapterFolder))
                File.Copy(file, Path.Combine(folder, Path.GetFileName(file)));
            if (config != null)
                File.WriteAllBytes(Path.Combine(folder, "ATS.cfg"), File.ReadAllBytes(config));
            if (prepare != null)
                prepare(folder);
            return folder;
        }

        /* As openBVE finds a .NET train plug-in in a file. */
        public static IRuntime LoadRuntime(string file)
        {
            Assembly assembly = Assembly.LoadFile(file);
            Type type = assembly.GetTypes().First(t => typeof(IRuntime).IsAssignableFrom(t) && !t.IsAbstract);
            return (IRuntime)Activator.CreateInstance(type);
        }

        SoundHandle PlaySound(int index, double volume, double pitch, bool looped)
        {
            if (!HasSound(index)) {
                Refused.Add(index);
                return null;
            }
            var sound = new RecordedSound(index, volume, looped, Frame);
            Played.Add(sound);
            latest[index] = sound;
            return sound;
        }

        /* The sound command that gives what sound index does now, as BVE's array
           holds it after a frame: -10000 silent, -10000 + 10000 x volume for a
           loop, 1 for a play once begun in this frame and 2 after it. */
        public int SoundCommand(int index)
        {
            RecordedSound s = latest[index];
            if (s == null || !s.Playing)
                return -10000;
            if (s.Looped)
                return (int)Math.Round(s.Volume * 10000.0) - 10000;
            return s.Frame == Frame ? 1 : 2;
        }

        public int Panel(int index)
        {
            return Properties.Panel[index];
        }

        /* One frame: the vehicle state, the clock in ms, the driver's handles; the handles as the plug-in left them. */
        public Handles Elapse(double location, double speedKmh, int clockMs, int reverser, int power, int brake)
        {
            ++Frame;
            var handles = new Handles(reverser, power, brake, false);
            var vehicle = new OpenBveApi.Runtime.VehicleState(location, new Speed(speedKmh / 3.6), 0, 0, 0, 0, 0);
            var data = new ElapseData(vehicle, null, handles, DoorInterlockStates.Unlocked, 0, ClockTime(clockMs),
                                      new Time(0), new List<Station>(), CameraViewMode.Interior, "en-US", 0);
            Runtime.Elapse(data);
            LastDebugMessage = data.DebugMessage;
            return data.Handles;
        }

        public string LastDebugMessage;

        /* The time of day whose milliseconds, rounded down as openBVE's host for
           Win32 plug-ins rounds them, are exactly ms. */
        public static Time ClockTime(int ms)
        {
            double seconds = ms / 1000.0;
            while (Math.Floor(seconds * 1000.0) < ms)
                seconds = BitConverter.Int64BitsToDouble(BitConverter.DoubleToInt64Bits(seconds) + (seconds >= 0 ? 1 : -1));
            return new Time(seconds);
        }

        public void Dispose()
        {
            Runtime.Unload();
            try {
                Directory.Delete(Folder, true);
            } catch (IOException) {
            } catch (UnauthorizedAccessException) {
            }
        }
    }
}
