#include "events/CZarvoEventRepository.h"

#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"
#include "files/ZarvoWriteSteps.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoIpc.h"

#include <QDateTime>
#include <QHash>
#include <QSysInfo>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <vector>

// The event matrix is allocated once for the whole capacity so that event detection appends with one
// locked increment and no allocation; a pool made for reading a data set holds memory only for the rows
// the read fills, the rest of the capacity comes as it is first used. Region and gate words, descriptions, the channel map and the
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

// An existing segment may have been made by someone else with another size: it must hold ours.
bool attachOrCreate(std::unique_ptr<CZarvoSharedSegment>& segment, const QString& name, qsizetype size)
{
    if (!segment)
        segment = std::make_unique<CZarvoSharedSegment>(name);
    return segment->AttachOrCreate(size);
}

// Pool blocks are anonymous mappings: a page costs nothing until it is first written, so a pool sized for
// the configured capacity costs only the rows a read fills, and a read writes its rows once (no zero-fill
// first). Blocks of several megabytes are aligned to, and ask for, huge pages where the system offers them.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kSmallPage = 4096;

std::size_t MappedBytes(std::size_t bytes)
{
    const std::size_t used = bytes ? bytes : 1;
    const std::size_t page = used >= kHugePage ? kHugePage : kSmallPage;
    return (used + page - 1) / page * page;
}

// nullptr when the memory is not there.
void* MapBlock(std::size_t bytes)
{
    const std::size_t size = MappedBytes(bytes);
    const bool huge = size >= kHugePage;
    const std::size_t reserve = huge ? size + kHugePage : size;
    void* mapped = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                          -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    if (!huge)
        return mapped;
    auto* base = static_cast<char*>(mapped);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(base) + kHugePage - 1) &
                                            ~std::uintptr_t(kHugePage - 1));
    if (aligned > base)
        ::munmap(base, std::size_t(aligned - base));
    const std::size_t tail = std::size_t(base + reserve - (aligned + size));
    if (tail > 0)
        ::munmap(aligned + size, tail);
#ifdef MADV_HUGEPAGE
    ::madvise(aligned, size, MADV_HUGEPAGE); // advice only: without huge pages the block still works
#endif
    return aligned;
}

void UnmapBlock(void* block, std::size_t bytes)
{
    if (block)
        ::munmap(block, MappedBytes(bytes));
}

// Writes every page of the block once, so that event detection does not pay a page fault every few
// hundred events while appending. The pages arrive zeroed.
void TouchBlock(void* block, std::size_t bytes)
{
    auto* bytesOf = static_cast<volatile char*>(block);
    for (std::size_t at = 0; at < bytes; at += kSmallPage)
        bytesOf[at] = 0;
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
    // Destroying a segment detaches it; the last process to detach removes it.
    m_pListSegment.reset();
    m_pCountSegment.reset();
}

int CZarvoEventRepository::Create(int parameters, bool shared)
{
    return CreatePool(parameters, shared, true);
}

// touch: every page of the pool is written now (acquisition); a pool made for a read leaves the pages the
// read does not fill untouched until someone needs them.
int CZarvoEventRepository::CreatePool(int parameters, bool shared, bool touch)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_bShared = shared;
    m_nParameters = parameters < 0 ? 0 : parameters;
    m_ParameterDescriptions.clear();
    m_ChannelMap.clear();
    ParameterTableCleared();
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
        return AllocatePool(touch);
    m_nPoolEvents = m_nPoolSize;
    if (touch && !m_bPoolTouched)
        TouchPool();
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

int CZarvoEventRepository::AllocatePool(bool touch)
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
        m_pEvents = static_cast<float*>(m_pListSegment->Data());
        poolFloats = static_cast<std::size_t>(kListSegmentBytes) / sizeof(float);
    }
    else
    {
        poolFloats = static_cast<std::size_t>(floats);
        m_pEvents = static_cast<float*>(MapBlock(poolFloats * sizeof(float)));
    }
    // The sizes are recorded first: they are what unmapping needs, also after a failure.
    m_nPoolFloats = poolFloats;
    m_nPoolWords = m_nPoolSize;
    m_pGateWords = static_cast<quint32*>(MapBlock(std::size_t(events) * sizeof(quint32)));
    m_pRegionWords = static_cast<quint32*>(MapBlock(std::size_t(events) * sizeof(quint32)));
    if (!m_pEvents || !m_pGateWords || !m_pRegionWords)
        return fail();

    m_nPoolEvents = m_nPoolSize;
    if (touch)
        TouchPool();
    return 0;
}

void CZarvoEventRepository::TouchPool()
{
    if (!m_bPoolShared && m_pEvents)
        TouchBlock(m_pEvents, m_nPoolFloats * sizeof(float));
    if (m_pGateWords && m_pRegionWords)
    {
        TouchBlock(m_pGateWords, std::size_t(m_nPoolWords) * sizeof(quint32));
        TouchBlock(m_pRegionWords, std::size_t(m_nPoolWords) * sizeof(quint32));
    }
    m_bPoolTouched = true;
}

