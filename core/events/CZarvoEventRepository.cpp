#include "events/CZarvoEventRepository.h"

#include "platform/ZarvoClock.h"
#include "platform/ZarvoIpc.h"

#include <QSharedMemory>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

// The event matrix is allocated once for the whole capacity so that event detection appends with one
// locked increment and no allocation. Region and gate words, descriptions, the channel map and the
// scalars belong to the thread that owns the engine and are not locked; the event count is atomic so
// that the unlocked bit accessors may read it while detection appends.

namespace
{
// Size of the shared event list segment. Watchers map it with this size, so it never follows the
// capacity; a layout that does not fit is refused rather than written past the segment's end.
constexpr qsizetype kListSegmentBytes = 80000000;
// Event count at byte 0, parameter count at byte 4.
constexpr qsizetype kCountSegmentBytes = 8;

const QString kTimeParameter = QStringLiteral("TIME");

// Attach first: QSharedMemory::create resets the segment's lock semaphore, which would break the lock
// of another repository already using the segment. Create only when nothing exists yet; a creator
// racing us makes create fail with AlreadyExists, after which the attach is retried once.
bool attachOrCreate(std::unique_ptr<QSharedMemory>& segment, const QString& name, qsizetype size)
{
    if (!segment)
        segment = std::make_unique<QSharedMemory>(ZarvoIpc::Key(name));
    if (!segment->isAttached() && !segment->attach(QSharedMemory::ReadWrite))
    {
        if (!segment->create(size, QSharedMemory::ReadWrite))
        {
            if (segment->error() != QSharedMemory::AlreadyExists ||
                !segment->attach(QSharedMemory::ReadWrite))
                return false;
        }
    }
    // An existing segment may have been made by someone else with another size.
    return segment->data() && segment->size() >= size;
}

// Zeroed here, page by page, rather than left to the kernel's lazy zero pages: otherwise event
// detection would pay a page fault every few hundred events while appending. A zero-length pool still
// gets a valid block. nullptr when the memory is not there.
template <typename T> T* zeroFilled(std::size_t count)
{
    T* block = new (std::nothrow) T[count ? count : 1];
    if (block)
        std::memset(block, 0, (count ? count : 1) * sizeof(T));
    return block;
}

// A TIME value becomes a reading count. Values that are not finite (a time-step factor of 0 turns
// every time into infinity) or out of range must not reach the float-to-integer conversion.
long toReadings(double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        return 0;
    if (value >= static_cast<double>(LONG_MAX))
        return LONG_MAX;
    return static_cast<long>(value);
}
} // namespace

CZarvoEventRepository::CZarvoEventRepository(bool timeInSeconds)
    : m_TimeStamp(ZarvoClock::WallSeconds()), m_bTimeInSeconds(timeInSeconds)
{
}

CZarvoEventRepository::~CZarvoEventRepository()
{
    m_ParameterDescriptions.clear();
    DeAllocatePool();
    // Deleting a QSharedMemory detaches it; the last process to detach removes the segment.
    m_pListSegment.reset();
    m_pCountSegment.reset();
}

int CZarvoEventRepository::Create(int parameters, bool shared)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_bShared = shared;
    m_nParameters = parameters < 0 ? 0 : parameters;
    m_ParameterDescriptions.clear();
    m_ChannelMap.clear();
    m_TimeStamp = ZarvoClock::WallSeconds();
    // Old rows do not match the new columns, and a smaller pool would leave the count beyond its end.
    m_nEvents.store(0, std::memory_order_relaxed);
    m_nDroppedEvents = 0;
    if (parameters < 0)
    {
        DeAllocatePool();
        return 1;
    }

    // A pool is kept only in the mode it was made in: a shared matrix must never be freed as a private
    // one, and a shared repository's matrix must live in the segment watchers read.
    const std::uint64_t floats =
        static_cast<std::uint64_t>(m_nParameters) * static_cast<std::uint64_t>(m_nPoolSize);
    const bool keep = m_pEvents && m_pGateWords && m_pRegionWords && m_bPoolShared == shared &&
                      floats <= m_nPoolFloats && m_nPoolSize <= m_nPoolWords;
    if (!keep)
        return AllocatePool();
    m_nPoolEvents = m_nPoolSize;
    if (shared)
        WriteSharedCounts(0, true);
    return 0;
}

