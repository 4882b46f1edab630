// The library-wide pool of raw-data buffers between the producers (run drivers) and the two consumers
// (0 event detection, 1 raw-data collection).
#pragma once

#include "acq/CAcqBuffer.h"
#include "platform/ZarvoExport.h"

#include <mutex>

class ZARVO_EXPORT CAcqBuffMgr
{
public:
    // Reserve: one free buffer always stays back and the newest filled buffer waits for the next one
    // while the producer runs. Legacy: the free list's head (the buffer returned last) is handed out and
    // every filled buffer at once, as the oldest library generation does.
    enum class EHandOut
    {
        Reserve,
        Legacy
    };

    explicit CAcqBuffMgr(long bufferSize, EHandOut handOut = EHandOut::Reserve);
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
    EHandOut GetHandOut() const { return m_handOut; }
    int GetNumFreeBuffers() const;
    int GetNumFilledBuffers() const;

private:
    static int CountList(const CAcqBuffer* head);
    void PushFree(CAcqBuffer* buffer);
    void UnlinkFilled(CAcqBuffer* buffer);

    const EHandOut m_handOut;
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
