#include "winapi/faults.h"

#ifdef MELODROP_FAULT_POINTS

#include <atomic>
#include <mutex>

namespace {
FileStepHook g_hook = nullptr;
std::atomic<FlushFaultHook> g_flushHook{nullptr};
// Copies take their names on a thread of their own: a hook sees one step at a time.
std::recursive_mutex g_steps;
} // namespace

void setFileStepHook(FileStepHook hook)
{
    std::lock_guard<std::recursive_mutex> lock(g_steps);
    g_hook = hook;
}

void fileStep(FileStep step, const char *nativePath)
{
    std::lock_guard<std::recursive_mutex> lock(g_steps);
    if (g_hook)
        g_hook(step, nativePath);
}

void setFlushFaultHook(FlushFaultHook hook)
{
    g_flushHook = hook;
}

int flushFault()
{
    const FlushFaultHook hook = g_flushHook;
    return hook ? hook() : 0;
}

#endif
