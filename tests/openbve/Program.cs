/*
** The openBVE test host:
**   openbve_host.exe replay ADAPTER_FOLDER CALLS TRACE.csv
**   openbve_host.exe cases ADAPTER_FOLDER EXAMPLES_FOLDER LACKING_LIBRARY
** Run with MONO_PATH naming the folder of OpenBveApi.dll.
*/
using System;

namespace Footplate.OpenBve.Tests
{
    public static class Program
    {
        public static int Main(string[] args)
        {
            if (args.Length == 4 && args[0] == "replay")
                return Replay.Run(args[1], args[2], args[3]);
            if (args.Length == 4 && args[0] == "cases")
                return Cases.Run(args[1], args[2], args[3]);
            Console.Error.WriteLine("usage: openbve_host.exe replay ADAPTER_FOLDER CALLS TRACE.csv\n" +
                                    "       openbve_host.exe cases ADAPTER_FOLDER EXAMPLES_FOLDER LACKING_LIBRARY");
            return 2;
        }
    }
}
