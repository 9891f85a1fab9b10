#include "winapi/faults.h"

#ifdef MELODROP_FAULT_POINTS

#include <mutex>

namespace {
FileStepHook g_hook = nullptr;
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

#endif
