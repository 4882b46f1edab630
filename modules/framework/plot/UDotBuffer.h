// The newest dots of a dot plot: a fixed pool of nodes inside the object, so that adding a dot never
// allocates; at the limit each new dot replaces the oldest.
#pragma once

#include <cstdint>

class TDotBuffer
{
public:
    struct TDotNode
    {
        TDotNode* Next = nullptr;
        int32_t X = 0;
        int32_t Y = 0;
        int32_t Color = 0;
    };

    static constexpr int32_t MaxCapacity = 5000;

    TDotBuffer();
    TDotBuffer(const TDotBuffer&) = delete;
    TDotBuffer& operator=(const TDotBuffer&) = delete;

    int32_t Capacity() const { return mCapacity; }
    // Limited to 1 .. 5000; empties the list.
    void SetCapacity(int32_t capacity);
    void Clear();
    // The node dropped from the head to make room (readable until the next drop), or none. Inline: the
    // assay windows add every event of a refresh.
    TDotNode* AddDot(int32_t x, int32_t y, int32_t color)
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

    int32_t Count() const { return mCount; }
    TDotNode* Head() const { return mHead; }
    TDotNode* Tail() const { return mTail; }

private:
    int32_t mCapacity = MaxCapacity;
    int32_t mCount = 0;
    TDotNode* mHead = nullptr;
    TDotNode* mTail = nullptr;
    TDotNode* mFreeList = nullptr;
    TDotNode* mSpare = nullptr;
    TDotNode mNodes[MaxCapacity + 1];
};
