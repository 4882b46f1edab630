/*
 * Presents the engine's active event repository as a run. The raw events are only a view of the
 * repository's matrix, while the compensated events and the word per event live in arrays owned
 * here. updateParameters rebuilds the layout and starts compensation over; takeEvents renews the
 * view, grows the arrays and compensates what is new, and refresh, parameter and
 * updateCompensatedEvents go through it. They share mCompensatedCount, which must go back to 0
 * whenever the layout, the matrix or the events change. The settings getters ask the engine or the
 * manager at the time of the call and have fallbacks for when there is none.
 */
#include "acq/TAcqRunItem.h"

#include "acq/TAcqManager.h"
#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "model/CZarvoEventTransform2.h"
#include "model/TSession.h"
#include "acq/TAcqThresholdRegion.h"

#include <QUuid>

#include <algorithm>

namespace
{
// Fewer channel names than this are never asked for, whatever the driver reports.
constexpr int kMinChannels = 4;
// Room for this many events before the first growth.
constexpr int kInitialEvents = 4096;

// The size to grow to: at least needed, else double the current size, but never past the repository's
// capacity, which no acquisition exceeds.
qsizetype grownSize(qsizetype current, qsizetype needed, qsizetype capacity)
{
    // From 0 events the first size is 4096. With 4096 held, 5000 needed and a capacity of 10000 it
    // is 8192; at 9000 needed, doubling gives 16384 and the capacity cuts it to 10000.
    qsizetype size = std::max<qsizetype>(current * 2, kInitialEvents);
    // A capacity of 0 or less sets no cap.
    if (capacity > 0)
        size = std::min(size, capacity);
    // needed wins even over the capacity, so the caller's events fit whatever the repository
    // reports.
    return std::max(needed, size);
}
} // namespace

TAcqRunItem::TAcqRunItem(TAcqManager* manager)
    : mManager(manager)
    , mEngine(manager ? manager->engine() : nullptr)
{
    setRunItem(this);
    // No session exists for the run yet, so no compensation is bound. With an active repository
    // this call already reaches the manager's parametersChanged, before the threshold region below
    // is in place.
    updateParameters(nullptr);
    // The region held so far gives way to one that knows the manager; it is deleted first because
    // the pointer is overwritten.
    delete mThresholdRegion;
    mThresholdRegion = new TAcqThresholdRegion(this, manager);
    mThresholdRegion->setIndex(0);
}

TAcqThresholdRegion* TAcqRunItem::acqThresholdRegion() const
{
    // Null when mThresholdRegion is null or of another class.
    return qobject_cast<TAcqThresholdRegion*>(mThresholdRegion);
}

TAcqRunItem::~TAcqRunItem() = default;

CZarvoEventRepository* TAcqRunItem::repository() const
{
    return mEngine ? mEngine->GetActiveEventRepository() : nullptr;
}