void CZarvoEventRepository::DeAllocatePool()
{
    // The shared matrix is the segment's memory: it stays attached until the repository goes.
    if (!m_bPoolShared)
        UnmapBlock(m_pEvents, m_nPoolFloats * sizeof(float));
    m_pEvents = nullptr;
    UnmapBlock(m_pGateWords, std::size_t(m_nPoolWords) * sizeof(quint32));
    m_pGateWords = nullptr;
    UnmapBlock(m_pRegionWords, std::size_t(m_nPoolWords) * sizeof(quint32));
    m_pRegionWords = nullptr;
    m_bPoolShared = false;
    m_bPoolTouched = false;
    m_nWordsUsed = 0;
    m_nPoolEvents = 0;
    m_nPoolWords = 0;
    m_nPoolFloats = 0;
    m_nEvents.store(0, std::memory_order_relaxed);
}

void CZarvoEventRepository::WriteSharedCounts(int events, bool withParameters)
{
    if (!m_pCountSegment || m_pCountSegment->Size() < kCountSegmentBytes || !m_pCountSegment->Lock())
        return;
    auto* base = static_cast<char*>(m_pCountSegment->Data());
    const qint32 count = events;
    std::memcpy(base, &count, sizeof(count));
    if (withParameters)
    {
        const qint32 parameters = m_nParameters;
        std::memcpy(base + sizeof(count), &parameters, sizeof(parameters));
    }
    m_pCountSegment->Unlock();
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
    // A row reused after ClearAllEvents must not carry the regions and gates of the event it held before.
    m_pRegionWords[count] = 0;
    m_pGateWords[count] = 0;
    m_nEvents.store(count + 1, std::memory_order_relaxed);
    m_nWordsUsed = std::max(m_nWordsUsed, count + 1);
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

void CZarvoEventRepository::GetParamValues(long long first, int count, int parameter, float* values)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    const long long events = m_nEvents.load(std::memory_order_relaxed);
    const bool known = m_pEvents && parameter >= 0 && parameter < m_nParameters;
    for (int i = 0; i < count; ++i)
    {
        const long long event = first + i;
        values[i] = known && event >= 0 && event < events
                        ? m_pEvents[static_cast<std::size_t>(event) * static_cast<std::size_t>(m_nParameters) +
                                    static_cast<std::size_t>(parameter)]
                        : 0.0f;
    }
}

int CZarvoEventRepository::ClearAllEvents()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_nEvents.store(0, std::memory_order_relaxed);
    m_nReadingsProcessed = 0;
    ++m_nClears;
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
    m_nWordsUsed = std::max(m_nWordsUsed, count);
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
} // namespace

// Regions and gates keep one word of condition bits per event each; a bit or event out of range reads as
// false and is refused with 3.
bool CZarvoEventRepository::GetConditionBit(const quint32* words, int event, int bit) const
{
    return isBit(bit) && IsEventInRange(event) && (words[event] >> bit) & 1u;
}

int CZarvoEventRepository::SetConditionBit(quint32* words, int event, int bit, bool on)
{
    if (!isBit(bit) || !IsEventInRange(event))
        return 3;
    const quint32 mask = quint32(1) << bit;
    words[event] = on ? (words[event] | mask) : (words[event] & ~mask);
    return 0;
}

int CZarvoEventRepository::ClearConditionWord(quint32* words, int event)
{
    if (!IsEventInRange(event))
        return 3;
    words[event] = 0;
    return 0;
}

bool CZarvoEventRepository::GetRegionCondition(int event, int region) const
{
    return GetConditionBit(m_pRegionWords, event, region);
}

int CZarvoEventRepository::SetRegionCondition(int event, int region, bool inside)
{
    return SetConditionBit(m_pRegionWords, event, region, inside);
}

int CZarvoEventRepository::ClearRegionCondition(int event, int region)
{
    return SetRegionCondition(event, region, false);
}

int CZarvoEventRepository::ClearAllRegionConditions(int event)
{
    return ClearConditionWord(m_pRegionWords, event);
}

bool CZarvoEventRepository::GetGateCondition(int event, int gate) const
{
    return GetConditionBit(m_pGateWords, event, gate);
}

namespace
{
// The stored events of first .. end - 1 whose words can be read for the bit, clipped to the events held;
// empty for a bit out of range or words not yet allocated.
std::pair<long long, long long> readableEvents(long long first, long long end, long long events, int bit,
                                               const quint32* regionWords, const quint32* gateWords)
{
    if (!isBit(bit) || !regionWords || !gateWords)
        return {first, first};
    const long long begin = std::max(first, 0LL);
    return {begin, std::max(begin, std::min(end, events))};
}
} // namespace

void CZarvoEventRepository::GetGateConditions(long long first, int count, int gate, quint8* passes) const
{
    if (count <= 0)
        return;
    const auto [begin, end] = readableEvents(first, first + count, m_nEvents.load(std::memory_order_relaxed), gate,
                                             m_pRegionWords, m_pGateWords);
    std::fill(passes, passes + count, quint8(0));
    for (long long event = begin; event < end; ++event)
        passes[event - first] = quint8((m_pGateWords[event] >> gate) & 1u);
}

