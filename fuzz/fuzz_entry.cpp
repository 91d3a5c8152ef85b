/*
** Fuzz target: the entry points. The input is an entry-point script (a train,
** one configuration of the set, and a long sequence of calls with arbitrary
** arguments); the harness checks the invariants after every call.
*/
#include "entry_script.h"
#include "harness.h"
#include "platform_memory.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace footplate;
    EntryScript script = DecodeEntryScript(data, size);
    const std::string& config = EntryConfigs()[script.config].text;
    SetMemoryConfig(reinterpret_cast<const uint8_t*>(config.data()), config.size());
    InProcessHost host;
    for (const ScriptCall& call : script.calls)
        host.Run(call);
    return 0;
}
