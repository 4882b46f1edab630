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
    for (int32_t i = mCapacity - 1; i >= 0; --i)
    {
        mNodes[i].Next = mFreeList;
        mFreeList = &mNodes[i];
    }
    mSpare = &mNodes[MaxCapacity];
}

TDotBuffer::TDotNode* TDotBuffer::AddDot(int32_t x, int32_t y, int32_t color)
{
    TDotNode* dropped = nullptr;
    TDotNode* node = mFreeList;
    if (node)
        mFreeList = node->Next;
    else
    {
        node = mSpare;
        dropped = mHead;
        mHead = dropped->Next;
        if (!mHead)
            mTail = nullptr;
        --mCount;
        mSpare = dropped;
    }
    node->X = x;
    node->Y = y;
    node->Color = color;
    node->Next = nullptr;
    if (mTail)
        mTail->Next = node;
    else
        mHead = node;
    mTail = node;
    ++mCount;
    return dropped;
}
