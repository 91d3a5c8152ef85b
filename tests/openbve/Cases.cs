/*
** What the adapter adds to the native plug-in, case by case: the calls it
** makes of openBVE's (read back from the recording plug-in, which writes down
** every call it receives to $FOOTPLATE_RECORD), the horn lamp under each of
** openBVE's horns, the driver's reverser kept over a jump, a native library
** missing, wrong or cut short, a second instance, and a sound the train lacks. Prints one
** line per case and exits with 1 when any fails.
*/
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using OpenBveApi.Runtime;

namespace Footplate.OpenBve.Tests
{
    public static class Cases
    {
        static int failed;
        static string adapter, recordingLibrary, otherVersionLibrary, lackingLibrary;

        /* cases ADAPTER_FOLDER RUN_PLUGINS_FOLDER OTHER_VERSION_LIBRARY */
        public static int Run(string adapterFolder, string runPlugins, string otherVersion)
        {
            adapter = adapterFolder;
            recordingLibrary = Path.Combine(runPlugins, "recording.dll");
            lackingLibrary = Path.Combine(runPlugins, "lacking.dll");
            otherVersionLibrary = otherVersion;
            TranslatesEveryCallAsBveMeansIt();
            HornLampFollowsTheHornTheAuthorConfigured();
            JumpKeepsTheDriversReverser();
            ALibraryThatCannotServeIsNamed();
            OtherPlatformsLibrariesAreCheckedAsFiles();
            ASecondInstanceIsRefusedWhileOneIsLoaded();
            ASoundTheTrainLacksIsPassedOver();
            Console.WriteLine(failed == 0 ? "all cases passed" : failed + " cases failed");
            return failed == 0 ? 0 : 1;
        }

        static void Check(string what, bool held, string detail = "")
        {
            Console.WriteLine((held ? "ok      " : "FAILED  ") + what + (held || detail.Length == 0 ? "" : "\n        " + detail));
            if (!held)
                ++failed;
        }

        static void Same<T>(string what, T expected, T seen)
        {
            Check(what, EqualityComparer<T>.Default.Equals(expected, seen), "expected " + expected + ", seen " + seen);
        }

        static string WriteConfig(string text)
        {
            string file = Path.GetTempFileName();
            File.WriteAllText(file, text);
            return file;
        }

        /* A host whose native library is the given one, under the platform's name. */
        static OpenBveHost HostWith(string library)
        {
            return new OpenBveHost(adapter, null, folder => File.Copy(library, Path.Combine(folder, "ATS.lnx"), true));
        }

        static string[] Recorded()
        {
            string file = Environment.GetEnvironmentVariable("FOOTPLATE_RECORD");
            string[] lines = File.Exists(file) ? File.ReadAllLines(file) : new string[0];
            File.Delete(file);
            return lines;
        }

