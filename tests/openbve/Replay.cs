/*
** The replay: a call list written by footplate run (--calls), made again
** through the adapter, each legacy call as the .NET call that means the same,
** and the trace of the run written as footplate run writes it (--trace): one
** row per Elapse with the time since the first frame, the place, the speed,
** the handles the plug-in returned and the driver's, each fitted panel
** element and each fitted sound, the sounds read back from the handles the
** adapter was given.
**
** The translation: Initialize 0 and 1 (BVE's service and emergency brake) are
** openBVE's on service and on emergency; BVE's 2, the brake released, has no
** name in openBVE and goes as the bare number. HornBlow h is openBVE's horn
** h + 1. DoorOpen is the doors going from all closed to both open, DoorClose
** the way back. SetBeaconData's signal and distance are the beacon's signal.
*/
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Numerics;
using System.Text;
using OpenBveApi.Runtime;

namespace Footplate.OpenBve.Tests
{
    public static class Replay
    {
        sealed class Channel
        {
            public bool Sound;
            public int Index;
            public string Name;
        }

        /* replay ADAPTER_FOLDER CALLS TRACE: 0 when replayed, 2 when the calls cannot be. */
        public static int Run(string adapterFolder, string callsFile, string traceFile)
        {
            string[] lines = File.ReadAllLines(callsFile);
            var channels = new List<Channel>();
            string config = null;
            int first = 0;
            for (; first < lines.Length; ++first) {
                string line = lines[first];
                if (line.StartsWith("channel ")) {
                    string[] f = line.Split(new[] { ' ' }, 4);
                    channels.Add(new Channel { Sound = f[1] == "sound", Index = int.Parse(f[2]), Name = f[3] });
                } else if (line.StartsWith("config ")) {
                    config = line.Substring(7);
                } else {
                    break;
                }
            }
            if (first == lines.Length || lines[first] != "Load")
                return Fail(callsFile, first + 1, "the calls must begin with Load");

            using (var trace = new StreamWriter(traceFile, false, new UTF8Encoding(false)))
            using (var host = new OpenBveHost(adapterFolder, config)) {
                if (!host.Loaded)
                    return Fail(callsFile, first + 1, "the adapter refused to load: " + host.Properties.FailureReason);
                trace.NewLine = "\n";
                IRuntime r = host.Runtime;
                int brake = 0, power = 0, reverser = 0;
                long firstClock = 0;
                bool elapsed = false;
                int clock = 0;
                double location = 0, speed = 0;
                Handles output = null;
                /* The trace's columns, by the names footplate's trace gives them: the header and every row. */
                var columns = new List<KeyValuePair<string, Func<string>>> {
                    Column("time_s", () => Fixed3((clock - firstClock) / 1000.0)),
                    Column("location_m", () => Fixed3(location)),
                    Column("speed_kmh", () => Fixed3(speed)),
                    Column("brake", () => Int(output.BrakeNotch)),
                    Column("power", () => Int(output.PowerNotch)),
                    Column("reverser", () => Int(output.Reverser)),
                    Column("driver_brake", () => Int(brake)),
                    Column("driver_power", () => Int(power)),
                    Column("driver_reverser", () => Int(reverser)),
                };
                foreach (Channel c in channels)
                    if (!c.Sound)
                        columns.Add(Column(Field(c.Name), () => Int(host.Panel(c.Index))));
                foreach (Channel c in channels)
                    if (c.Sound)
                        columns.Add(Column(Field(c.Name), () => Int(host.SoundCommand(c.Index))));
                trace.WriteLine(string.Join(",", columns.ConvertAll(k => k.Key)));

                for (int n = first + 1; n < lines.Length; ++n) {
                    string[] f = lines[n].Split(' ');
                    Func<int, int> I = k => int.Parse(f[k], CultureInfo.InvariantCulture);
                    Func<int, double> D = k => double.Parse(f[k], NumberStyles.Float, CultureInfo.InvariantCulture);
                    switch (f[0]) {
                    case "SetVehicleSpec":
                        r.SetVehicleSpecs(new VehicleSpecs(I(2), BrakeTypes.ElectromagneticStraightAirBrake, I(1), false, I(5)));
                        break;
                    case "Initialize":
                        int mode = I(1);
                        if (mode == -1)
                            return Fail(callsFile, n + 1, "BVE's start mode -1 is openBVE's on service, which the adapter makes 0");
                        r.Initialize(mode == 0 ? InitializationModes.OnService
                                     : mode == 1 ? InitializationModes.OnEmergency : (InitializationModes)mode);
                        break;
                    case "SetPower": r.SetPower(power = I(1)); break;
                    case "SetBrake": r.SetBrake(brake = I(1)); break;
                    case "SetReverser": r.SetReverser(reverser = I(1)); break;
                    case "KeyDown": r.KeyDown((VirtualKeys)I(1)); break;
                    case "KeyUp": r.KeyUp((VirtualKeys)I(1)); break;
                    case "HornBlow": r.HornBlow((HornTypes)(I(1) + 1)); break;
                    case "DoorOpen": r.DoorChange(DoorStates.None, DoorStates.Both); break;
                    case "DoorClose": r.DoorChange(DoorStates.Both, DoorStates.None); break;
                    case "SetSignal": r.SetSignal(new[] { new SignalData(I(1), 0.0) }); break;
                    case "SetBeaconData":
                        r.SetBeacon(new BeaconData(I(1), I(4), new SignalData(I(2), D(3))));
                        break;
                    case "Elapse":
                        clock = I(1);
                        if (!elapsed)
                            firstClock = clock;
                        elapsed = true;
                        location = D(2);
                        speed = D(3);
                        output = host.Elapse(location, speed, clock, reverser, power, brake);
                        trace.WriteLine(string.Join(",", columns.ConvertAll(k => k.Value())));
                        break;
                    case "Dispose":
                        break;   /* the host's Dispose unloads the adapter */
                    default:
                        return Fail(callsFile, n + 1, "no such call: " + f[0]);
                    }
                }
            }
            return 0;
        }