int CZarvoEventRepository::CountGateCondition(long long first, long long last, int gate) const
{
    if (last < first)
        return 0;
    const auto [begin, end] = readableEvents(first, last + 1, m_nEvents.load(std::memory_order_relaxed), gate,
                                             m_pRegionWords, m_pGateWords);
    int count = 0;
    for (long long event = begin; event < end; ++event)
        count += int((m_pGateWords[event] >> gate) & 1u);
    return count;
}

int CZarvoEventRepository::SetGateCondition(int event, int gate, bool passes)
{
    return SetConditionBit(m_pGateWords, event, gate, passes);
}

int CZarvoEventRepository::ClearGateCondition(int event, int gate)
{
    return SetGateCondition(event, gate, false);
}

int CZarvoEventRepository::ClearAllGateConditions(int event)
{
    return ClearConditionWord(m_pGateWords, event);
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

// The channel map is never touched by naming, and a described parameter keeps its type whatever flags come.
int CZarvoEventRepository::SetParameterName(int index, const QString& longName, const QString& shortName,
                                            int /*channel*/, bool isArea, bool isWidth)
{
    if (index >= 0 && index < m_ParameterDescriptions.size() &&
        (m_ParameterDescriptions[index].flags & ParameterDescription::Described))
    {
        isArea = m_ParameterDescriptions[index].flags & ParameterDescription::Area;
        isWidth = m_ParameterDescriptions[index].flags & ParameterDescription::Width;
    }
    return SetParameterName(index, longName, shortName, isArea, isWidth);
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

// ---- Data set content ----------------------------------------------------------------------------------
//
// The DATA segment is the matrix as it lies in memory ($BYTEORD 1,2,3,4, IEEE 754 floats).
static_assert(QSysInfo::ByteOrder == QSysInfo::LittleEndian, "DATA is written as the matrix lies in memory");

struct CZarvoEventRepository::DatasetText
{
    qint64 start = 0;
    ZarvoFcsFormat::Header header;
    char delimiter = '/';
    std::vector<ZarvoFcsFormat::TextPair> pairs;
    // Upper-case keyword to the first pair that has it: the readers look up a few keywords per parameter,
    // and a linear search would make a file of many parameters quadratic.
    QHash<QByteArray, int> index;

    // Why the data set is refused; set together with result 10.
    QString reason;

    int ReadHeader(CZarvoFCSFile* file);
    int ReadText(CZarvoFCSFile* file);
    int VersionRefusal();
    qint64 ParameterCount(int current) const;
    int FloatEventsRefusal(qint64 parameters);

    int Refuse(const QString& why)
    {
        reason = why;
        return 10;
    }

    const QByteArray* Find(const QByteArray& keyword) const
    {
        const auto found = index.constFind(keyword.toUpper());
        return found == index.constEnd() ? nullptr : &pairs[size_t(*found)].value.text;
    }
    bool Number(const QByteArray& keyword, qint64& value) const
    {
        const QByteArray* text = Find(keyword);
        return text != nullptr && ZarvoFcsFormat::ParseNumber(*text, value);
    }
};

namespace
{
using ZarvoFcsFormat::kHeaderSize;

// $BEGINDATA and $ENDDATA are patched in place, so they keep nine characters.
constexpr int kDataOffsetWidth = 9;
constexpr qint64 kMaxDataOffset = 999999999;
// A pool re-created for a parameter count read from a file holds at most the acquisition layout's values
// (20 parameters x 1,000,000 events) unless its own DATA needs more: the file's parameter count alone must
// not decide how much memory is taken.
constexpr std::uint64_t kReadPoolFloats = 20000000;

QByteArray Number(qint64 value)
{
    return QByteArray::number(value);
}

QByteArray ParameterKey(const char* prefix, int n, const char* suffix)
{
    return prefix + QByteArray::number(n) + suffix;
}

// A keyword value with its delimiters doubled. An empty value, or one beginning with the delimiter, would
// read as a doubled delimiter and swallow the next keyword; a blank in front keeps the TEXT readable.
QByteArray TextValue(const QByteArray& value, char delimiter)
{
    const QByteArray escaped = ZarvoFcsFormat::EscapeDelimiter(value, delimiter);
    return value.isEmpty() || value.front() == delimiter ? ' ' + escaped : escaped;
}

QByteArray FixedWidth(qint64 value, int width)
{
    QByteArray text;
    ZarvoFcsFormat::FormatFixedWidth(value, width, text);
    return text;
}

// "%d-%b-%Y " upper-cased, with the English month names whatever the locale.
QByteArray FcsDate(qint64 timeStamp)
{
    QDate date = QDateTime::fromSecsSinceEpoch(timeStamp, Qt::LocalTime).date();
    if (!date.isValid())
        date = QDate(1970, 1, 1);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%s-%04d ", date.day(), ZarvoFcsFormat::kMonthNames[date.month() - 1],
                  date.year());
    return QByteArray(text);
}

// atoi on the text from position at: blanks, digits; 0 when there are none. At most nine digits.
int LeadingNumber(const QByteArray& text, int at)
{
    int i = at;
    while (i < text.size() && text[i] == ' ')
        ++i;
    int value = 0;
    for (int digits = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 9; ++i, ++digits)
        value = value * 10 + (text[i] - '0');
    return value;
}

// $DATE (DD-MMM-YYYY) and $ETIM (hh:mm:ss) as local time; false without a usable date.
bool DatasetTime(const QByteArray* date, const QByteArray* time, qint64& seconds)
{
    if (date == nullptr || date->size() < 8)
        return false;
    const int day = LeadingNumber(*date, 0);
    const QByteArray name = date->mid(3, 3).toUpper();
    const int month = ZarvoFcsFormat::MonthNumber(name);
    const int year = LeadingNumber(*date, 7);
    const QDate when(year, month, day);
    if (day == 0 || month == 0 || year == 0 || !when.isValid())
        return false;
    QTime clock(0, 0);
    if (time != nullptr)
    {
        const QTime given(LeadingNumber(*time, 0), LeadingNumber(*time, 3), LeadingNumber(*time, 6));
        if (given.isValid())
            clock = given;
    }
    seconds = QDateTime(when, clock, Qt::LocalTime).toSecsSinceEpoch();
    return true;
}

// A CSV field; quoted when a comma, quote or line break would otherwise split or end it.
QByteArray CsvField(const QByteArray& text)
{
    if (!text.contains(',') && !text.contains('"') && !text.contains('\r') && !text.contains('\n'))
        return text;
    QByteArray quoted = text;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

// The HEADER of the data set at start and its TEXT delimiter; false when it is not FCS 2.0 or 3.0.
bool ReadWriteTarget(CZarvoFCSFile* file, qint64 start, ZarvoFcsFormat::Header& header, char& delimiter)
{
    char bytes[kHeaderSize];
    file->Seek(start, 0);
    file->ReadBlock(bytes, kHeaderSize);
    if (std::memcmp(bytes, "FCS3.0", 6) != 0 && std::memcmp(bytes, "FCS2.0", 6) != 0)
        return false;
    ZarvoFcsFormat::ReadOptions strict;
    strict.acceptLaterVersions = false;
    QString reason;
    if (ZarvoFcsFormat::ParseHeader(QByteArrayView(bytes, kHeaderSize), strict, header, reason) != 0)
        return false;
    file->Seek(start + header.textBegin, 0);
    file->ReadBlock(&delimiter, 1);
    return true;
}

// "ZRV$CHAN<c>TOPARAM": the channel number, or -1.
int ChannelOfKeyword(const QByteArray& keyword)
{
    static const QByteArray prefix = "ZRV$CHAN";
    static const QByteArray suffix = "TOPARAM";
    const QByteArray upper = keyword.toUpper();
    if (!upper.startsWith(prefix) || !upper.endsWith(suffix))
        return -1;
    const QByteArray digits = upper.mid(prefix.size(), upper.size() - prefix.size() - suffix.size());
    if (digits.isEmpty() || digits.size() > 9)
        return -1;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return -1;
    }
    return digits.toInt();
}
} // namespace

QByteArray CZarvoEventRepository::AmplificationValue(int) const
{
    return QByteArrayLiteral("0.0,0.0");
}

QByteArray CZarvoEventRepository::ChannelMapValue(int, int parameter) const
{
    return Number(parameter);
}

void CZarvoEventRepository::ApplyChannelMap(const std::map<int, QByteArray>& values)
{
    std::map<int, int> channels;
    for (const auto& [channel, value] : values)
    {
        qint64 parameter = 0;
        if (ZarvoFcsFormat::ParseNumber(value, parameter) && parameter <= INT_MAX)
            channels.emplace(channel, int(parameter));
    }
    if (!channels.empty())
        m_ChannelMap = std::move(channels);
}

bool CZarvoEventRepository::TimeConversion(int& timeParameter) const
{
    timeParameter = FindParameterNum(kTimeParameter);
    return m_bTimeInSeconds && timeParameter >= 0 && timeParameter < m_nParameters &&
           std::isfinite(m_dTimeStepFactor) && m_dTimeStepFactor > 0.0;
}

QByteArray CZarvoEventRepository::ParameterKeywords(char delimiter, int events, qint64 dataBegin,
                                                    qint64 dataEnd, bool withTotal) const
{
    KeywordPairs pairs;
    pairs.reserve(static_cast<size_t>(12 + 6 * m_nParameters + m_ChannelMap.size()));
    const auto add = [&pairs](const QByteArray& keyword, const QByteArray& value) { pairs.emplace_back(keyword, value); };
    const auto name = [&](int index, bool longName)
    {
        QString longText, shortText;
        GetParameterName(index, longText, shortText);
        return (longName ? longText : shortText).toLatin1();
    };
    add("$BYTEORD", "1,2,3,4");
    add("$DATATYPE", "F");
    add("$MODE", "L");
    for (int n = 1; n <= m_nParameters; ++n)
        add(ParameterKey("$P", n, "B"), "32");
    for (int n = 1; n <= m_nParameters; ++n)
        add(ParameterKey("$P", n, "R"), Number(m_nLinearScale));
    for (int n = 1; n <= m_nParameters; ++n)
        add(ParameterKey("$P", n, "S"), name(n - 1, true));
    for (int n = 1; n <= m_nParameters; ++n)
    {
        int type = 0;
        GetParamType(n - 1, type);
        add(ParameterKey("$P", n, "N"), name(n - 1, false));
        add(ParameterKey("$P", n, "E"), AmplificationValue(n - 1));
        add(ParameterKey("ZRV$PARAM", n, "TYPE"), Number(type));
    }
    for (const auto& [channel, parameter] : m_ChannelMap)
        add(ParameterKey("ZRV$CHAN", channel, "TOPARAM"), ChannelMapValue(channel, parameter));
    add("$DATE", FcsDate(m_TimeStamp));
    if (withTotal)
        add("$TOT", Number(events));
    add("ZRV$TIMESCALE", Number(m_nTimeScale));
    add("$BEGINDATA", FixedWidth(dataBegin, kDataOffsetWidth));
    add("$ENDDATA", FixedWidth(dataEnd, kDataOffsetWidth));
    EditParameterKeywords(pairs, withTotal);

    QByteArray text;
    text.reserve(256 + 160 * m_nParameters);
    for (const auto& [keyword, value] : pairs)
    {
        text += keyword;
        text += delimiter;
        text += TextValue(value, delimiter);
        text += delimiter;
    }
    return text;
}

void CZarvoEventRepository::EditParameterKeywords(KeywordPairs&, bool) const {}

// TIME goes into the file as readings, converted on the way out: dividing the matrix in place, as the
// data set writer once did, left TIME in readings for gating and export and divided it a second time when
// the same events were written again (a rewritten data set).
void CZarvoEventRepository::WriteRows(CZarvoFCSFile* file, int first, int events)
{
    const std::size_t rowFloats = static_cast<std::size_t>(m_nParameters);
    if (rowFloats == 0 || events <= 0)
        return;
    int time = -1;
    const bool convert = TimeConversion(time);
    constexpr std::size_t kChunkBytes = std::size_t(4) << 20;
    const std::size_t rowsPerChunk = std::max<std::size_t>(1, kChunkBytes / (rowFloats * sizeof(float)));
    std::vector<float> buffer;
    for (std::size_t done = 0; done < std::size_t(events);)
    {
        const std::size_t rows = std::min(rowsPerChunk, std::size_t(events) - done);
        const float* block = m_pEvents + (std::size_t(first) + done) * rowFloats;
        if (convert)
        {
            buffer.assign(block, block + rows * rowFloats);
            for (std::size_t r = 0; r < rows; ++r)
            {
                float& value = buffer[r * rowFloats + std::size_t(time)];
                value = static_cast<float>(value / m_dTimeStepFactor);
            }
            block = buffer.data();
        }
        file->WriteBlock(block, quint32(rows * rowFloats * sizeof(float)));
        done += rows;
    }
}

// The offsets are known before anything is written (the keywords have fixed widths), so $BEGINDATA is
// written once with its value rather than patched.
int CZarvoEventRepository::WriteEventsFCS(CZarvoFCSFile* file)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    const int stored = m_nEvents.load(std::memory_order_relaxed);
    const int skip = std::clamp(m_nSkipCount, 0, stored);
    m_nSkipCount = 0;
    if (file == nullptr)
        return 1;
    const int events = stored - skip;
    const qint64 start = file->GetPosition();
    ZarvoFcsFormat::Header header;
    char delimiter = '/';
    if (!ReadWriteTarget(file, start, header, delimiter))
        return 1;

    const qint64 dataBytes = qint64(events) * m_nParameters * qint64(sizeof(float));
    const qint64 keywordBytes = ParameterKeywords(delimiter, events, 0, 0, true).size();
    const qint64 dataBegin = header.textEnd + 1 + keywordBytes;
    const qint64 dataEnd = dataBegin + dataBytes - 1;
    if (dataBegin - 1 > ZarvoFcsFormat::kMaxHeaderOffset || dataEnd > kMaxDataOffset)
        return 1;
    const QByteArray text = ParameterKeywords(delimiter, events, dataBegin, dataEnd, true);

    file->Seek(start + header.textEnd + 1, 0);
    file->WriteBlock(text.constData(), quint32(text.size()));
    ZarvoWriteSteps::Reached("events-keywords");
    WriteRows(file, skip, events);
    const QByteArray fields = ZarvoFcsFormat::FormatHeaderField(dataBegin - 1) +
                              ZarvoFcsFormat::FormatHeaderField(dataBegin >= 99999999 ? 0 : dataBegin) +
                              ZarvoFcsFormat::FormatHeaderField(dataEnd + 1 >= 99999999 ? 0 : dataEnd);
    file->Seek(start + 18, 0);
    file->WriteBlock(fields.constData(), quint32(fields.size()));
    return 0;
}

