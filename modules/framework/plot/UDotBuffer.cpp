/*
 * Resets the dot pool, threading the first mCapacity nodes onto the free list and keeping the
 * array's last node aside as the spare.
 */
#include "plot/UDotBuffer.h"

TDotBuffer::TDotBuffer()
{
    Clear();
}

void TDotBuffer::SetCapacity(int32_t capacity)
{
    mCapacity = capacity > MaxCapacity ? MaxCapacity : capacity < 1 ? 1 : capacity;
    Clear();
}

void TDotBuffer::Clear()
{
    mCount = 0;
    mHead = nullptr;
    mTail = nullptr;
    for (TDotNode& node : mNodes)
        node = TDotNode{};
    mFreeList = nullptr;
    // Walking down leaves node 0 on top, so dots fill the array in order.
    for (int32_t i = mCapacity - 1; i >= 0; --i)
    {
        mNodes[i].Next = mFreeList;
        mFreeList = &mNodes[i];
    }
    mSpare = &mNodes[MaxCapacity];
}
