// The library-wide pool of raw-data buffers between the producers (run drivers) and the two consumers
// (0 event detection, 1 raw-data collection).
#pragma once

#include "acq/CAcqBuffer.h"
#include "platform/ZarvoExport.h"

#include <mutex>

class ZARVO_EXPORT CAcqBuffMgr
{
public:
    explicit CAcqBuffMgr(long bufferSize);
    virtual ~CAcqBuffMgr();
    CAcqBuffMgr(const CAcqBuffMgr&) = delete;
    CAcqBuffMgr& operator=(const CAcqBuffMgr&) = delete;

    void AddBuffers(int count);
    CAcqBuffer* GetFreeBuffer();
    void QueueFilledBuffer(CAcqBuffer* buffer);
    CAcqBuffer* GetNextFilledBuffer(int consumer);
    void ReleaseBuffer(CAcqBuffer* buffer, int consumer);
    void ResetAllBuffers();
    // The producer has stopped: the newest filled buffer may now be handed out too.
    void ProducerStopped();

    void SetConsumerActive(int consumer, bool active);
    bool IsConsumerActive(int consumer) const;
    int GetNumBuffers() const;
    long GetBufferSize() const { return m_bufferSize; }
    int GetNumFreeBuffers() const;
    int GetNumFilledBuffers() const;

private:
    static int CountList(const CAcqBuffer* head);
    void PushFree(CAcqBuffer* buffer);
    void UnlinkFilled(CAcqBuffer* buffer);

    mutable std::mutex m_lock;
    bool m_bConsumerActive[2] = {false, false};
    int m_nBuffers = 0;
    long m_bufferSize;
    CAcqBuffer* m_pFreeHead = nullptr;
    CAcqBuffer* m_pFilledHead = nullptr; // newest
    CAcqBuffer* m_pFilledTail = nullptr; // oldest
    CAcqBuffer* m_pAllHead = nullptr;
    bool m_bProducerStopped = false;
};