int CZarvoEventRepository::WriteEventParameters(CZarvoFCSFile* file)
{
    if (file == nullptr)
        return 1;
    const qint64 start = file->GetPosition();
    if (StartsEmptyFile() && file->GetLength() == 0)
    {
        // A TEXT readers take: its delimiter first, a $NEXTDATA that ends the chain (and that the next
        // append links), the parameter count last.
        const QByteArray text = "/$NEXTDATA/         0/" + ParameterKeywords('/', 0, 0, 0, false) + "$PAR/" +
                                QByteArray::number(m_nParameters) + "/";
        const qint64 textEnd = kHeaderSize + text.size() - 1;
        if (textEnd > ZarvoFcsFormat::kMaxHeaderOffset)
            return 1;
        const QByteArray fresh = "FCS3.0    " + ZarvoFcsFormat::FormatHeaderField(kHeaderSize) +
                                 ZarvoFcsFormat::FormatHeaderField(textEnd) +
                                 ZarvoFcsFormat::FormatHeaderField(0).repeated(4) + text;
        file->Seek(start, 0);
        file->WriteBlock(fresh.constData(), quint32(fresh.size()));
        return 0;
    }
    ZarvoFcsFormat::Header header;
    char delimiter = '/';
    if (!ReadWriteTarget(file, start, header, delimiter))
        return 1;
    return file->AppendToText(start, header, ParameterKeywords(delimiter, 0, 0, 0, false));
}