        static void TranslatesEveryCallAsBveMeansIt()
        {
            Recorded();
            var cases = new[] {
                /* what, the .NET calls, the native calls they make */
                Tuple.Create("Load and the vehicle\'s notches", (Action<IRuntime>)(r =>
                    r.SetVehicleSpecs(new VehicleSpecs(5, BrakeTypes.AutomaticAirBrake, 8, false, 4))),
                    new[] { "SetVehicleSpec 8 5" }),
                Tuple.Create("start modes: on service, on emergency, off emergency, and a number openBVE does not name",
                    (Action<IRuntime>)(r => {
                        r.Initialize(InitializationModes.OnService);
                        r.Initialize(InitializationModes.OnEmergency);
                        r.Initialize(InitializationModes.OffEmergency);
                        r.Initialize((InitializationModes)2);
                    }),
                    /* every Initialize after the first also sends the driver's handles again */
                    new[] { "Initialize 0", "Initialize 1", "SetPower 0", "SetBrake 0", "SetReverser 0",
                            "Initialize 1", "SetPower 0", "SetBrake 0", "SetReverser 0",
                            "Initialize 2", "SetPower 0", "SetBrake 0", "SetReverser 0" }),
                Tuple.Create("horns: primary, secondary, music are BVE's 0, 1, 2",
                    (Action<IRuntime>)(r => {
                        r.HornBlow(HornTypes.Primary);
                        r.HornBlow(HornTypes.Secondary);
                        r.HornBlow(HornTypes.Music);
                    }),
                    new[] { "HornBlow 0", "HornBlow 1", "HornBlow 2" }),
                Tuple.Create("keys keep their numbers, down and up",
                    (Action<IRuntime>)(r => {
                        r.KeyDown(VirtualKeys.S);
                        r.KeyUp(VirtualKeys.S);
                        r.KeyDown(VirtualKeys.L);
                        r.KeyDown(VirtualKeys.M);
                    }),
                    new[] { "KeyDown 0", "KeyUp 0", "KeyDown 15", "KeyDown 16" }),
                Tuple.Create("doors: open only from all closed, closed only when all are",
                    (Action<IRuntime>)(r => {
                        r.DoorChange(DoorStates.None, DoorStates.Left);
                        r.DoorChange(DoorStates.Left, DoorStates.Both);
                        r.DoorChange(DoorStates.Both, DoorStates.Right);
                        r.DoorChange(DoorStates.Right, DoorStates.None);
                        r.DoorChange(DoorStates.None, DoorStates.None);
                    }),
                    new[] { "DoorOpen", "DoorClose" }),
                Tuple.Create("the current section's aspect, only when it changes",
                    (Action<IRuntime>)(r => {
                        r.SetSignal(new[] { new SignalData(3, 100), new SignalData(4, 900) });
                        r.SetSignal(new[] { new SignalData(3, 80) });
                        r.SetSignal(new SignalData[0]);
                        r.SetSignal(new[] { new SignalData(0, 50) });
                    }),
                    new[] { "SetSignal 3", "SetSignal 0" }),
                Tuple.Create("a beacon: type, its signal's aspect, the data",
                    (Action<IRuntime>)(r => r.SetBeacon(new BeaconData(44000, 7, new SignalData(2, 123.5)))),
                    new[] { "SetBeaconData 44000 2 7" }),
            };
            using (OpenBveHost host = HostWith(recordingLibrary)) {
                Check("the adapter loads the recording plug-in", host.Loaded, host.Properties.FailureReason);
                Same("Load reaches the native plug-in", "Load", string.Join(",", Recorded()));
                foreach (var c in cases) {
                    c.Item2(host.Runtime);
                    Same(c.Item1, string.Join(", ", c.Item3), string.Join(", ", Recorded()));
                }
                /* The recording plug-in returns the handles last set; the time of day is in whole ms, rounded down from openBVE's seconds. */
                host.Runtime.SetReverser(1);
                host.Runtime.SetPower(2);
                host.Runtime.SetBrake(3);
                Handles output = host.Elapse(12.5, 36.0, 1001, 1, 2, 3);
                Same("Elapse: clock, place and speed", "SetReverser 1, SetPower 2, SetBrake 3, Elapse 1001 12.500 36.000",
                     string.Join(", ", Recorded()));
                Same("Elapse: the returned handles set into openBVE's", "1 2 3",
                     output.Reverser + " " + output.PowerNotch + " " + output.BrakeNotch);
                Same("Elapse: the debug message", "Footplate: brake 3 (driver 3), power 2 (driver 2), reverser 1 (driver 1)",
                     host.LastDebugMessage);
                host.Runtime.Initialize(InitializationModes.OnService);
                Same("a jump sends the handles the driver held at the last frame", "Initialize 0, SetPower 2, SetBrake 3, SetReverser 1",
                     string.Join(", ", Recorded()));
            }
            Same("Unload disposes the native plug-in", "Dispose", string.Join(",", Recorded()));
        }

