/*
** The native library checked as a file before the operating system's loader
** is given it. A loader maps a library by what its headers say; a file cut
** short (a copy or a download that did not finish) is mapped past its end,
** and the first call into the missing part takes the whole simulator down,
** where a refusal would have told the player what to do. So every header,
** table, segment and section the file's headers place must lie inside the
** file, and the file must be a library for this process's platform and word
** size, before it is loaded:
**   ELF (Linux)        the program and section header tables, every segment
**                      and every section with bytes in the file
**   PE (Windows)       the headers, the section table and every section's data
**   Mach-O (macOS)     the load commands and every segment; in a universal
**                      file, every slice, and the slice for this machine
** Nothing here runs code from the file or trusts a count it gives: a count
** past what any linker writes is itself a sign of damage.
*/
using System;
using System.IO;

namespace Footplate.OpenBve
{
    /* The kind of library this process can load. */
    internal enum LibraryFormat { Elf, Pe, MachO }

    internal static class LibraryFile
    {
        /* Header entries read at most: more than any linker writes, so a damaged count costs no time. */
        const long EntriesRead = 1 << 16;
        const uint ElfSectionNoBits = 8;       /* a section with no bytes in the file (.bss) */
        const int ElfMachine386 = 3, ElfMachineX8664 = 62;
        const int PePointerOffset = 0x3C;      /* the DOS header's pointer to "PE\0\0" */
        const long PePointerLimit = 1 << 20;   /* the signature lies near the start in every linker's output */
        const int PeMachineI386 = 0x14C, PeMachineAmd64 = 0x8664;
        const uint MachO64 = 0xFEEDFACF, MachO32 = 0xFEEDFACE, MachOFat = 0xCAFEBABE;
        const uint MachOSegment = 0x1, MachOSegment64 = 0x19;
        const uint CpuX8664 = 0x01000007, CpuArm64 = 0x0100000C, CpuI386 = 7;

        /* null when the file at path can be given to the loader as this
           process's native library (format, 32 or 64 bits, and for Mach-O
           the machine's own processor type); otherwise what is wrong with it,
           in words that follow the file's name. */
        public static string Problem(string path, LibraryFormat format, int bits, uint machOCpu)
        {
            FileStream file;
            try {
                file = new FileStream(path, FileMode.Open, FileAccess.Read, FileShare.Read);
            } catch (Exception e) {
                if (e is IOException || e is UnauthorizedAccessException || e is NotSupportedException)
                    return "cannot be read (" + e.Message + ")";
                throw;
            }
            using (file) {
                var reader = new Reader(file);
                byte[] head = reader.At(0, 64);
                if (head.Length >= 20 && head[0] == 0x7F && head[1] == (byte)'E' && head[2] == (byte)'L' && head[3] == (byte)'F')
                    return Elf(reader, head, format, bits);
                if (head.Length >= PePointerOffset + 4 && head[0] == (byte)'M' && head[1] == (byte)'Z')
                    return Pe(reader, head, format, bits);
                if (head.Length >= 8) {
                    long little = reader.Little(head, 0, 4);
                    if (little == MachO64 || little == MachO32 || Big(head, 0) == MachOFat)
                        return MachO(reader, head, format, bits, machOCpu);
                }
                return NotALibrary;
            }
        }

        /* The same for this process: its platform, word size and processor. */
        public static string ProblemHere(string path)
        {
            int bits = IntPtr.Size * 8;
            if (Loader.IsWindows)
                return Problem(path, LibraryFormat.Pe, bits, 0);
            string machine;
            if (Loader.SystemName(out machine) != "Darwin")
                return Problem(path, LibraryFormat.Elf, bits, 0);
            return Problem(path, LibraryFormat.MachO, bits, machine == "arm64" ? CpuArm64 : CpuX8664);
        }

        const string NotALibrary = "is not a library at all (neither a Windows DLL, a Linux shared object nor a macOS library)";

