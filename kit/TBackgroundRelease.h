// Large buffers let go of by a thread of the kit's own: giving hundreds of megabytes back to the system
// takes the caller a time the user feels, and nothing waits for the memory.
#pragma once

#include <QByteArray>

class TBackgroundRelease
{
public:
    // Buffers from this size on are worth a thread.
    static constexpr qsizetype kLargeBytes = qsizetype(8) << 20;

    // Takes the caller's reference to the buffer, which is left null; a large one is dropped on the kit's
    // thread, one after another (or here when no thread can be started), a small one here.
    static void release(QByteArray& buffer);
    // The same for a block of std::malloc or std::calloc of the given size, which is freed; null is nothing.
    static void releaseBlock(void* block, qsizetype bytes);
    // Returns once every buffer handed over so far is dropped.
    static void waitForAll();
};