int CZarvoEventRepository::SetPoolSize(int events)
{
    if (events < 1)
        return 6;
    m_nPoolSize = events;
    return 0;
}

int CZarvoEventRepository::AllocatePool()
{
    DeAllocatePool();
    const auto fail = [this]
    {
        DeAllocatePool();
        m_ParameterDescriptions.clear();
        return 1;
    };

    // Both factors are below 2^31, so the product is exact in 64 bits; the byte size is checked
    // before anything multiplies it by the float size.
    const std::uint64_t events = static_cast<std::uint64_t>(m_nPoolSize);
    const std::uint64_t floats = static_cast<std::uint64_t>(m_nParameters) * events;
    if (m_nPoolSize < 1 || floats > static_cast<std::uint64_t>(PTRDIFF_MAX) / sizeof(float))
        return fail();

    std::size_t poolFloats = 0;
    if (m_bShared)
    {
        if (floats * sizeof(float) > static_cast<std::uint64_t>(kListSegmentBytes))
            return fail();
        if (!attachOrCreate(m_pCountSegment, QStringLiteral("ZarvoLastEventCount"), kCountSegmentBytes))
            return fail();
        m_bPoolShared = true;
        WriteSharedCounts(0, true);
        if (!attachOrCreate(m_pListSegment, QStringLiteral("ZarvoEventList"), kListSegmentBytes))
            return fail();
        m_pEvents = static_cast<float*>(m_pListSegment->data());
        poolFloats = static_cast<std::size_t>(kListSegmentBytes) / sizeof(float);
    }
    else
    {
        poolFloats = static_cast<std::size_t>(floats);
        m_pEvents = zeroFilled<float>(poolFloats);
    }
    m_pGateWords = zeroFilled<quint32>(static_cast<std::size_t>(events));
    m_pRegionWords = zeroFilled<quint32>(static_cast<std::size_t>(events));
    if (!m_pEvents || !m_pGateWords || !m_pRegionWords)
        return fail();

    m_nPoolEvents = m_nPoolSize;
    m_nPoolWords = m_nPoolSize;
    m_nPoolFloats = poolFloats;
    return 0;
}

void CZarvoEventRepository::DeAllocatePool()
{
    // The shared matrix is the segment's memory: it stays attached until the repository goes.
    if (!m_bPoolShared)
        delete[] m_pEvents;
    m_pEvents = nullptr;
    delete[] m_pGateWords;
    m_pGateWords = nullptr;
    delete[] m_pRegionWords;
    m_pRegionWords = nullptr;
    m_bPoolShared = false;
    m_nPoolEvents = 0;
    m_nPoolWords = 0;
    m_nPoolFloats = 0;
    m_nEvents.store(0, std::memory_order_relaxed);
}

void CZarvoEventRepository::WriteSharedCounts(int events, bool withParameters)
{
    if (!m_pCountSegment || !m_pCountSegment->isAttached() || m_pCountSegment->size() < kCountSegmentBytes)
        return;
    if (!m_pCountSegment->lock())
        return;
    auto* base = static_cast<char*>(m_pCountSegment->data());
    const qint32 count = events;
    std::memcpy(base, &count, sizeof(count));
    if (withParameters)
    {
        const qint32 parameters = m_nParameters;
        std::memcpy(base + sizeof(count), &parameters, sizeof(parameters));
    }
    m_pCountSegment->unlock();
}

int CZarvoEventRepository::CreateEventA(float*& row)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    const int count = m_nEvents.load(std::memory_order_relaxed);
    if (count >= m_nPoolEvents)
    {
        row = nullptr;
        if (m_nDroppedEvents < INT_MAX)
            ++m_nDroppedEvents;
        return 1;
    }
    // The offset can pass 2^31 floats with many parameters: computed in pointer width.
    row = m_pEvents + static_cast<std::size_t>(count) * static_cast<std::size_t>(m_nParameters);
    m_nEvents.store(count + 1, std::memory_order_relaxed);
    return 0;
}

