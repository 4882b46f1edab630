// One raw-data buffer of the acquisition pool: interleaved 16-bit detector samples.
#pragma once

#include "platform/ZarvoExport.h"

#include <memory>

class CAcqBuffMgr;

class ZARVO_EXPORT CAcqBuffer
{
public:
    CAcqBuffer(long capacity, int serialNumber);
    virtual ~CAcqBuffer();
    CAcqBuffer(const CAcqBuffer&) = delete;
    CAcqBuffer& operator=(const CAcqBuffer&) = delete;

    short* GetData() { return m_samples.get(); }
    const short* GetData() const { return m_samples.get(); }
    long GetCount() const { return m_count; }
    // Clamped to the capacity: a producer can never make a consumer read past the array.
    void SetCount(long samples);
    long GetCapacity() const { return m_capacity; }

private:
    friend class CAcqBuffMgr;
    enum class State { Free, Held, Filled };

    CAcqBuffer* m_pNext = nullptr;     // free list, or towards older buffers in the filled list
    CAcqBuffer* m_pPrevious = nullptr; // towards newer buffers in the filled list
    CAcqBuffer* m_pNextOfAll = nullptr;
    bool m_bInUse = false;
    bool m_bRead[2] = {false, false};
    State m_state = State::Free;
    bool m_bStale = false; // held by a producer across a reset: its samples are dropped when queued
    long m_capacity;
    std::unique_ptr<short[]> m_samples;
    long m_count = 0;
};
