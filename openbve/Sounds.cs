/*
** The native plug-in's sound array turned into openBVE's sound handles.
**
** The native plug-in writes a command into each element of a 256-element
** array, as BVE reads it: -10000 stop; -9999 to 0 play looped at the volume
** (v + 10000) / 10000, or set the volume of the loop that plays; 1 play once;
** 2 leave as it is. After every frame each element whose value changed since
** the last frame becomes the matching call on openBVE's SoundHandle, and a
** play-once becomes 2, as BVE turns it, so that the next 1 is a new play.
**
** Invariant: last[i] is the value element i held when it was last acted on;
** handle[i] is the sound playing for it (null when none plays or the train
** has no such sound) and looped[i] says whether that play is the loop.
*/
using System;
using System.Runtime.InteropServices;
using OpenBveApi.Runtime;

namespace Footplate.OpenBve
{
    internal sealed class Sounds : IDisposable
    {
        public const int Count = 256;
        const int Stop = -10000;
        const int Loudest = 0;        /* a loop at full volume */
        const int PlayOnce = 1;
        const int Continue = 2;

        readonly PlaySoundDelegate playSound;
        readonly int[] commands = new int[Count];
        readonly int[] last = new int[Count];
        readonly SoundHandle[] handle = new SoundHandle[Count];
        readonly bool[] looped = new bool[Count];
        GCHandle pin, lastPin;
        readonly IntPtr lastArray;

        /* The array the native plug-in writes, pinned for as long as it may write it. */
        public readonly IntPtr Array;

        public Sounds(PlaySoundDelegate playSound)
        {
            this.playSound = playSound;
            /* Nothing plays before the first frame, and an element the plug-in never writes stays silent. */
            for (int i = 0; i < Count; ++i)
                commands[i] = last[i] = Stop;
            pin = GCHandle.Alloc(commands, GCHandleType.Pinned);
            Array = pin.AddrOfPinnedObject();
            lastPin = GCHandle.Alloc(last, GCHandleType.Pinned);
            lastArray = lastPin.AddrOfPinnedObject();
        }

        /* Acts on every element that changed since the last frame. */
        public unsafe void Update()
        {
            /* Eight elements at a time: in most frames nothing changed. */
            long* now = (long*)Array, was = (long*)lastArray;
            for (int block = 0; block < Count / 8; ++block, now += 4, was += 4) {
                if (((now[0] ^ was[0]) | (now[1] ^ was[1]) | (now[2] ^ was[2]) | (now[3] ^ was[3])) == 0)
                    continue;
                for (int i = 8 * block; i < 8 * block + 8; ++i)
                    if (commands[i] != last[i])
                        Act(i, commands[i]);
            }
        }

        void Act(int i, int command)
        {
            last[i] = command;
            if (command == Stop) {
                StopPlaying(i);
            } else if (command > Stop && command <= Loudest) {
                double volume = (command - Stop) / 10000.0;
                if (handle[i] != null && looped[i] && handle[i].Playing) {
                    handle[i].Volume = volume;
                } else {
                    StopPlaying(i);
                    Play(i, volume, true);
                }
            } else if (command == PlayOnce) {
                /* One element is one sound: a play once ends the loop that played. */
                if (looped[i])
                    StopPlaying(i);
                Play(i, 1.0, false);
                commands[i] = Continue;
                last[i] = Continue;
            }
            /* 2 leaves the sound as it is; no other value is a command. */
        }

        void Play(int i, double volume, bool loop)
        {
            /* null: the train's sound configuration has no plug-in sound i. */
            handle[i] = playSound == null ? null : playSound(i, volume, 1.0, loop);
            looped[i] = loop && handle[i] != null;
        }

        void StopPlaying(int i)
        {
            if (handle[i] != null)
                handle[i].Stop();
            handle[i] = null;
            looped[i] = false;
        }

        public void Dispose()
        {
            if (pin.IsAllocated)
                pin.Free();
            if (lastPin.IsAllocated)
                lastPin.Free();
        }
    }
}