void CZarvoEventRepository::ConvertTimeMaxToSec() {}

// The HEADER at the file's position. 0, or 10 with the reason for anything that is not an FCS HEADER of a
// version this reader takes (see VersionRefusal).
int CZarvoEventRepository::DatasetText::ReadHeader(CZarvoFCSFile* file)
{
    start = file->GetPosition();
    const qint64 length = file->GetLength();
    if (start + kHeaderSize > length)
        return Refuse(QStringLiteral("HEADER cut short (%1 bytes)").arg(std::max<qint64>(0, length - start)));
    char bytes[kHeaderSize];
    file->ReadBlock(bytes, kHeaderSize);
    QString problem;
    if (ZarvoFcsFormat::ParseHeader(QByteArrayView(bytes, kHeaderSize), file->GetReadOptions(), header,
                                    problem) != 0)
        return Refuse(problem);
    if (header.version != "FCS2.0" && header.version != "FCS3.0" &&
        !(header.version.startsWith("FCS3.") && file->GetReadOptions().acceptLaterVersions))
        return Refuse(QString::fromLatin1(header.version) + QStringLiteral(" data set"));
    return 0;
}

// The TEXT, read only once it is known to lie inside the file. 0 or 10.
int CZarvoEventRepository::DatasetText::ReadText(CZarvoFCSFile* file)
{
    if (start + header.textEnd >= file->GetLength())
        return Refuse(QStringLiteral("TEXT runs past the end of the file"));
    QByteArray segment(header.textEnd - header.textBegin + 1, Qt::Uninitialized);
    file->Seek(start + header.textBegin, 0);
    file->ReadBlock(segment.data(), quint32(segment.size()));
    delimiter = segment[0];
    if (!ZarvoFcsFormat::SplitText(segment.mid(1), delimiter, file->GetReadOptions().acceptTextPadding,
                                   pairs))
        return Refuse(QStringLiteral("content after the TEXT's last delimiter"));
    index.reserve(qsizetype(pairs.size()));
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        const QByteArray key = pairs[i].keyword.text.toUpper();
        if (!index.contains(key)) // the first occurrence wins
            index.insert(key, int(i));
    }
    return 0;
}