        static KeyValuePair<string, Func<string>> Column(string name, Func<string> cell)
        {
            return new KeyValuePair<string, Func<string>>(name, cell);
        }

        static string Int(int v)
        {
            return v.ToString(CultureInfo.InvariantCulture);
        }

        static int Fail(string file, int line, string what)
        {
            Console.Error.WriteLine(file + ":" + line + ": error: " + what);
            return 2;
        }

        /* A CSV field as footplate's trace writes it: quoted when it holds a comma, a quote or a line end. */
        static string Field(string name)
        {
            if (name.IndexOfAny(new[] { ',', '"', '\r', '\n' }) < 0)
                return name;
            return "\"" + name.Replace("\"", "\"\"") + "\"";
        }

        /* v with exactly three decimals, rounded from its exact binary value with
           ties to even, as std::to_chars writes it; no sign on a value that rounds to 0. */
        public static string Fixed3(double v)
        {
            if (double.IsNaN(v))
                v = 0;
            long bits = BitConverter.DoubleToInt64Bits(v);
            bool negative = bits < 0;
            int exponent = (int)((bits >> 52) & 0x7FF);
            long mantissa = bits & 0xFFFFFFFFFFFFFL;
            if (exponent == 0)
                exponent = 1;
            else
                mantissa |= 1L << 52;
            exponent -= 1075;   /* |v| = mantissa x 2^exponent */
            BigInteger thousandths = new BigInteger(mantissa) * 1000;
            if (exponent >= 0) {
                thousandths <<= exponent;
            } else {
                BigInteger divisor = BigInteger.One << -exponent;
                BigInteger remainder;
                thousandths = BigInteger.DivRem(thousandths, divisor, out remainder);
                int half = (remainder * 2).CompareTo(divisor);
                if (half > 0 || (half == 0 && !thousandths.IsEven))
                    thousandths += 1;
            }
            string digits = thousandths.ToString(CultureInfo.InvariantCulture).PadLeft(4, '0');
            string text = digits.Substring(0, digits.Length - 3) + "." + digits.Substring(digits.Length - 3);
            return negative && !thousandths.IsZero ? "-" + text : text;
        }
    }
}