int CZarvoEventRepository::GetEvent(int index, float*& row)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (index < 0 || index >= m_nEvents.load(std::memory_order_relaxed))
    {
        row = nullptr;
        return 3;
    }
    row = m_pEvents + static_cast<std::size_t>(index) * static_cast<std::size_t>(m_nParameters);
    return 0;
}

int CZarvoEventRepository::ClearAllEvents()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_nEvents.store(0, std::memory_order_relaxed);
    m_nReadingsProcessed = 0;
    m_TimeStamp = ZarvoClock::WallSeconds();
    m_nDroppedEvents = 0;
    if (m_bShared)
        WriteSharedCounts(0, false);
    return 0;
}

int CZarvoEventRepository::TruncateEvents(int count)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (count < 0 || count > m_nPoolEvents)
        return 3;
    m_nEvents.store(count, std::memory_order_relaxed);
    long readings = 0;
    const int time = FindParameterNum(kTimeParameter);
    float* row = nullptr;
    if (count > 0 && time >= 0 && time < m_nParameters && GetEvent(count - 1, row) == 0)
    {
        double value = row[time];
        if (m_bTimeInSeconds)
            value = m_dTimeStepFactor > 0.0 ? value / m_dTimeStepFactor : NAN;
        readings = toReadings(value);
    }
    m_nReadingsProcessed = readings;
    return 0;
}

int CZarvoEventRepository::GetNumEvents()
{
    return m_nEvents.load(std::memory_order_relaxed);
}

int CZarvoEventRepository::GetDroppedEventCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_nDroppedEvents;
}

void CZarvoEventRepository::WriteSharedEventCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (m_bShared)
        WriteSharedCounts(m_nEvents.load(std::memory_order_relaxed), false);
}

bool CZarvoEventRepository::IsEventInRange(int event) const
{
    return event >= 0 && event < m_nEvents.load(std::memory_order_relaxed) && m_pRegionWords && m_pGateWords;
}

namespace
{
bool isBit(int bit)
{
    return bit >= 0 && bit <= 31;
}

int setBit(quint32& word, int bit, bool on)
{
    const quint32 mask = quint32(1) << bit;
    word = on ? (word | mask) : (word & ~mask);
    return 0;
}
} // namespace

bool CZarvoEventRepository::GetRegionCondition(int event, int region) const
{
    return isBit(region) && IsEventInRange(event) && (m_pRegionWords[event] >> region) & 1u;
}

int CZarvoEventRepository::SetRegionCondition(int event, int region, bool inside)
{
    if (!isBit(region) || !IsEventInRange(event))
        return 3;
    return setBit(m_pRegionWords[event], region, inside);
}

int CZarvoEventRepository::ClearRegionCondition(int event, int region)
{
    return SetRegionCondition(event, region, false);
}

int CZarvoEventRepository::ClearAllRegionConditions(int event)
{
    if (!IsEventInRange(event))
        return 3;
    m_pRegionWords[event] = 0;
    return 0;
}

bool CZarvoEventRepository::GetGateCondition(int event, int gate) const
{
    return isBit(gate) && IsEventInRange(event) && (m_pGateWords[event] >> gate) & 1u;
}

int CZarvoEventRepository::SetGateCondition(int event, int gate, bool passes)
{
    if (!isBit(gate) || !IsEventInRange(event))
        return 3;
    return setBit(m_pGateWords[event], gate, passes);
}

int CZarvoEventRepository::ClearGateCondition(int event, int gate)
{
    return SetGateCondition(event, gate, false);
}

int CZarvoEventRepository::ClearAllGateConditions(int event)
{
    if (!IsEventInRange(event))
        return 3;
    m_pGateWords[event] = 0;
    return 0;
}