        static void HornLampFollowsTheHornTheAuthorConfigured()
        {
            /* Lamp 5 lights for 500 ms at the primary horn, 800 ms at the secondary. */
            string config = WriteConfig("Klaxon.bmp,0ms,1ms=5,500,800\n");
            var cases = new[] {
                Tuple.Create(HornTypes.Primary, 400, 1, "the primary horn's lamp is lit within its 500 ms"),
                Tuple.Create(HornTypes.Primary, 600, 0, "and out after them"),
                Tuple.Create(HornTypes.Secondary, 600, 1, "the secondary horn's lamp is lit within its 800 ms"),
                Tuple.Create(HornTypes.Secondary, 900, 0, "and out after them"),
                Tuple.Create(HornTypes.Music, 100, 0, "the music horn lights no lamp"),
            };
            foreach (var c in cases) {
                using (var host = new OpenBveHost(adapter, config)) {
                    host.Runtime.SetVehicleSpecs(new VehicleSpecs(5, BrakeTypes.AutomaticAirBrake, 8, false, 4));
                    host.Runtime.Initialize(InitializationModes.OnService);
                    host.Elapse(0, 0, 1000, 0, 0, 8);
                    host.Runtime.HornBlow(c.Item1);
                    host.Elapse(0, 0, 1000 + c.Item2, 0, 0, 8);
                    Same("horn " + c.Item1 + ": " + c.Item4, c.Item3, host.Panel(5));
                }
            }
            File.Delete(config);
        }

        static void JumpKeepsTheDriversReverser()
        {
            using (var host = new OpenBveHost(adapter, null)) {
                IRuntime r = host.Runtime;
                r.SetVehicleSpecs(new VehicleSpecs(5, BrakeTypes.AutomaticAirBrake, 8, false, 4));
                r.Initialize(InitializationModes.OnService);
                r.SetPower(0);
                r.SetBrake(8);
                r.SetReverser(1);
                Same("forward before the jump", 1, host.Elapse(0, 0, 1000, 1, 0, 8).Reverser);
                /* The jump: Initialize again; the brake and power are where they were, so openBVE sends neither. */
                r.Initialize(InitializationModes.OnService);
                Handles after = host.Elapse(500, 0, 2000, 1, 0, 8);
                Same("still forward after the jump, as the driver holds it", 1, after.Reverser);
                Same("the full service brake after the jump", 8, after.BrakeNotch);
            }
        }

        static void ALibraryThatCannotServeIsNamed()
        {
            var cases = new[] {
                Tuple.Create("no native library", (Action<string>)(f => File.Delete(Path.Combine(f, "ATS.lnx"))),
                             new[] { "ATS.lnx", "Linux, x86_64", "not there" }),
                Tuple.Create("a file that is no library", (Action<string>)(f => File.WriteAllText(Path.Combine(f, "ATS.lnx"), "ATS.dll\n")),
                             new[] { "ATS.lnx", "is not a library at all", "not loaded" }),
                Tuple.Create("a Windows library under the Linux name", (Action<string>)(f => File.WriteAllBytes(Path.Combine(f, "ATS.lnx"), WindowsHeader())),
                             new[] { "ATS.lnx", "is a 32-bit Windows library, not the 64-bit Linux library this openBVE loads" }),
                Tuple.Create("a library without SetBeaconData", (Action<string>)(f => File.Copy(lackingLibrary, Path.Combine(f, "ATS.lnx"), true)),
                             new[] { "is not Footplate's native library", "lacks the entry point SetBeaconData" }),
                Tuple.Create("a library of another interface", (Action<string>)(f => File.Copy(otherVersionLibrary, Path.Combine(f, "ATS.lnx"), true)),
                             new[] { "interface 0x10000, not 0x20000" }),
            };
            /* A copy that did not finish, from within the first segment to the last kilobyte:
               the loader would map the missing part and fault in it, or run what it found. */
            long whole = new FileInfo(Path.Combine(adapter, "ATS.lnx")).Length;
            var cut = new[] { 8L << 10, 32L << 10, 40L << 10, whole - 1024 }.Select(length =>
                Tuple.Create("the native library cut to " + length + " bytes",
                             (Action<string>)(f => { using (var file = File.OpenWrite(Path.Combine(f, "ATS.lnx"))) file.SetLength(length); }),
                             new[] { "ATS.lnx", "is cut short", "the file holds " + length, "not loaded" }));
            foreach (var c in cases.Concat(cut)) {
                using (var host = new OpenBveHost(adapter, null, c.Item2)) {
                    string reason = host.Properties.FailureReason ?? "";
                    Check(c.Item1 + ": Load fails and says why", !host.Loaded && c.Item3.All(reason.Contains),
                          "loaded " + host.Loaded + ", reason \"" + reason + "\"");
                }
            }
        }