// FCS 3.0 data sets are read, and later 3.x ones where the file's read options take them. An FCS 2.0 data
// set is read when it is one of ours (the engine can write its data sets as FCS 2.0, in the same layout):
// it carries our own keywords. Other programs' FCS 2.0 files are refused. 0 or 10.
int CZarvoEventRepository::DatasetText::VersionRefusal()
{
    if (header.version != "FCS2.0")
        return 0;
    for (const ZarvoFcsFormat::TextPair& pair : pairs)
    {
        if (pair.keyword.text.startsWith("ZRV$"))
            return 0;
    }
    return Refuse(QStringLiteral("FCS2.0 data set"));
}

// $PAR, or the run of $PnS keywords (at most up to current + 10) when it is missing; -1 when neither
// gives a number.
qint64 CZarvoEventRepository::DatasetText::ParameterCount(int current) const
{
    if (Find("$PAR") != nullptr)
    {
        qint64 count = 0;
        return Number("$PAR", count) ? count : -1;
    }
    if (Find("$P1S") == nullptr)
        return -1;
    qint64 count = 1;
    while (count < qint64(current) + 10 && Find(ParameterKey("$P", int(count + 1), "S")) != nullptr)
        ++count;
    return count;
}

// Only 32-bit little-endian floats can go into the matrix as they are. 0, or 10 with what the DATA holds.
int CZarvoEventRepository::DatasetText::FloatEventsRefusal(qint64 parameters)
{
    const QByteArray* type = Find("$DATATYPE");
    const QByteArray kind = type != nullptr ? type->trimmed().toUpper() : QByteArray("F");
    if (kind == "I")
        return Refuse(QStringLiteral("integer data"));
    if (kind == "D")
        return Refuse(QStringLiteral("double-precision data"));
    if (kind != "F")
        return Refuse(QStringLiteral("$DATATYPE %1 data").arg(QString::fromLatin1(kind)));
    const QByteArray* order = Find("$BYTEORD");
    const QByteArray bytes = order != nullptr ? order->trimmed() : QByteArray("1,2,3,4");
    if (bytes == "4,3,2,1")
        return Refuse(QStringLiteral("big-endian data"));
    if (bytes != "1,2,3,4")
        return Refuse(QStringLiteral("byte order %1").arg(QString::fromLatin1(bytes)));
    for (int n = 1; n <= parameters; ++n)
    {
        const QByteArray* bits = Find(ParameterKey("$P", n, "B"));
        if (bits != nullptr && bits->trimmed() != "32")
            return Refuse(QStringLiteral("%1-bit parameter %2").arg(QString::fromLatin1(bits->trimmed())).arg(n));
    }
    return 0;
}

