#include "acq/CAcqBuffMgr.h"

// The pool is shared between the card call-back thread of the single-tube instrument and the GUI
// thread, so every list operation runs under one short lock. Producers and consumers touch the samples
// of a buffer they hold without the lock: a buffer belongs to exactly one side at a time.

CAcqBuffMgr::CAcqBuffMgr(long bufferSize, EHandOut handOut) : m_handOut(handOut), m_bufferSize(bufferSize)
{
}

CAcqBuffMgr::~CAcqBuffMgr()
{
    CAcqBuffer* buffer = m_pAllHead;
    while (buffer)
    {
        CAcqBuffer* next = buffer->m_pNextOfAll;
        delete buffer;
        buffer = next;
    }
}

void CAcqBuffMgr::AddBuffers(int count)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (int i = 0; i < count; ++i)
    {
        auto* buffer = new CAcqBuffer(m_bufferSize, m_nBuffers + 1);
        buffer->m_pNextOfAll = m_pAllHead;
        m_pAllHead = buffer;
        PushFree(buffer);
        ++m_nBuffers;
    }
}

void CAcqBuffMgr::PushFree(CAcqBuffer* buffer)
{
    buffer->m_pNext = m_pFreeHead;
    buffer->m_pPrevious = nullptr;
    buffer->m_bInUse = false;
    buffer->m_bStale = false;
    buffer->m_state = CAcqBuffer::State::Free;
    m_pFreeHead = buffer;
}

CAcqBuffer* CAcqBuffMgr::GetFreeBuffer()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_handOut == EHandOut::Legacy)
    {
        CAcqBuffer* buffer = m_pFreeHead;
        if (!buffer)
            return nullptr;
        m_pFreeHead = buffer->m_pNext;
        buffer->m_pNext = nullptr;
        buffer->m_bInUse = true;
        buffer->m_state = CAcqBuffer::State::Held;
        return buffer;
    }
    // The head stays on the list: one buffer is always kept in reserve.
    if (!m_pFreeHead || !m_pFreeHead->m_pNext)
        return nullptr;
    CAcqBuffer* buffer = m_pFreeHead->m_pNext;
    m_pFreeHead->m_pNext = buffer->m_pNext;
    buffer->m_pNext = nullptr;
    buffer->m_bInUse = true;
    buffer->m_state = CAcqBuffer::State::Held;
    m_bProducerStopped = false;
    return buffer;
}

void CAcqBuffMgr::QueueFilledBuffer(CAcqBuffer* buffer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!buffer || !buffer->m_bInUse || buffer->m_state != CAcqBuffer::State::Held)
        return;
    if (buffer->m_bStale)
    {
        // Taken before the last reset: its samples belong to an acquisition phase that has ended.
        PushFree(buffer);
        return;
    }
    buffer->m_bRead[0] = buffer->m_bRead[1] = false;
    buffer->m_state = CAcqBuffer::State::Filled;
    buffer->m_pPrevious = nullptr;
    buffer->m_pNext = m_pFilledHead;
    if (m_pFilledHead)
        m_pFilledHead->m_pPrevious = buffer;
    m_pFilledHead = buffer;
    if (!m_pFilledTail)
        m_pFilledTail = buffer;
    m_bProducerStopped = false;
}

CAcqBuffer* CAcqBuffMgr::GetNextFilledBuffer(int consumer)
{
    if (consumer < 0 || consumer > 1)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    for (CAcqBuffer* buffer = m_pFilledTail; buffer; buffer = buffer->m_pPrevious)
    {
        if (buffer->m_bRead[consumer])
            continue;
        // While the producer runs the newest buffer waits for the next one; once it has stopped,
        // the last buffer of the acquisition is handed out as well.
        if (buffer == m_pFilledHead && !m_bProducerStopped && m_handOut == EHandOut::Reserve)
            return nullptr;
        return buffer;
    }
    return nullptr;
}

void CAcqBuffMgr::UnlinkFilled(CAcqBuffer* buffer)
{
    if (buffer->m_pPrevious)
        buffer->m_pPrevious->m_pNext = buffer->m_pNext;
    else
        m_pFilledHead = buffer->m_pNext;
    if (buffer->m_pNext)
        buffer->m_pNext->m_pPrevious = buffer->m_pPrevious;
    else
        m_pFilledTail = buffer->m_pPrevious;
    buffer->m_pNext = buffer->m_pPrevious = nullptr;
}

void CAcqBuffMgr::ReleaseBuffer(CAcqBuffer* buffer, int consumer)
{
    if (!buffer || consumer < 0 || consumer > 1)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    switch (buffer->m_state)
    {
    case CAcqBuffer::State::Free:
        return;
    case CAcqBuffer::State::Held:
        // A producer giving back the buffer it was filling (stopped transfer).
        PushFree(buffer);
        return;
    case CAcqBuffer::State::Filled:
        break;
    }
    const int other = 1 - consumer;
    if (m_bConsumerActive[other] && !buffer->m_bRead[other])
    {
        buffer->m_bRead[consumer] = true;
        return;
    }
    UnlinkFilled(buffer);
    PushFree(buffer);
}

void CAcqBuffMgr::ResetAllBuffers()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pFilledHead = m_pFilledTail = nullptr;
    m_pFreeHead = nullptr;
    for (CAcqBuffer* buffer = m_pAllHead; buffer; buffer = buffer->m_pNextOfAll)
    {
        if (buffer->m_state == CAcqBuffer::State::Held)
        {
            // Still being filled: reclaiming it would let two producers write into one array.
            buffer->m_bStale = true;
            continue;
        }
        PushFree(buffer);
    }
    m_bProducerStopped = false;
}

void CAcqBuffMgr::ProducerStopped()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bProducerStopped = true;
}

void CAcqBuffMgr::SetConsumerActive(int consumer, bool active)
{
    if (consumer < 0 || consumer > 1)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_bConsumerActive[consumer] = active;
    if (active)
        return;
    // Buffers that only waited for this consumer would otherwise never come back.
    const int other = 1 - consumer;
    CAcqBuffer* buffer = m_pFilledTail;
    while (buffer)
    {
        CAcqBuffer* newer = buffer->m_pPrevious;
        if (buffer->m_bRead[other])
        {
            UnlinkFilled(buffer);
            PushFree(buffer);
        }
        buffer = newer;
    }
}

bool CAcqBuffMgr::IsConsumerActive(int consumer) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return consumer >= 0 && consumer <= 1 && m_bConsumerActive[consumer];
}

int CAcqBuffMgr::GetNumBuffers() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nBuffers;
}

int CAcqBuffMgr::CountList(const CAcqBuffer* head)
{
    int n = 0;
    for (const CAcqBuffer* b = head; b; b = b->m_pNext)
        ++n;
    return n;
}

int CAcqBuffMgr::GetNumFreeBuffers() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return CountList(m_pFreeHead);
}

int CAcqBuffMgr::GetNumFilledBuffers() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return CountList(m_pFilledHead);
}