void TAcqRunItem::updateParameters(TSession* session)
{
    CZarvoEventRepository* repository = this->repository();
    mRawParameters.clear();
    mParameters.clear();
    if (!repository)
    {
        // Without a repository the counts and sizes go to zero together, so nothing reads events
        // by an old layout. The channel lists keep their last content and the manager is not
        // notified.
        mRawEvents.clear();
        mEvents.clear();
        mEventCount = 0;
        mRawEventSize = 0;
        mEventSize = 0;
        mCompensatedCount = 0;
        return;
    }
    // Connected once per repository. The QPointer turns null when the repository is destroyed, so
    // a new one at the same address is still connected.
    if (mWatchedRepository != repository)
    {
        if (mWatchedRepository)
            disconnect(mWatchedRepository, nullptr, this, nullptr);
        mWatchedRepository = repository;
        // A direct connection runs in the emitting thread, so the flag is up before the emitter
        // goes on. That is why it is atomic and why the slot touches nothing else.
        connect(repository, &CZarvoEventRepository::AllEventsCleared, this, [this] { mEventsCleared = true; },
                Qt::DirectConnection);
    }
    const int n = repository->GetNumParameters();
    // A raw event is one 4-byte float per parameter: 12 parameters make 48 bytes, and parameter 3
    // starts at byte 12.
    mRawEventSize = 4 * n;
    for (int i = 0; i < n; ++i)
    {
        // The repository gives the label first ("$P%dS") and the name plots address second ("$P%dN").
        QString name;
        QString shortName;
        repository->GetParameterName(i, shortName, name);
        int channel = -1;
        repository->GetChannelForParam(i, channel);
        TParamInfo info;
        info.bits = 32;
        info.bytes = 4;
        info.byteOffset = int16_t(4 * i);
        const bool time = name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0;
        info.range = time ? repository->GetTimeScale() : repository->GetLinearScale();
        info.logOffset = 0.0;
        info.decades = 0.0;
        info.name = name;
        info.shortName = shortName;
        info.detectorChannel = int16_t(channel);
        info.tag = 0;
        mRawParameters.append(info);
    }
    buildParameterNames();
    mEventSize = 0;
    // Summed over the displayed parameters, whose number may differ from the raw ones;
    // mRawEventSize must not be used to step through mEvents.
    for (const TParamInfo& info : std::as_const(mParameters))
        mEventSize += info.bytes;
    // The layout changed: every event is compensated again.
    mCompensatedCount = 0;
    mEvents.clear();
    // Has to precede takeEvents, which compensates with whatever transform is bound by then. A
    // transform already bound is kept.
    if (session && !eventTransform())
        applyCompensationFromKeywords(session);
    takeEvents();

    const int channels = std::max(mManager ? mManager->driverChannelCount() : 0, kMinChannels);
    mChannelNames.clear();
    mChannelIndexes.clear();
    for (int c = 0; c < channels; ++c)
    {
        // The length is bounded by the buffer, so a name that fills all 10 bytes without a
        // terminator is still read within it.
        char buffer[10] = {};
        mEngine->GetChannelName(c, buffer, int(sizeof buffer));
        QString name = QString::fromLatin1(buffer, int(qstrnlen(buffer, sizeof buffer)));
        if (name == QLatin1String("YLW"))
            name = QStringLiteral("YEL");
        // Nameless channels are left out of both lists, so a position is not a channel number:
        // with channel 1 nameless, position 1 holds channel 2.
        if (!name.isEmpty())
        {
            mChannelNames.append(name);
            mChannelIndexes.append(c);
        }
    }
    // Notified last, when parameters, events and channel lists agree again.
    if (mManager)
        mManager->parametersChanged();
}

// The repository may move its matrix when it grows or is created again, so the pointer is never kept
// across calls; the own arrays grow with the events instead of being sized for a fixed maximum.
void TAcqRunItem::takeEvents()
{
    CZarvoEventRepository* repository = this->repository();
    const float* raw = repository ? repository->GetEventList() : nullptr;
    if (!raw || mRawParameters.isEmpty())
    {
        mRawEvents.clear();
        mEventCount = 0;
        mCompensatedCount = 0;
        return;
    }
    // Events dropped (and perhaps replaced) since the last look are all compensated again.
    if (mEventsCleared.exchange(false))
        mCompensatedCount = 0;
    // Read after the flag was taken down: a clear that comes later raises it again and is handled
    // by the next call.
    const int count = std::max(repository->GetNumEvents(), 0);
    // fromRawData copies nothing. The bytes stay the repository's, and the view must be renewed
    // before each use.
    mRawEvents = QByteArray::fromRawData(reinterpret_cast<const char*>(raw), qsizetype(count) * mRawEventSize);
    // Fewer events than were compensated means the old results belong to other events.
    if (count < mCompensatedCount)
        mCompensatedCount = 0;
    const qsizetype capacity = repository->GetCapacity();
    if (mEventWords.size() < count)
        mEventWords.resize(grownSize(mEventWords.size(), count, capacity));
    const qsizetype bytes = qsizetype(count) * mEventSize;
    // mEvents is measured in events for the growth: at 48 bytes per event, 196608 bytes are 4096
    // events, and 5000 needed make it 8192 events or 393216 bytes. The inner max avoids a division
    // by zero for an empty layout. Sharing with the raw view also forces a resize, so the results
    // get a buffer of their own.
    if (mEvents.size() < bytes || mEvents.isSharedWith(mRawEvents))
        mEvents.resize(grownSize(mEvents.size() / std::max(mEventSize, 1), count, capacity) * mEventSize);
    mEventCount = count;
    // Only the new tail is computed: with 1000 done and 1200 present, events 1000 to 1199.
    if (mCompensatedCount < count)
        compensate(std::max(mCompensatedCount, 0), count);
}