// The pool's pages are not written here: the read writes the rows it fills, and the rest of the capacity
// costs nothing until an acquisition or a later read uses it.
int CZarvoEventRepository::PrepareReadPool(int parameters, int events)
{
    if (parameters != m_nParameters)
    {
        const int configured = m_nPoolSize;
        const std::uint64_t affordable =
            std::max<std::uint64_t>(1, kReadPoolFloats / static_cast<std::uint64_t>(parameters));
        m_nPoolSize = int(std::max<std::uint64_t>(
            std::uint64_t(events), std::min<std::uint64_t>(std::uint64_t(configured), affordable)));
        const int created = CreatePool(parameters, false, false);
        // The configured capacity applies again to the next allocation, an acquisition's included.
        m_nPoolSize = configured;
        if (created != 0)
            return 1;
    }
    if (events > m_nPoolEvents)
    {
        m_nPoolSize = events;
        if (AllocatePool(false) != 0)
            return 1;
    }
    return 0;
}

// Names and types, linear scale, channel map and time scale (steps shared by both readers).
void CZarvoEventRepository::ApplyParameterKeywords(const DatasetText& text, int parameters)
{
    const auto latin = [&](const QByteArray& keyword)
    {
        const QByteArray* value = text.Find(keyword);
        return value ? QString::fromLatin1(*value) : QString();
    };
    for (int n = 1; n <= parameters; ++n)
    {
        qint64 type = 0;
        text.Number(ParameterKey("ZRV$PARAM", n, "TYPE"), type);
        SetParameterName(n - 1, latin(ParameterKey("$P", n, "S")), latin(ParameterKey("$P", n, "N")),
                         type == 2, type == 3);
        ApplyParameterForm(n - 1, text.Find(ParameterKey("$P", n, "E")));
    }

    qint64 scale = 0;
    SetLinearScale(text.Number("$P1R", scale) && scale > 0 && scale <= INT_MAX ? int(scale) : 4096);

    // Every channel the data set maps, however many and with gaps; a data set without a map leaves the
    // one already set (older data sets imply theirs).
    std::map<int, QByteArray> values;
    for (const ZarvoFcsFormat::TextPair& pair : text.pairs)
    {
        const int channel = ChannelOfKeyword(pair.keyword.text);
        if (channel >= 0)
            values.emplace(channel, pair.value.text);
    }
    ApplyChannelMap(values);

    qint64 timeScale = 0;
    if (!text.Number("ZRV$TIMESCALE", timeScale) || timeScale > 600 || SetTimeScale(int(timeScale)) != 0)
        m_nTimeScale = 60;
}

// Everything the file says is checked before the pool is touched: the parameter count against the TEXT
// (each parameter needs keywords of its own), $TOT against the DATA segment, which is checked against the
// file, and the data type against what the matrix holds. A refusal says why (GetLastReadProblem).
int CZarvoEventRepository::ReadEventsFCS(CZarvoFCSFile* file)
{
    m_strReadProblem.clear();
    if (file == nullptr)
        return ReadRefused(1, QStringLiteral("no file"));
    DatasetText text;
    if (text.ReadHeader(file) != 0)
        return ReadRefused(10, text.reason);
    // Another program's data set is refused before the events go; one that is cut short after them.
    const int textRead = text.ReadText(file);
    if (textRead == 0 && text.VersionRefusal() != 0)
        return ReadRefused(10, text.reason);
    ClearAllEvents();
    if (textRead != 0)
        return ReadRefused(10, text.reason);
    const qint64 parameters = text.ParameterCount(m_nParameters);
    if (parameters < 1 || parameters > qint64(text.pairs.size()))
        return ReadRefused(10, ParameterCountProblem(text, parameters));
    if (text.FloatEventsRefusal(parameters) != 0)
        return ReadRefused(10, text.reason);
    ZarvoFcsFormat::DatasetLayout layout;
    QString reason;
    if (ZarvoFcsFormat::ResolveLayout(text.start, text.header, text.delimiter, text.pairs, file->GetLength(),
                                      file->GetReadOptions(), layout, reason) != 0)
        return ReadRefused(10, reason);
    const qint64 dataLength = layout.data.IsPresent() ? layout.data.end - layout.data.begin + 1 : 0;
    const qint64 rowBytes = parameters * qint64(sizeof(float));
    qint64 events = 0;
    if (text.Find("$TOT") != nullptr)
    {
        if (!text.Number("$TOT", events))
            return ReadRefused(10, QStringLiteral("$TOT is not a number"));
    }
    else if (dataLength != 0)
    {
        return ReadRefused(10, QStringLiteral("DATA without $TOT"));
    }
    if (events != 0 && (events > INT_MAX || events != dataLength / rowBytes || dataLength % rowBytes != 0))
        return ReadRefused(10, QStringLiteral("DATA size does not match $TOT x $PAR"));

    if (PrepareReadPool(int(parameters), int(events)) != 0)
        return ReadRefused(1, QStringLiteral("no memory for %1 events of %2 parameters").arg(events).arg(parameters));
    ApplyParameterKeywords(text, int(parameters));
    qint64 stamp = 0;
    if (DatasetTime(text.Find("$DATE"), text.Find("$ETIM"), stamp))
        m_TimeStamp = stamp;
    if (events == 0)
        return 0;

    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    file->Seek(text.start + layout.data.begin, 0);
    char* target = reinterpret_cast<char*>(m_pEvents);
    constexpr qint64 kChunk = qint64(64) << 20;
    for (qint64 done = 0; done < dataLength;)
    {
        const qint64 n = std::min(kChunk, dataLength - done);
        file->ReadBlock(target + done, quint32(n));
        done += n;
    }
    // The events read have met no region or gate yet, whatever the pool's rows held before; words no event
    // ever had are still as mapped, zero.
    const int used = std::min(int(events), m_nWordsUsed);
    std::fill_n(m_pRegionWords, used, 0u);
    std::fill_n(m_pGateWords, used, 0u);
    m_nEvents.store(int(events), std::memory_order_relaxed);
    m_nWordsUsed = std::max(m_nWordsUsed, int(events));

    int time = -1;
    const bool convert = TimeConversion(time);
    if (time >= 0 && time < m_nParameters)
    {
        const std::size_t rowFloats = std::size_t(m_nParameters);
        m_nReadingsProcessed = toReadings(m_pEvents[std::size_t(events - 1) * rowFloats + std::size_t(time)]);
        if (convert)
        {
            for (std::size_t e = 0; e < std::size_t(events); ++e)
            {
                float& value = m_pEvents[e * rowFloats + std::size_t(time)];
                value = static_cast<float>(value * m_dTimeStepFactor);
            }
        }
    }
    return 0;
}

