/*
** The fuzz targets' host: calls the plug-in's entry points in-process (the
** plug-in's objects are linked in, built with the probe), with two pairs of
** panel and sound arrays fenced by guard words, and after every call checks
** what must hold whatever the input, aborting at the first break:
**   - the output brake lies in 0 to N+1, the power in 0 to P, the reverser
**     in -1 to 1 (N and P of the counters in force);
**   - every sound command written is -10000, 0 or 1, and no guard word
**     around the 256 elements changes;
**   - no request count is below 0, and each brake count is exactly the
**     number of parties holding a request there (the driver, the neutral
**     brake, the doors, the AWS, the TPWS, the vigilance device and the
**     overspeed control), so a withdrawn request leaves no trace; so is each
**     power count (the driver, the doors, the gaps, the engine kill, the
**     tank, the temperature trip, the gearbox and the steam model), and each
**     reverser count but neutral's, which moves at speed may add to;
**   - the power is 0 while the brake interlock is in force;
**   - the output brake is the highest position requested, and N+1 while
**     the AWS, the TPWS or the vigilance device holds its emergency request,
**     at least N while the overspeed control holds its request;
**   - the driver's power and reverser are each requested, the output power
**     is at most the driver's, and a neutral request holds the reverser in
**     neutral.
*/
#ifndef FOOTPLATE_FUZZ_HARNESS_H
#define FOOTPLATE_FUZZ_HARNESS_H

#include "entry_script.h"

#include <cstdint>

namespace footplate {

class InProcessHost {
public:
    /* Calls Load. */
    InProcessHost();
    /* Calls Dispose. */
    ~InProcessHost();
    InProcessHost(const InProcessHost&) = delete;
    InProcessHost& operator=(const InProcessHost&) = delete;

    /* Makes the call, then checks every invariant. */
    void Run(const ScriptCall& call);

private:
    /* Words on each side of an array that the plug-in must never touch. */
    static constexpr int GUARD = 16;
    static constexpr int32_t GUARD_WORD = 0x5eed5eed;
    struct Arrays {
        int32_t panel[GUARD + ATS_ARRAY_SIZE + GUARD];
        int32_t sound[GUARD + ATS_ARRAY_SIZE + GUARD];
        int32_t* Panel() { return panel + GUARD; }
        int32_t* Sound() { return sound + GUARD; }
    };
    void Fill(Arrays& a);
    void Check(const char* after, long index);
    void CheckArrays(const char* after, long index, Arrays& a, const int32_t* soundBefore);

    Arrays host_{};
    Arrays other_{};
    long calls_ = 0;
};

} // namespace footplate

#endif
