#pragma once
// A seam for tests that cut a run short at any step: every operation of the
// platform layer that changes a file (creating or opening it for writing,
// writing a block, renaming, deleting, starting a copy, flushing to the disk)
// passes through fileStep() first. Only a library built with MELODROP_FAULT_POINTS, for the
// tests, has the hook; in every other build the call is empty.

enum class FileStep {
    Create,
    Write,
    Rename,
    Delete,
    Copy,
    Sync
};

#ifdef MELODROP_FAULT_POINTS
// Called before each step with the native path it concerns (null for the
// blocks of a copy). May end the process or change the world.
using FileStepHook = void (*)(FileStep step, const char *nativePath);
void setFileStepHook(FileStepHook hook);
void fileStep(FileStep step, const char *nativePath);
// Asked on the flush's own thread before a flush of a whole file system: an
// errno makes the flush fail with it, as a write-back error would; 0 lets it run.
using FlushFaultHook = int (*)();
void setFlushFaultHook(FlushFaultHook hook);
int flushFault();
#else
inline void fileStep(FileStep, const char *)
{ }
inline int flushFault()
{
    return 0;
}
#endif