int CZarvoEventRepository::SetParameterName(int index, const QString& longName, const QString& shortName,
                                            bool isArea, bool isWidth)
{
    if (longName.isEmpty() || shortName.isEmpty())
        return 1;
    if (index < 0 || index >= m_nParameters)
        return 3;
    ParameterDescription description;
    description.longName = longName;
    description.shortName = shortName;
    description.flags = ParameterDescription::Described | (isArea ? ParameterDescription::Area : 0) |
                        (isWidth ? ParameterDescription::Width : 0);
    // Named out of order, a description must still land at its own index: undescribed placeholders
    // fill the gap instead of shifting it to the end of the list.
    while (m_ParameterDescriptions.size() < index)
        m_ParameterDescriptions.append(ParameterDescription());
    if (index == m_ParameterDescriptions.size())
        m_ParameterDescriptions.append(description);
    else
        m_ParameterDescriptions[index] = description;
    return 0;
}

int CZarvoEventRepository::GetParameterName(int index, QString& longName, QString& shortName) const
{
    if (index < 0 || index >= m_ParameterDescriptions.size() ||
        !(m_ParameterDescriptions[index].flags & ParameterDescription::Described))
    {
        longName.clear();
        shortName.clear();
        return 3;
    }
    longName = m_ParameterDescriptions[index].longName;
    shortName = m_ParameterDescriptions[index].shortName;
    return 0;
}

int CZarvoEventRepository::FindParameterNum(const QString& shortName) const
{
    for (int i = 0; i < m_ParameterDescriptions.size(); ++i)
    {
        const ParameterDescription& description = m_ParameterDescriptions[i];
        if ((description.flags & ParameterDescription::Described) && description.shortName == shortName)
            return i;
    }
    return -1;
}

int CZarvoEventRepository::GetParamType(int index, int& type) const
{
    type = 0;
    if (index < 0 || index >= m_ParameterDescriptions.size() ||
        !(m_ParameterDescriptions[index].flags & ParameterDescription::Described))
        return 3;
    const ParameterDescription& description = m_ParameterDescriptions[index];
    if (description.shortName == kTimeParameter)
        type = 1;
    else if (description.flags & ParameterDescription::Area)
        type = 2;
    else if (description.flags & ParameterDescription::Width)
        type = 3;
    return 0;
}

int CZarvoEventRepository::MapChannelToParam(int channel, int parameter)
{
    m_ChannelMap[channel] = parameter;
    return 0;
}

int CZarvoEventRepository::GetParamsForChannel(int channel, int& parameter) const
{
    const auto found = m_ChannelMap.find(channel);
    if (found == m_ChannelMap.end())
        return 3;
    parameter = found->second;
    return 0;
}

int CZarvoEventRepository::GetChannelForParam(int parameter, int& channel) const
{
    // The map is ordered by channel, so the first match is the lowest channel.
    for (const auto& [mappedChannel, mappedParameter] : m_ChannelMap)
    {
        if (mappedParameter == parameter)
        {
            channel = mappedChannel;
            return 0;
        }
    }
    return 3;
}

int CZarvoEventRepository::GetLinearScale() const
{
    // The default full scale is reported as the highest 12-bit channel value; files still carry 4096.
    return m_nLinearScale == 4096 ? 4095 : m_nLinearScale;
}

void CZarvoEventRepository::SetLinearScale(int scale)
{
    m_nLinearScale = scale;
}

int CZarvoEventRepository::SetTimeScale(int scale)
{
    if (scale < 1 || scale > 600)
        return 6;
    m_nTimeScale = scale;
    return 0;
}

int CZarvoEventRepository::GetTimeStamp(qint64& timeStamp) const
{
    timeStamp = m_TimeStamp;
    return 0;
}

int CZarvoEventRepository::SetTimeStamp(const qint64& timeStamp)
{
    m_TimeStamp = timeStamp;
    return 0;
}

int CZarvoEventRepository::SetNumReadingsProcessed(long readings)
{
    m_nReadingsProcessed = readings;
    return 0;
}