        static string Elf(Reader r, byte[] head, LibraryFormat format, int bits)
        {
            int fileBits = head[4] == 1 ? 32 : head[4] == 2 ? 64 : 0;
            long machine = r.Little(head, 18, 2);
            bool x86 = (machine == ElfMachine386 && fileBits == 32) || (machine == ElfMachineX8664 && fileBits == 64);
            if (format != LibraryFormat.Elf || fileBits != bits || !x86)
                return "is " + Describe("Linux", fileBits, x86) + WantedFor(format, bits);
            if (head.Length < 64)
                return CutShort(64, r.Size);
            long phoff = r.Little(head, 32, 8), shoff = r.Little(head, 40, 8);
            long phentsize = r.Little(head, 54, 2), phnum = r.Little(head, 56, 2);
            long shentsize = r.Little(head, 58, 2), shnum = r.Little(head, 60, 2);
            long extent = 64;
            string damage = Table(r, phoff, phentsize, phnum, 56, ref extent, e =>
                End(r.Little(e, 8, 8), r.Little(e, 32, 8)));
            damage = damage ?? Table(r, shoff, shentsize, shnum, 64, ref extent, e =>
                r.Little(e, 4, 4) == ElfSectionNoBits ? 0 : End(r.Little(e, 24, 8), r.Little(e, 32, 8)));
            return damage ?? (extent > r.Size ? CutShort(extent, r.Size) : null);
        }

        /* A table of count entries of entrySize bytes at offset, each entry's
           end in the file as part gives it: extent grows to cover them all;
           a table the file cannot hold is damage. */
        static string Table(Reader r, long offset, long entrySize, long count, int need, ref long extent,
                            Func<byte[], long> part)
        {
            if (count == 0)
                return null;
            if (entrySize < need || count > EntriesRead || offset < 0)
                return Damaged("a header table of " + count + " entries of " + entrySize + " bytes");
            long tableEnd = End(offset, entrySize * count);
            extent = Math.Max(extent, tableEnd);
            if (tableEnd > r.Size)
                return null;   /* cut short: told by the extent */
            for (long i = 0; i < count; ++i)
                extent = Math.Max(extent, part(r.At(offset + i * entrySize, need)));
            return null;
        }

        static string Pe(Reader r, byte[] head, LibraryFormat format, int bits)
        {
            long pe = r.Little(head, PePointerOffset, 4);
            byte[] sig = pe < PePointerLimit ? r.At(pe, 24) : new byte[0];
            if (sig.Length < 6 || sig[0] != (byte)'P' || sig[1] != (byte)'E' || sig[2] != 0 || sig[3] != 0)
                return pe < PePointerLimit && pe + 24 > r.Size ? CutShort(pe + 24, r.Size) : NotALibrary;
            long machine = r.Little(sig, 4, 2);
            int fileBits = machine == PeMachineI386 ? 32 : machine == PeMachineAmd64 ? 64 : 0;
            if (format != LibraryFormat.Pe || fileBits != bits)
                return "is " + Describe("Windows", fileBits, fileBits != 0) + WantedFor(format, bits);
            if (sig.Length < 24)
                return CutShort(pe + 24, r.Size);
            long sections = r.Little(sig, 6, 2), optional = r.Little(sig, 20, 2);
            long table = pe + 24 + optional;
            long extent = End(table, sections * 40);
            if (extent > r.Size)
                return CutShort(extent, r.Size);
            for (long i = 0; i < sections; ++i) {
                byte[] section = r.At(table + i * 40, 40);
                long rawSize = r.Little(section, 16, 4), rawAt = r.Little(section, 20, 4);
                if (rawSize > 0)
                    extent = Math.Max(extent, End(rawAt, rawSize));
            }
            return extent > r.Size ? CutShort(extent, r.Size) : null;
        }

        static string MachO(Reader r, byte[] head, LibraryFormat format, int bits, uint cpu)
        {
            if (Big(head, 0) != MachOFat)
                return MachOSlice(r, 0, r.Size, format, bits, cpu);
            long slices = Big(head, 4);
            if (slices == 0 || slices > EntriesRead)
                return Damaged("a universal header of " + slices + " slices");
            long extent = End(8, slices * 20);
            if (extent > r.Size)
                return CutShort(extent, r.Size);
            long mine = -1, mineSize = 0;
            for (long i = 0; i < slices; ++i) {
                byte[] arch = r.At(8 + i * 20, 20);
                long offset = Big(arch, 8), size = Big(arch, 12);
                extent = Math.Max(extent, End(offset, size));
                if (Big(arch, 0) == cpu) {
                    mine = offset;
                    mineSize = size;
                }
            }
            if (extent > r.Size)
                return CutShort(extent, r.Size);
            if (format != LibraryFormat.MachO || mine < 0)
                return "is a macOS library with no part for this processor" + WantedFor(format, bits);
            return MachOSlice(r, mine, mineSize, format, bits, cpu);
        }