void TAcqRunItem::compensate(int start, int end)
{
    CZarvoEventTransform2* transform = eventTransform();
    // The transform must read as many values as a raw event has and write as many as a displayed
    // one. On a mismatch mCompensatedCount stays, so the same events are tried again at the next
    // take.
    if (!transform || end <= start || transform->size() != rawParameterCount() ||
        transform->stride() != parameterCount())
        return;
    // The end comes before the start in this call, and both pointers address event 0, not the
    // start event.
    transform->transform(end, start, reinterpret_cast<const float*>(mRawEvents.constData()),
                         reinterpret_cast<float*>(mEvents.data()), true, true);
    mCompensatedCount = end;
}

void TAcqRunItem::refresh()
{
    takeEvents();
}

void TAcqRunItem::updateCompensatedEvents(bool force)
{
    takeEvents();
    // takeEvents handled only events not yet compensated; this recomputes those already done. With
    // a limit of 300 and 1000 events it covers 300 to 999; a limit beyond the count leaves an
    // empty range.
    if (eventTransform() && (mCompensationPending || force))
        compensate(std::min(std::max(mEventLimit, 0), mEventCount), mEventCount);
    mCompensationPending = false;
}

// Iterators take the data pointer from here: the events are taken again first.
TParamInfo TAcqRunItem::parameter(int index) const
{
    // The override is const but taking events changes the arrays. It may also move them, so a data
    // pointer from an earlier call must not be kept.
    const_cast<TAcqRunItem*>(this)->takeEvents();
    TParamInfo info = TRunItem::parameter(index);
    if (!eventTransform())
        info.data = nullptr; // nothing is compensated into the displayed layout yet
    return info;
}

int TAcqRunItem::eventCount() const
{
    return mEventCount;
}

quint32* TAcqRunItem::eventWords() const
{
    // Valid until takeEvents next grows the array; null before the first event was taken.
    return mEventWords.isEmpty() ? nullptr : mEventWords.data();
}

void TAcqRunItem::limitEvents(int count)
{
    setEventLimit(count);
}

bool TAcqRunItem::setParameterShortName(int index, const QString& text)
{
    if (index < 0 || index >= mRawParameters.size())
        return false;
    TParamInfo& info = mRawParameters[index];
    info.shortName = text;
    if (CZarvoEventRepository* repository = this->repository())
    {
        int type = 0;
        repository->GetParamType(index, type);
        // The type is read first and handed back as the two flags, so that a new label does not
        // alter it. The label goes before the name, as in GetParameterName.
        repository->SetParameterName(index, text, info.name, int(info.detectorChannel), type == 2, type == 3);
    }
    emit signalParameterShortNameChanged(index);
    return true;
}

void TAcqRunItem::bindNewTransform(TSession* session, const QString& uuid)
{
    CZarvoEventTransform2* transform = session->createTransform(QString(), uuid);
    if (transform)
        setUpNewTransform(transform);
}

void TAcqRunItem::applyCompensationFromKeywords(TSession* session)
{
    if (!session)
        return;
    // An empty list and a null last entry both lead to a new transform under a random UUID.
    if (!session->transforms().empty() && session->transforms().back())
        setEventTransform(session->transforms().back());
    else
        bindNewTransform(session, QUuid::createUuid().toString());
    mCompensatedCount = 0;
}

void TAcqRunItem::applyEngineCompensation(TSession* session)
{
    if (!session || !mEngine)
        return;
    QString spillover;
    QString uuid;
    mEngine->GetCompensationMatrixSettings(spillover, uuid);
    applySpillover(session, spillover, uuid);
}