int CZarvoEventRepository::ReadEventParameters(CZarvoFCSFile* file)
{
    m_strReadProblem.clear();
    if (file == nullptr)
        return ReadRefused(1, QStringLiteral("no file"));
    DatasetText text;
    if (text.ReadHeader(file) != 0 || text.ReadText(file) != 0 || text.VersionRefusal() != 0)
        return ReadRefused(10, text.reason);
    if (text.Find("$P1S") == nullptr)
        return 0;
    const qint64 parameters = text.ParameterCount(m_nParameters);
    if (parameters < 1 || parameters > qint64(text.pairs.size()))
        return ReadRefused(10, ParameterCountProblem(text, parameters));
    if (PrepareReadPool(int(parameters), 0) != 0)
        return ReadRefused(1, QStringLiteral("no memory for %1 parameters").arg(parameters));
    ApplyParameterKeywords(text, int(parameters));
    return 0;
}

int CZarvoEventRepository::ReadRefused(int result, const QString& reason)
{
    m_strReadProblem = reason;
    return result;
}

QString CZarvoEventRepository::ParameterCountProblem(const DatasetText& text, qint64 parameters)
{
    if (text.Find("$PAR") == nullptr && text.Find("$P1S") == nullptr)
        return QStringLiteral("no $PAR and no $P1S");
    if (parameters < 0)
        return QStringLiteral("$PAR is not a number");
    if (parameters == 0)
        return QStringLiteral("no parameters");
    return QStringLiteral("$PAR %1 is more than the TEXT describes").arg(parameters);
}

// Rows are copied under the lock and formatted outside it; the text goes out in large blocks, since the
// file is unbuffered. Numbers are formatted as "%f" in the C locale whatever the process's locale.
int CZarvoEventRepository::WriteEventsCSV(CZarvoCSVFile* file)
{
    if (file == nullptr)
        return 1;
    const int parameters = m_nParameters;
    QByteArray out;
    for (int p = 0; p < parameters; ++p)
    {
        QString longName, shortName;
        GetParameterName(p, longName, shortName);
        if (p > 0)
            out += ',';
        out += CsvField(longName.toLatin1());
    }
    out += "\r\n";
    std::vector<float> row(std::size_t(std::max(parameters, 0)));
    const int events = GetNumEvents();
    for (int e = 0; e < events; ++e)
    {
        {
            std::lock_guard<std::recursive_mutex> guard(m_Lock);
            float* values = nullptr;
            if (GetEvent(e, values) != 0 || m_nParameters != parameters)
                break;
            std::copy(values, values + parameters, row.begin());
        }
        for (int p = 0; p < parameters; ++p)
        {
            char number[64];
            const auto done = std::to_chars(number, number + sizeof number, double(row[std::size_t(p)]),
                                            std::chars_format::fixed, 6);
            if (p > 0)
                out += ',';
            out.append(number, done.ec == std::errc() ? done.ptr - number : 0);
        }
        out += "\r\n";
        if (out.size() >= (1 << 20))
        {
            file->WriteBlock(out.constData(), quint32(out.size()));
            out.clear();
        }
    }
    file->WriteBlock(out.constData(), quint32(out.size()));
    return 0;
}