        /* One Mach-O image of size bytes at start: its load commands and segments inside it. */
        static string MachOSlice(Reader r, long start, long size, LibraryFormat format, int bits, uint cpu)
        {
            byte[] head = r.At(start, 32);
            if (head.Length < 28)
                return CutShort(start + 32, r.Size);
            bool wide = r.Little(head, 0, 4) == MachO64;
            uint fileCpu = (uint)r.Little(head, 4, 4);
            if (format != LibraryFormat.MachO || (wide ? 64 : 32) != bits || fileCpu != cpu)
                return "is " + Describe("macOS", wide ? 64 : 32, fileCpu == CpuX8664 || fileCpu == CpuArm64 || fileCpu == CpuI386) +
                       (fileCpu == CpuArm64 ? " for Apple silicon" : fileCpu == CpuX8664 ? " for Intel" : "") + WantedFor(format, bits);
            long commands = r.Little(head, 16, 4), commandBytes = r.Little(head, 20, 4);
            long at = wide ? 32 : 28;
            long extent = End(at, commandBytes);
            if (commands > EntriesRead)
                return Damaged("a header of " + commands + " load commands");
            if (extent > size)
                return CutShort(start + extent, r.Size);
            for (long i = 0; i < commands; ++i) {
                byte[] command = r.At(start + at, 8);
                long kind = r.Little(command, 0, 4), length = r.Little(command, 4, 4);
                if (command.Length < 8 || length < 8 || End(at, length) > extent)
                    return Damaged("a load command that runs past the header");
                if (kind == MachOSegment64 || kind == MachOSegment) {
                    byte[] segment = r.At(start + at, wide ? 56 : 40);
                    long offset = wide ? r.Little(segment, 40, 8) : r.Little(segment, 32, 4);
                    long bytes = wide ? r.Little(segment, 48, 8) : r.Little(segment, 36, 4);
                    extent = Math.Max(extent, End(offset, bytes));
                }
                at += length;
            }
            return extent > size ? CutShort(start + extent, r.Size) : null;
        }

        /* The end of a part, saturating so that a damaged offset or length reads as past any file. */
        static long End(long offset, long length)
        {
            if (offset < 0 || length < 0 || offset > long.MaxValue - length)
                return long.MaxValue;
            return offset + length;
        }

        static string CutShort(long promised, long size)
        {
            return "is cut short: its headers place " + (promised == long.MaxValue ? "parts past any file's end" : promised + " bytes") +
                   ", the file holds " + size + " (a copy or a download that did not finish?)";
        }

        static string Damaged(string what)
        {
            return "is damaged: its headers give " + what;
        }

        static string Describe(string system, int bits, bool knownProcessor)
        {
            if (bits == 0 || !knownProcessor)
                return "a " + system + " library for another processor";
            return "a " + bits + "-bit " + system + " library";
        }

        static string WantedFor(LibraryFormat format, int bits)
        {
            string system = format == LibraryFormat.Pe ? "Windows" : format == LibraryFormat.Elf ? "Linux" : "macOS";
            return ", not the " + bits + "-bit " + system + " library this openBVE loads";
        }

        static uint Big(byte[] b, int at)
        {
            return b.Length < at + 4 ? 0 : (uint)(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
        }

        /* Reads at offsets of the file; a read past its end gives fewer bytes. */
        sealed class Reader
        {
            readonly FileStream file;
            public readonly long Size;

            public Reader(FileStream file)
            {
                this.file = file;
                Size = file.Length;
            }

            public byte[] At(long offset, int count)
            {
                if (offset < 0 || offset >= Size)
                    return new byte[0];
                file.Position = offset;
                var bytes = new byte[(int)Math.Min(count, Size - offset)];
                int got = 0;
                while (got < bytes.Length) {
                    int n = file.Read(bytes, got, bytes.Length - got);
                    if (n <= 0)
                        break;
                    got += n;
                }
                if (got < bytes.Length)
                    Array.Resize(ref bytes, got);
                return bytes;
            }

            /* A little-endian number of bytes at an index of b; the bytes b lacks read as 0. */
            public long Little(byte[] b, int at, int bytes)
            {
                ulong v = 0;
                for (int i = bytes - 1; i >= 0; --i)
                    v = (v << 8) | (at + i < b.Length ? b[at + i] : (byte)0);
                return v > long.MaxValue ? long.MaxValue : (long)v;
            }
        }
    }
}