        /* The first bytes of a 32-bit Windows DLL: the DOS header, its pointer to the PE signature, the machine. */
        static byte[] WindowsHeader()
        {
            var bytes = new byte[512];
            bytes[0] = (byte)'M';
            bytes[1] = (byte)'Z';
            bytes[0x3C] = 0x80;
            bytes[0x80] = (byte)'P';
            bytes[0x81] = (byte)'E';
            bytes[0x84] = 0x4C;
            bytes[0x85] = 0x01;
            return bytes;
        }

        /* A 32-bit Windows DLL of 512 bytes with one section of rawSize bytes at rawAt. */
        static byte[] WindowsImage(uint rawAt, uint rawSize)
        {
            byte[] bytes = WindowsHeader();
            bytes[0x86] = 1;
            BitConverter.GetBytes(rawSize).CopyTo(bytes, 0x98 + 16);
            BitConverter.GetBytes(rawAt).CopyTo(bytes, 0x98 + 20);
            return bytes;
        }

        /* A 64-bit Mach-O image of 512 bytes for the processor cpu, with one segment of size bytes at offset. */
        static byte[] MacImage(uint cpu, ulong offset, ulong size)
        {
            var bytes = new byte[512];
            BitConverter.GetBytes(0xFEEDFACFu).CopyTo(bytes, 0);
            BitConverter.GetBytes(cpu).CopyTo(bytes, 4);
            BitConverter.GetBytes(1u).CopyTo(bytes, 16);
            BitConverter.GetBytes(72u).CopyTo(bytes, 20);
            BitConverter.GetBytes(0x19u).CopyTo(bytes, 32);
            BitConverter.GetBytes(72u).CopyTo(bytes, 36);
            BitConverter.GetBytes(offset).CopyTo(bytes, 32 + 40);
            BitConverter.GetBytes(size).CopyTo(bytes, 32 + 48);
            return bytes;
        }

        /* A universal file whose one slice, for x86-64, lies at offset, size bytes long. */
        static byte[] UniversalImage(uint offset, uint size)
        {
            var bytes = new byte[512];
            foreach (var field in new[] { Tuple.Create(0, 0xCAFEBABEu), Tuple.Create(4, 1u), Tuple.Create(8, 0x01000007u),
                                          Tuple.Create(16, offset), Tuple.Create(20, size) })
                for (int i = 0; i < 4; ++i)
                    bytes[field.Item1 + i] = (byte)(field.Item2 >> (24 - 8 * i));
            return bytes;
        }

