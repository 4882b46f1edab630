#include "worklist/TWell.h"

#include "worklist/TWorklistPort.h"

#include <cmath>
#include <cstring>

TWell::TWell(TWellArray* owner, uint8_t row, uint8_t column, const QString& sampleId)
    : Owner(owner), Row(row), Column(column), SampleID(sampleId)
{
}

bool TWell::IsChanged(const QString& name) const
{
    // The time is compared with the library's fresh value (0), not with this object's 600: a container
    // the model made counts as changed until it was read from the library.
    return Marker != 0 || MarkerFlag || Acquire || EventsToAcquire != 1000 || TimeToAcquire != 0 ||
           (!name.isEmpty() && SampleID != name) || SaveFCS20 || Replicates != 1 || DilutionFactor != 20.0 ||
           OriginalVolume != 10.0 || StatusI || StatusP;
}

void TWell::ReadProperties()
{
    // Zero-filled, the record names row 0 and column 0, which no container has: a record the library
    // leaves alone is never taken over.
    ZarvoContainerProperties record;
    std::memset(&record, 0, sizeof record);
    WorklistPort().GetContainer(Row, Column, &record);
    if (record.row != Row || record.column != Column)
        return;
    EventsToAcquire = record.eventsToAcquire;
    TimeToAcquire = record.timeToAcquire;
    SampleID = QString::fromLatin1(record.sampleID, static_cast<qsizetype>(strnlen(record.sampleID, sizeof record.sampleID)));
    Acquire = record.acquisitionState != 0;
    SaveFCS20 = record.autoSaveFCS20 != 0;
    Replicates = static_cast<uint8_t>(record.numReplicates);
    DilutionFactor = record.dilutionFactor;
    OriginalVolume = record.originalVolume;
    MixSpeed = record.mixSpeed;
    MixTime = record.mixTime;
}

int32_t TWell::WriteProperties() const
{
    ZarvoContainerProperties record;
    std::memset(&record, 0, sizeof record);
    record.row = Row;
    record.column = Column;
    const QByteArray id = SampleID.toLatin1().left(static_cast<qsizetype>(sizeof record.sampleID) - 1);
    std::memcpy(record.sampleID, id.constData(), static_cast<size_t>(id.size()));
    record.acquisitionState = Acquire ? 1 : 0;
    record.eventsToAcquire = EventsToAcquire;
    record.timeToAcquire = TimeToAcquire;
    record.numReplicates = Replicates;
    record.dilutionFactor = static_cast<float>(DilutionFactor);
    record.originalVolume = static_cast<float>(OriginalVolume);
    record.autoSaveFCS20 = SaveFCS20 ? 1 : 0;
    record.mixSpeed = MixSpeed;
    record.mixTime = MixTime;
    return WorklistPort().SetContainer(&record);
}

QString TWell::StatusLetter() const
{
    if (StatusI)
        return QStringLiteral("I");
    if (StatusP)
        return QStringLiteral("P");
    return QStringLiteral(" ");
}

namespace
{
// The largest values a worklist holds: a file or a form that asks for more is refused by name, not cut.
constexpr int32_t kMostEvents = 200000;
constexpr int32_t kLongestTime = 600;
constexpr int kMostWellReplicates = 8;
constexpr int kMostTubeReplicates = 15;
constexpr double kMostDilution = 100000.0;
constexpr double kMostVolume = 10000000.0;
} // namespace

QString TWell::OutOfRange() const
{
    if (EventsToAcquire < 1 || EventsToAcquire > kMostEvents)
        return QStringLiteral("events to acquire %1").arg(EventsToAcquire);
    if (TimeToAcquire < (Acquire ? 1 : 0) || TimeToAcquire > kLongestTime)
        return QStringLiteral("time to acquire %1").arg(TimeToAcquire);
    // Tubes stand in row 0.
    if (Replicates < 1 || Replicates > (Row == 0 ? kMostTubeReplicates : kMostWellReplicates))
        return QStringLiteral("replicates %1").arg(int(Replicates));
    if (!std::isfinite(DilutionFactor) || DilutionFactor <= 0.0 || DilutionFactor > kMostDilution)
        return QStringLiteral("dilution factor %1").arg(DilutionFactor);
    if (!std::isfinite(OriginalVolume) || OriginalVolume <= 0.0 || OriginalVolume > kMostVolume)
        return QStringLiteral("original volume %1").arg(OriginalVolume);
    return {};
}