void TAcqRunItem::applySpillover(TSession* session, const QString& spillover, const QString& uuid)
{
    if (!session || spillover.isEmpty() || uuid.isEmpty())
        return;
    // Looking up the UUID first lets a repeated call reuse the session's transform. The transform
    // is bound before the matrix is loaded, so the matrix goes to the right one.
    if (CZarvoEventTransform2* transform = session->findTransform(uuid))
        setEventTransform(transform);
    else
        bindNewTransform(session, uuid);
    setSpilloverMatrix(spillover);
    mCompensatedCount = 0;
    // Forced, so the events are recomputed even when no change is marked pending.
    updateCompensatedEvents(true);
}

bool TAcqRunItem::isAreaModeEnabled() const
{
    return mManager ? mManager->isAreaModeEnabled() : false;
}

double TAcqRunItem::capillaryRunSpeed() const
{
    int speed = 5;
    if (mEngine)
        mEngine->GetCapillaryRunSpeed(speed);
    return speed;
}

int TAcqRunItem::thresholdParameterIndex() const
{
    CZarvoEventDetection* detection = mEngine ? mEngine->GetEventDetectionEngine() : nullptr;
    // This is a detector channel, not a position in the parameter list; thresholdParameterName
    // does the conversion.
    return detection ? detection->GetMasterChannel() : 7;
}

QString TAcqRunItem::thresholdParameterName() const
{
    CZarvoEventRepository* repository = this->repository();
    if (!repository)
        return QString();
    int parameter = -1;
    // Both a result of 0 and an index that was really filled in are required; otherwise the name
    // stays empty.
    if (repository->GetParamsForChannel(thresholdParameterIndex(), parameter) != 0 || parameter < 0)
        return QString();
    QString name;
    QString shortName;
    repository->GetParameterName(parameter, shortName, name);
    return name;
}

int TAcqRunItem::thresholdValue() const
{
    CZarvoEventDetection* detection = mEngine ? mEngine->GetEventDetectionEngine() : nullptr;
    return detection ? int(detection->GetMasterThreshold()) : 100;
}

bool TAcqRunItem::isHighVoltageSet(int channel) const
{
    // Without an engine each channel reads as set.
    return mEngine ? mEngine->IsHighCalibrationVoltageSet(channel) : true;
}

int TAcqRunItem::channelForAreaWidth() const
{
    CZarvoEventDetection* detection = mEngine ? mEngine->GetEventDetectionEngine() : nullptr;
    return detection ? detection->GetChannelForAreaWidthCalc() : -1;
}

int TAcqRunItem::areaScale() const
{
    CZarvoEventDetection* detection = mEngine ? mEngine->GetEventDetectionEngine() : nullptr;
    return detection ? detection->GetAreaScale() : 500;
}

int TAcqRunItem::widthScale() const
{
    CZarvoEventDetection* detection = mEngine ? mEngine->GetEventDetectionEngine() : nullptr;
    return detection ? detection->GetWidthScale() : 500;
}

int TAcqRunItem::timeScale() const
{
    CZarvoEventRepository* repository = this->repository();
    return repository ? repository->GetTimeScale() : 60;
}

void TAcqRunItem::setTimeScale(int value)
{
    if (CZarvoEventRepository* repository = this->repository())
        repository->SetTimeScale(value);
}

int TAcqRunItem::refreshRate() const
{
    return mManager ? mManager->refreshRate() : 0;
}

QString TAcqRunItem::serialNumber() const
{
    QString serial;
    if (CZarvoInstrumentDriver* driver = mEngine ? mEngine->GetInstrumentDriver() : nullptr)
        driver->GetSerialNumber(serial);
    return serial;
}

bool TAcqRunItem::isFirstLaserActive() const
{
    return mManager && mManager->isLaserActive(0);
}

bool TAcqRunItem::isSecondLaserActive() const
{
    return mManager && mManager->isLaserActive(1);
}

bool TAcqRunItem::isThirdLaserActive() const
{
    return mManager && mManager->isLaserActive(2);
}

int TAcqRunItem::instrumentType() const
{
    return mManager ? mManager->instrumentType() : 9;
}

void TAcqRunItem::thresholdChannels(QStringList& names, QList<int>& indices) const
{
    // The lists run in parallel: names[i] belongs to channel indices[i].
    names = mChannelNames;
    indices = mChannelIndexes;
}

void TAcqRunItem::areaWidthChannels(QStringList& names, QList<int>& indices) const
{
    names = mChannelNames;
    indices = mChannelIndexes;
}