        /* The check of the other platforms' libraries, asked directly: no loader here can open them. */
        static void OtherPlatformsLibrariesAreCheckedAsFiles()
        {
            const uint Intel = 0x01000007, AppleSilicon = 0x0100000C;
            var cases = new[] {
                /* what, the file, format, bits, processor, words of the problem ("" none) */
                Tuple.Create("a whole Windows DLL", WindowsImage(0x100, 0x100), "Pe", 32, 0u, ""),
                Tuple.Create("a Windows DLL whose section runs past its end", WindowsImage(0x100, 0x1000), "Pe", 32, 0u,
                             "is cut short: its headers place 4352 bytes, the file holds 512"),
                Tuple.Create("a 32-bit DLL where 64 bits are loaded", WindowsImage(0x100, 0x100), "Pe", 64, 0u,
                             "is a 32-bit Windows library, not the 64-bit Windows library"),
                Tuple.Create("a whole macOS library", MacImage(Intel, 0, 512), "MachO", 64, Intel, ""),
                Tuple.Create("a macOS library whose segment runs past its end", MacImage(Intel, 0, 4096), "MachO", 64, Intel,
                             "is cut short: its headers place 4096 bytes"),
                Tuple.Create("a segment whose offset is past any file", MacImage(Intel, ulong.MaxValue, 16), "MachO", 64, Intel,
                             "is cut short: its headers place parts past any file's end"),
                Tuple.Create("an Intel library on Apple silicon", MacImage(Intel, 0, 512), "MachO", 64, AppleSilicon,
                             "is a 64-bit macOS library for Intel"),
                Tuple.Create("a universal file whose slice lies past its end", UniversalImage(4096, 512), "MachO", 64, Intel,
                             "is cut short: its headers place 4608 bytes"),
                Tuple.Create("a macOS library where a Windows one is loaded", MacImage(Intel, 0, 512), "Pe", 64, 0u,
                             "not the 64-bit Windows library"),
            };
            using (var host = new OpenBveHost(adapter, null)) {
                Type check = host.Runtime.GetType().Assembly.GetType("Footplate.OpenBve.LibraryFile");
                Type format = host.Runtime.GetType().Assembly.GetType("Footplate.OpenBve.LibraryFormat");
                string file = Path.Combine(host.Folder, "library");
                foreach (var c in cases) {
                    File.WriteAllBytes(file, c.Item2);
                    var problem = (string)check.GetMethod("Problem").Invoke(null,
                        new object[] { file, Enum.Parse(format, c.Item3), c.Item4, c.Item5 });
                    Check(c.Item1 + (c.Item6.Length == 0 ? ": passes" : ": is refused"),
                          c.Item6.Length == 0 ? problem == null : problem != null && problem.Contains(c.Item6),
                          "problem \"" + problem + "\"");
                }
            }
        }

        static void ASecondInstanceIsRefusedWhileOneIsLoaded()
        {
            using (var first = new OpenBveHost(adapter, null)) {
                /* A second train in the same process: the same assembly, another instance. */
                var second = (IRuntime)Activator.CreateInstance(first.Runtime.GetType());
                var properties = new LoadProperties(first.Folder, first.Folder, null, null, null, null);
                bool loaded = second.Load(properties);
                string reason = properties.FailureReason ?? "";
                Check("a second instance is refused and told why", !loaded && reason.Contains("only one train at a time"),
                      "loaded " + loaded + ", reason \"" + reason + "\"");
                first.Runtime.Unload();
                var again = new LoadProperties(first.Folder, first.Folder, null, null, null, null);
                Check("once the first is unloaded, another loads", second.Load(again), again.FailureReason);
                second.Unload();
            }
        }

        static void ASoundTheTrainLacksIsPassedOver()
        {
            /* The recording plug-in plays sound 0 once at the frame after each beacon. */
            using (OpenBveHost host = HostWith(recordingLibrary)) {
                host.HasSound = index => index != 0;
                for (int i = 0; i < 2; ++i) {
                    host.Runtime.SetBeacon(new BeaconData(1, 0, new SignalData(0, 0)));
                    host.Elapse(0, 0, 1000 + 20 * i, 0, 0, 0);
                    host.Elapse(0, 0, 1010 + 20 * i, 0, 0, 0);
                }
                Same("each play of the missing sound is asked for once, and nothing is played",
                     "0,0", string.Join(",", host.Refused) + (host.Played.Count == 0 ? "" : " and played " + host.Played.Count));
            }
            Recorded();
        }
    }
}
