#include "winapi/faults.h"

#ifdef MELODROP_FAULT_POINTS

namespace {
FileStepHook g_hook = nullptr;
}

void setFileStepHook(FileStepHook hook)
{
    g_hook = hook;
}

void fileStep(FileStep step, const char *nativePath)
{
    if (g_hook)
        g_hook(step, nativePath);
}

#endif
