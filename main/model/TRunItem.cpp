#include "model/TRunItem.h"

#include "model/TEventLog.h"
#include "kit/TBackgroundRelease.h"

#include "model/CZarvoEventTransform2.h"
#include "model/TReadOnlyFile.h"
#include "model/TSession.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TThresholdRegion.h"

#include <QCoreApplication>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace
{
const Qt::ItemFlags kRunItemFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;

// A parameter is logarithmic above this many decades; 0 decades is a plain linear value.
constexpr double kLogDecades = 0.1;

// The high-voltage flag that each detector channel number uses.
constexpr int kHighVoltageFlagOfChannel[] = {0, 1, 2, 3, 4, 5, 4, 2, 0, 1, 1, 4, 6};

struct ChannelEntry
{
    const char* name;
    int number;
    int red, green, blue;
};

constexpr ChannelEntry kChannels[] = {
    {"BLU-V", 0, 35, 45, 235},  {"GRN-V", 1, 40, 132, 82},  {"YEL-V", 2, 190, 176, 57},
    {"RED-V", 3, 190, 57, 120}, {"GRN-B", 4, 78, 206, 62},  {"YEL-B", 5, 247, 245, 49},
    {"RED-B", 6, 255, 20, 20},  {"NIR-B", 7, 167, 6, 6},    {"RED-R", 8, 178, 6, 63},
    {"NIR-R", 9, 179, 8, 121},
};

// Older files name the detectors without their laser.
constexpr std::pair<const char*, const char*> kChannelAliases[] = {
    {"GRN", "GRN-B"},  {"YEL", "YEL-B"},  {"RED", "RED-B"}, {"NIR", "NIR-B"},
    {"RED2", "RED-R"}, {"RD2", "RED-R"},  {"NIR2", "NIR-R"}, {"NR2", "NIR-R"},
};

struct ChannelTables
{
    QHash<QString, int> numbers;
    QHash<QString, QColor> colours;

    ChannelTables()
    {
        for (const ChannelEntry& entry : kChannels)
        {
            numbers.insert(QLatin1String(entry.name), entry.number);
            colours.insert(QLatin1String(entry.name), QColor(entry.red, entry.green, entry.blue));
        }
        for (const auto& [alias, channel] : kChannelAliases)
        {
            numbers.insert(QLatin1String(alias), numbers.value(QLatin1String(channel)));
            colours.insert(QLatin1String(alias), colours.value(QLatin1String(channel)));
        }
    }
};

const ChannelTables& channelTables()
{
    static const ChannelTables tables;
    return tables;
}

// Replaces the last occurrence of `from` (found without regard to case) by `to`; false when there is none.
bool replaceLast(QString& text, const QString& from, const QString& to)
{
    const qsizetype at = text.lastIndexOf(from, -1, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

// The name of the program's own logarithm of a linear parameter.
QString logNameOf(const QString& linearName)
{
    QString name = linearName;
    replaceLast(name, QStringLiteral("-HLin"), QStringLiteral("-HLog"));
    if (!replaceLast(name, QStringLiteral("-ALin"), QStringLiteral("-ALog")))
    {
        if (name.endsWith(QLatin1String("-W")))
            name += QLatin1String("Log");
        else if (name.endsWith(QLatin1String("-WLin")))
            name.replace(name.size() - 5, 5, QStringLiteral("-WLog"));
    }
    return name;
}

bool isTimeName(const QString& name)
{
    return name.compare(QLatin1String("TIME"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("TimeMax"), Qt::CaseInsensitive) == 0;
}
} // namespace

TRunItem::TRunItem()
{
    setFlags(kRunItemFlags);
    // A run is its own group item: what an item forwards to its run reaches the run itself.
    TGroupItem::setRunItem(this);
    mSampleId = QCoreApplication::translate("TRunItem", "blank");
    TParamInfo& nullInfo = TParamInfo::nullParameter();
    nullInfo.name = QCoreApplication::translate("TRunItem", "<NULL>");
    nullInfo.shortName = QCoreApplication::translate("TRunItem", "<Select parameter>");
    mThresholdRegion = new TThresholdRegion(this);
    mThresholdRegion->setIndex(0);
}

// The run's ties to itself go first: the base's end would otherwise reach a slot of a half-gone object.
TRunItem::~TRunItem()
{
    disconnect(this, nullptr, this, nullptr);
    // A million events are given back to the system by another thread, not while the window closes.
    TBackgroundRelease::release(mEvents);
    TBackgroundRelease::release(mRawEvents);
    TBackgroundRelease::release(mRawColumns);
}

bool TRunItem::isRunItem() const
{
    return true;
}

TThresholdRegion* TRunItem::thresholdRegion() const
{
    return mThresholdRegion;
}

double TRunItem::acquiredVolume() const
{
    return mAcquiredVolume;
}

double TRunItem::quantity() const
{
    return mQuantity;
}

QString TRunItem::runText() const
{
    return mRunText;
}

// Bound to itself for good.
void TRunItem::setRunItem(TRunItem*)
{
}

void TRunItem::slotRunItemDeleted()
{
}

QString TRunItem::filePath() const
{
    return mFilePath;
}

TParamInfo TRunItem::parameterByName(const QString& name) const
{
    return parameter(parameterIndex(name));
}

TParamInfo TRunItem::parameter(int index) const
{
    if (index < 0 || index >= mParameters.size())
        return TParamInfo::nullParameter();
    TParamInfo info = mParameters[index];
    info.data = mEvents.isNull() ? nullptr : mEvents.constData();
    return info;
}

// A log variant named by appending "Log" to a name without the suite's suffixes: its last five
// characters are no pulse suffix.
bool TRunItem::hasAppendedLogName(const TParamInfo& info) const
{
    if (!(info.decades > kLogDecades) || info.sourceIndex < 0 || info.sourceIndex >= mRawParameters.size())
        return false;
    const QString& linear = mRawParameters[info.sourceIndex].name;
    return !linear.isEmpty() && logNameOf(linear) == linear &&
           info.name.startsWith(linear + QLatin1String("Log"));
}

QString TRunItem::channelLabel(int channel) const
{
    for (const TParamInfo& info : mParameters)
    {
        if (info.detectorChannel == channel && info.name.size() > 5 && !hasAppendedLogName(info))
            return info.name.left(info.name.size() - 5);
    }
    return {};
}

QString TRunItem::parameterName(int index) const
{
    return index >= 0 && index < mParameters.size() ? mParameters[index].name : QString();
}

QString TRunItem::shortNameOf(const QString& name) const
{
    return parameterShortName(parameterIndex(name));
}

QString TRunItem::parameterShortName(int index) const
{
    return index >= 0 && index < mParameters.size() ? mParameters[index].shortName : QString();
}

// A parameter read from the file keeps its short name in its $PnS keyword too, so that the run writes it.
bool TRunItem::setParameterShortName(int index, const QString& text)
{
    if (index < 0 || index >= mParameters.size())
        return false;
    TParamInfo& info = mParameters[index];
    if (info.shortName == text)
        return true;
    info.shortName = text;
    const int rawIndex = rawParameterIndex(info.name);
    if (rawIndex >= 0)
    {
        mRawParameters[rawIndex].shortName = text;
        mKeywords.insert(QStringLiteral("$P%1S").arg(rawIndex + 1), text);
    }
    markChanged();
    return true;
}

int TRunItem::indexByName(const QVector<TParamInfo>& list, const QString& name) const
{
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < list.size(); ++i)
    {
        if (list[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TRunItem::parameterIndex(const QString& name) const
{
    return indexByName(mParameters, name);
}

void TRunItem::setParameterRange(int index, double value)
{
    if (index < 0 || index >= mParameters.size())
        return;
    mParameters[index].range = value;
    emit signalParameterChanged(index);
    setFlag(true);
}

QString TRunItem::linearPartnerName(const QString& name) const
{
    const int index = parameterIndex(name);
    if (index < 0)
        return {};
    const TParamInfo& info = mParameters[index];
    if (info.decades == 0.0)
        return name;
    if (info.sourceIndex < 0 || info.sourceIndex >= mRawParameters.size())
        return {};
    const TParamInfo& raw = mRawParameters[info.sourceIndex];
    return raw.decades == 0.0 ? raw.name : QString();
}

int TRunItem::linearParameterIndex(int index) const
{
    if (index < 0 || index >= mParameters.size())
        return -1;
    if (mParameters[index].decades < kLogDecades)
        return index;
    for (int i = 0; i < mParameters.size(); ++i)
    {
        if (mParameters[i].sourceIndex == mParameters[index].sourceIndex && mParameters[i].decades < kLogDecades)
            return i;
    }
    return -1;
}

// The partner is looked for by source, then by detector, then by the naming convention.
QString TRunItem::logPartnerName(const QString& name) const
{
    if (name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
        return {};
    const int index = parameterIndex(name);
    if (index < 0)
        return {};
    const TParamInfo& info = mParameters[index];
    if (info.decades != 0.0)
        return name;
    if (info.sourceIndex >= 0)
    {
        for (int i = 0; i < mParameters.size(); ++i)
        {
            if (i != index && mParameters[i].sourceIndex == info.sourceIndex && mParameters[i].decades != 0.0)
                return mParameters[i].name;
        }
    }
    if (info.detectorChannel >= 0)
    {
        for (int i = 0; i < mParameters.size(); ++i)
        {
            if (i != index && mParameters[i].detectorChannel == info.detectorChannel &&
                mParameters[i].decades != 0.0)
                return mParameters[i].name;
        }
    }
    if (name.endsWith(QLatin1String("Lin")))
    {
        const QString logName = name.left(name.size() - 3) + QLatin1String("Log");
        const int logIndex = parameterIndex(logName);
        if (logIndex >= 0 && mParameters[logIndex].decades != 0.0)
            return mParameters[logIndex].name;
    }
    return {};
}

// A file without any $PnS has its raw parameters renamed "Pn" on reading while the parameters shown keep
// the file's names: without the shown name in their place, the lists of parameters to choose would be empty.
QStringList TRunItem::rawParameterNames(bool all) const
{
    QStringList names;
    for (int i = 0; i < mRawParameters.size(); ++i)
    {
        const TParamInfo& info = mRawParameters[i];
        if (all || linearPartnerName(info.name) == info.name)
            names.append(info.name);
        else if (info.name == QStringLiteral("P%1").arg(i + 1) && parameterIndex(info.name) < 0 &&
                 i < mRawToLinear.size() && mRawToLinear[i] >= 0 && mRawToLinear[i] < mParameters.size())
            names.append(mParameters[mRawToLinear[i]].name);
    }
    return names;
}

QStringList TRunItem::parameterShortNames() const
{
    QStringList names;
    for (const TParamInfo& info : mParameters)
        names.append(info.shortName);
    return names;
}

QStringList TRunItem::missingParameters(const QStringList& names) const
{
    QStringList rawNames;
    for (const TParamInfo& info : mRawParameters)
        rawNames.append(info.name);
    QStringList missing;
    for (const QString& name : names)
    {
        if (!rawNames.contains(name, Qt::CaseSensitive))
            missing.append(name);
    }
    return missing;
}

TParamInfo TRunItem::rawParameterByName(const QString& name) const
{
    return rawParameter(rawParameterIndex(name));
}

TParamInfo TRunItem::rawParameter(int index) const
{
    if (index < 0 || index >= mRawParameters.size())
        return TParamInfo::nullParameter();
    TParamInfo info = mRawParameters[index];
    info.data = nullptr;
    return info;
}

int TRunItem::rawParameterIndex(const QString& name) const
{
    return indexByName(mRawParameters, name);
}

CZarvoEventTransform2* TRunItem::eventTransform() const
{
    return mTransformGuard ? mTransform : nullptr;
}

int TRunItem::eventCount() const
{
    return mEventCount;
}

int TRunItem::eventSize() const
{
    return mEventSize;
}

int TRunItem::rawEventSize() const
{
    return mRawEventSize;
}

// Only the acquisition run limits its events.
void TRunItem::limitEvents(int)
{
}

int TRunItem::parameterCount() const
{
    return int(mParameters.size());
}

int TRunItem::rawParameterCount() const
{
    return int(mRawParameters.size());
}

void TRunItem::markChanged()
{
    setFlag(true);
    itemChanged();
}

// The ID is stored before the name changes: the group items that follow the name compare it with the ID.
void TRunItem::setSampleId(const QString& sampleId)
{
    mSampleId = sampleId;
    setName(0, sampleId);
    setToolTip(0, sampleId);
    markChanged();
}

void TRunItem::setSampleNumber(const QString& sampleNumber)
{
    mSampleNumber = sampleNumber;
    markChanged();
}

void TRunItem::setDilutionFactor(double value)
{
    mDilutionFactor = value;
    markChanged();
}

void TRunItem::setOriginalVolume(double value)
{
    mOriginalVolume = value;
    markChanged();
}

double TRunItem::capillaryRunSpeed() const
{
    return mPumpSampleSpeed;
}

int TRunItem::thresholdParameterIndex() const
{
    return mThresholdParameterIndex;
}

int TRunItem::thresholdValue() const
{
    return mThresholdValue;
}

QString TRunItem::thresholdParameterName() const
{
    return mThresholdParameterName;
}

void TRunItem::thresholdChannels(QStringList& names, QList<int>& indices) const
{
    names.clear();
    indices.clear();
    names.append(thresholdParameterName());
    indices.append(thresholdParameterIndex());
}

void TRunItem::areaWidthChannels(QStringList& names, QList<int>& indices) const
{
    names.clear();
    indices.clear();
    names.append(channelLabel(channelForAreaWidth()));
    indices.append(channelForAreaWidth());
}

// Several detector channels share one high-voltage supply.
bool TRunItem::isHighVoltageSet(int channel) const
{
    if (channel < 0 || channel >= int(std::size(kHighVoltageFlagOfChannel)))
        return false;
    return mHighVoltageSet[size_t(kHighVoltageFlagOfChannel[channel])];
}

bool TRunItem::hasExtendedRange() const
{
    return mExtendedRange;
}

bool TRunItem::isFirstLaserActive() const
{
    return mLaserActive[0];
}

bool TRunItem::isSecondLaserActive() const
{
    return mLaserActive[1];
}

bool TRunItem::isThirdLaserActive() const
{
    return mLaserActive[2];
}

int TRunItem::channelForAreaWidth() const
{
    return mChannelForAreaWidth;
}

int TRunItem::areaScale() const
{
    return mAreaScale;
}

int TRunItem::widthScale() const
{
    return mWidthScale;
}

int TRunItem::timeScale() const
{
    return mTimeScale;
}

void TRunItem::setTimeScale(int value)
{
    mTimeScale = value;
    markChanged();
}

int TRunItem::refreshRate() const
{
    return mRefreshRate;
}

QString TRunItem::serialNumber() const
{
    return mSerialNumber;
}

QString TRunItem::countGate() const
{
    return mCountGate;
}

int TRunItem::terminationCount() const
{
    return mTerminationCount;
}

QString TRunItem::acquisitionDate() const
{
    return mAcquisitionDate;
}

QString TRunItem::acquisitionTime() const
{
    return mAcquisitionTime;
}

int TRunItem::highConcentrationTrigger() const
{
    return mHighConcentrationTrigger;
}

QString TRunItem::userName() const
{
    return mUserName;
}

QString TRunItem::fullUserName() const
{
    return mFullUserName;
}

QString TRunItem::worklistName() const
{
    return mWorklistName;
}

int TRunItem::errorCount() const
{
    return mErrorCount;
}

void TRunItem::setQuantity(double value)
{
    mQuantity = value;
    markChanged();
}

// A note for the display only: not part of the data set, so the run stays unmodified.
void TRunItem::setRunText(const QString& text)
{
    mRunText = text;
    itemChanged();
}

int TRunItem::instrumentType() const
{
    return mInstrumentType;
}

bool TRunItem::isSingleTubeFile() const
{
    return mSingleTubeFile;
}

bool TRunItem::hasLegacyParameterNames() const
{
    return mLegacyParameterNames;
}

bool TRunItem::isAreaModeEnabled() const
{
    return mAreaModeEnabled;
}

// $CYT carries the program's name and version after the instrument's name, e.g. "Tivan96 Quorla 3.1".
float TRunItem::softwareVersion() const
{
    if (mCytometer.isEmpty())
        return 0.0f;
    const QString marker = mSingleTubeFile ? QStringLiteral(" Fennoxar ") : QStringLiteral(" Quorla ");
    const qsizetype at = mCytometer.indexOf(marker, 0, Qt::CaseSensitive);
    if (at <= 0)
        return 0.0f;
    const QString rest = mCytometer.mid(at + marker.size());
    qsizetype end = 0;
    while (end < rest.size() && !rest.at(end).isLetter())
        ++end;
    bool ok = false;
    const float version = rest.left(end).toFloat(&ok);
    return ok ? version : 0.0f;
}

const char* TRunItem::analysisSegment() const
{
    return mAnalysisText.isNull() ? nullptr : mAnalysisText.constData();
}

int TRunItem::analysisSegmentLength() const
{
    return int(mAnalysisText.size());
}

void TRunItem::notifyShortNameChanged(int index)
{
    emit signalParameterShortNameChanged(index);
}

QString TRunItem::keyword(const QString& name) const
{
    return mKeywords.value(name.toUpper());
}

QStringList TRunItem::keywordNames() const
{
    return mKeywords.keys();
}

void TRunItem::setEventLimit(int count)
{
    mEventLimit = count > eventCount() ? eventCount() : count;
}

void TRunItem::setPlotEventLimit(int count)
{
    mPlotEventLimit = count;
}

// Runs of other instruments are shown as linear values with the program's own logarithm of each; a file's
// own logarithmic parameters are left out, the time parameter goes last.
void TRunItem::buildParameterNames()
{
    mParameters.clear();
    if (mSingleTubeFile)
    {
        // The single-tube instrument's records keep the file's layout.
        for (int i = 0; i < mRawParameters.size(); ++i)
        {
            TParamInfo info = mRawParameters[i];
            info.sourceIndex = int16_t(i);
            mParameters.append(info);
        }
        for (int i = 0; i < mParameters.size(); ++i)
        {
            if (mParameters[i].decades != 0.0)
                continue;
            const int logIndex = parameterIndex(logPartnerName(mParameters[i].name));
            if (logIndex >= 0)
                mParameters[logIndex].sourceIndex = mParameters[i].sourceIndex;
        }
    }
    else
    {
        bool hasTime = false;
        TParamInfo time;
        auto isLinear = [this](int i) {
            return !isTimeName(mRawParameters[i].name) && !(mRawParameters[i].decades > kLogDecades);
        };
        for (int i = 0; i < mRawParameters.size(); ++i)
        {
            if (isTimeName(mRawParameters[i].name))
            {
                hasTime = true;
                time = mRawParameters[i];
                time.bytes = 4;
                time.sourceIndex = int16_t(i);
                time.detectorChannel = -1;
            }
            else if (isLinear(i))
            {
                TParamInfo info = mRawParameters[i];
                info.bytes = 4;
                info.sourceIndex = int16_t(i);
                mParameters.append(info);
            }
        }
        // The name with "Log" appended, numbered when a parameter of the file already bears it.
        auto distinctLogName = [this](const QString& linearName) {
            auto taken = [this](const QString& candidate) {
                auto same = [&candidate](const TParamInfo& info) {
                    return info.name.compare(candidate, Qt::CaseInsensitive) == 0;
                };
                return std::any_of(mRawParameters.cbegin(), mRawParameters.cend(), same) ||
                       std::any_of(mParameters.cbegin(), mParameters.cend(), same);
            };
            QString candidate = linearName + QLatin1String("Log");
            for (int n = 2; taken(candidate); ++n)
                candidate = linearName + QLatin1String("Log") + QString::number(n);
            return candidate;
        };
        for (int i = 0; i < mRawParameters.size(); ++i)
        {
            if (!isLinear(i))
                continue;
            TParamInfo info = mRawParameters[i];
            info.bytes = 4;
            info.sourceIndex = int16_t(i);
            info.logOffset = 1.0;
            info.decades = info.range == 100000.0 ? 5.0 : 4.0;
            const QString oldName = info.name;
            info.name = logNameOf(oldName);
            // Other cytometers' names (FSC-H, FL3) have no suffix to rewrite: a log variant under the same
            // name could never be found, since look-up by name finds the linear one first.
            if (!oldName.isEmpty() && info.name == oldName)
                info.name = distinctLogName(oldName);
            if (!oldName.isEmpty())
                info.shortName.replace(oldName, info.name);
            mParameters.append(info);
        }
        if (hasTime)
            mParameters.append(time);

        int16_t offset = 0;
        for (TParamInfo& info : mParameters)
        {
            info.byteOffset = offset;
            offset = int16_t(offset + info.bytes);
        }

        rebuildRawToParameterMaps();
    }
    mEventSize = 0;
    for (const TParamInfo& info : mParameters)
        mEventSize += info.bytes;
}

void TRunItem::findChannelParameters(int rawIndex, int& linearIndex, int& logIndex) const
{
    linearIndex = -1;
    logIndex = -1;
    for (int i = 0; i < mParameters.size(); ++i)
    {
        const TParamInfo& info = mParameters[i];
        if (info.sourceIndex < 0 || info.sourceIndex != rawIndex)
            continue;
        if (info.decades < kLogDecades)
            linearIndex = i;
        if (info.decades > kLogDecades)
            logIndex = i;
    }
}

// "A01" to "P12" on a plate, "T01" ... for a tube. A run without a position counts as a well error of its
// session, which then recovers the wells from the acquisition log.
bool TRunItem::parseWellPosition()
{
    if (mWellId.isEmpty())
        mWellId = mSampleId;
    const auto fail = [this] {
        if (mSession)
            mSession->addWellError();
        return false;
    };
    if (mWellId.size() < 3)
        return fail();
    const QChar first = mWellId.at(0);
    int row = 0;
    if (first == QLatin1Char('T'))
        row = -1;
    else if (first >= QLatin1Char('A') && first <= QLatin1Char('P'))
        row = first.unicode() - 'A';
    else
        return fail();
    if (!mWellId.at(1).isDigit() || !mWellId.at(2).isDigit())
        return fail();
    setRow(row);
    setColumn(mWellId.mid(1, 2).toInt() - 1);
    return true;
}

void TRunItem::slotCompensationChanging()
{
    mCompensationPending = true;
}

const QHash<QString, int>& TRunItem::channelNumbers()
{
    return channelTables().numbers;
}

const QHash<QString, QColor>& TRunItem::channelColours()
{
    return channelTables().colours;
}

// One detector's names through the generations, in the order the instrument settings table tries them:
// the blue-laser instruments' "YEL-B", the older "YEL", and "YLW" as the simulated instruments write it.
QString TRunItem::sameDetectorParameter(const QString& name) const
{
    static const QStringList kDetectors[] = {
        {"YEL-B", "YEL", "YLW"}, {"GRN-B", "GRN"},         {"RED-B", "RED"},
        {"NIR-B", "NIR"},        {"RED-R", "RED2", "RD2"}, {"NIR-R", "NIR2", "NI2", "NR2"},
    };
    // The longest channel name the parameter starts with decides, so "RED-B-HLin" is not "RED" + "-B-HLin".
    const QStringList* family = nullptr;
    QString rest;
    qsizetype longest = 0;
    for (const QStringList& names : kDetectors)
    {
        for (const QString& channel : names)
        {
            if (channel.size() > longest && name.startsWith(channel) &&
                name.mid(channel.size()).startsWith(u'-'))
            {
                family = &names;
                rest = name.mid(channel.size());
                longest = channel.size();
            }
        }
    }
    if (!family)
        return QString();
    if (parameterIndex(name) >= 0)
        return name;
    for (const QString& channel : *family)
    {
        const QString candidate = channel + rest;
        if (parameterIndex(candidate) >= 0)
            return candidate;
    }
    return QString();
}

void TRunItem::rebuildRawToParameterMaps()
{
    mRawToLinear.fill(-1, mRawParameters.size());
    mRawToLog.fill(-1, mRawParameters.size());
    for (int i = 0; i < mParameters.size(); ++i)
    {
        const int source = mParameters[i].sourceIndex;
        if (source < 0 || source >= mRawParameters.size())
            continue;
        (mParameters[i].decades > kLogDecades ? mRawToLog : mRawToLinear)[source] = i;
    }
}

void TRunItem::setEventTransform(CZarvoEventTransform2* transform)
{
    mCompensationPending = false;
    if (CZarvoEventTransform2* old = eventTransform())
    {
        disconnect(old, &CZarvoEventTransform2::signalCompensationChanging, this, &TRunItem::slotCompensationChanging);
        disconnect(old, &CZarvoEventTransform2::signalCompensationChanged, this, &TRunItem::slotUpdateTransform);
    }
    mTransformGuard = nullptr;
    mTransform = nullptr;
    if (!transform)
        return;
    mTransformGuard = transform;
    mTransform = transform;
    mCompensationPending = true;
    connect(transform, &CZarvoEventTransform2::signalCompensationChanging, this, &TRunItem::slotCompensationChanging,
            Qt::DirectConnection);
    connect(transform, &CZarvoEventTransform2::signalCompensationChanged, this, &TRunItem::slotUpdateTransform,
            Qt::DirectConnection);
}

void TRunItem::slotUpdateTransform()
{
    applyCompensation(false);
    emit signalCompensationChanged();
}

// Only the newest plotEventLimit events are shown, so only those are recomputed.
void TRunItem::applyCompensation(bool force)
{
    const bool needed = mCompensationPending || force;
    mCompensationPending = false;
    CZarvoEventTransform2* transform = eventTransform();
    if (!transform || hasLegacyParameterNames() || !needed || mEventCount <= 0)
        return;
    const int rawCount = rawParameterCount();
    const int count = parameterCount();
    if (transform->size() != rawCount || transform->stride() != count)
        return;
    const qint64 rawBytes = qint64(mEventCount) * rawCount * qint64(sizeof(float));
    const qint64 bytes = qint64(mEventCount) * count * qint64(sizeof(float));
    // A run read from a file computes its events again from the file's, a block at a time; the raw values
    // kept in the shown events, about to be overwritten, need the file or a copy of their own.
    if (mRawEvents.size() < rawBytes && mRawFile)
    {
        if (compensateFromFile(transform))
        {
            mRawFromShown.clear();
            mRawColumns = QByteArray();
            return;
        }
        if (mRawFromShown.isEmpty())
            return;
    }
    if (!mRawFromShown.isEmpty())
    {
        try
        {
            mRawEvents = rawEvents();
        }
        catch (const std::bad_alloc&)
        {
            return;
        }
        mRawFromShown.clear();
        mRawColumns = QByteArray();
        mRawFile.reset();
    }
    if (mRawEvents.size() < rawBytes || bytes > std::numeric_limits<qsizetype>::max() / 2)
        return;
    if (mEvents.size() != bytes || mEvents.isSharedWith(mRawEvents))
    {
        // A failed allocation leaves the events as they were rather than ending the program.
        try
        {
            QByteArray events(qsizetype(bytes), '\0');
            mEvents = events;
        }
        catch (const std::bad_alloc&)
        {
            return;
        }
        if (mEvents.size() != bytes)
            return;
    }
    int start = 0;
    if (mPlotEventLimit != 0)
        start = std::max(0, mEventCount - mPlotEventLimit);
    transform->transform(mEventCount, start, reinterpret_cast<const float*>(mRawEvents.constData()),
                         reinterpret_cast<float*>(mEvents.data()), true, true);
}

QByteArray TRunItem::rawEvents() const
{
    if (mRawFromShown.isEmpty() && !mRawFile)
        return mRawEvents;
    QByteArray raw(qsizetype(mEventCount) * mRawEventSize, Qt::Uninitialized);
    if (!gatherRawEvents(0, mEventCount, raw.data()))
        return QByteArray();
    return raw;
}

bool TRunItem::gatherRawEvents(qint64 first, qint64 count, char* target) const
{
    if (mRawFromShown.isEmpty())
    {
        if (!mRawFile)
        {
            if (mRawEvents.size() < (first + count) * mRawEventSize)
                return false;
            std::memcpy(target, mRawEvents.constData() + first * mRawEventSize, size_t(count * mRawEventSize));
            return true;
        }
        // The file's bytes end where the floats end, and are converted in place.
        const qint64 fileBytes = count * mFileEventSize;
        if (!mRawFile->read(mDataSetOffset + mDataBegin + first * mFileEventSize,
                            target + count * mRawEventSize - fileBytes, fileBytes))
        {
            traceRawFileChanged();
            return false;
        }
        convertFileEvents(target, count);
        return true;
    }
    const qsizetype n = mRawFromShown.size();
    const qsizetype m = mEventSize / qsizetype(sizeof(float));
    const qsizetype k = std::count(mRawFromShown.cbegin(), mRawFromShown.cend(), -1);
    const float* shown = reinterpret_cast<const float*>(mEvents.constData()) + first * m;
    const float* kept = reinterpret_cast<const float*>(mRawColumns.constData()) + first * k;
    float* raw = reinterpret_cast<float*>(target);
    for (qint64 e = 0; e < count; ++e, shown += m, kept += k, raw += n)
    {
        qsizetype j = 0;
        for (qsizetype i = 0; i < n; ++i)
            raw[i] = mRawFromShown[i] >= 0 ? shown[mRawFromShown[i]] : kept[j++];
    }
    return true;
}

// The shown events computed again by transform from the file's events; false, told in the trace, when the
// file changed since it was read (the shown events are then as they were) or is shorter than it was (the
// reader tells that, and the events are those computed up to there).
bool TRunItem::compensateFromFile(CZarvoEventTransform2* transform)
{
    if (!mRawFile->unchanged())
    {
        traceRawFileChanged();
        mRecomputeFailure = tr("The events of %1 cannot be read again: %2 changed since it was opened. Open it "
                               "again.")
                                .arg(mSampleId, mRawFile->path());
        return false;
    }
    // A descriptor held while the events are read: the file may have given its own up, and opens again.
    const TReadOnlyFile::Lease held = mRawFile->lease();
    if (!held)
    {
        traceRawFileChanged();
        mRecomputeFailure = tr("The events of %1 cannot be read again: %2 cannot be opened as it was. Open it "
                               "again.")
                                .arg(mSampleId, mRawFile->path());
        return false;
    }
    transform->isIdentity(); // makes the matrix, so that several threads may transform at once
    return streamShownEvents(held.handle(), nullptr, transform, false, true) == 0;
}

QString TRunItem::takeRecomputeFailure()
{
    return std::exchange(mRecomputeFailure, QString());
}

void TRunItem::traceRawFileChanged() const
{
    traceLine(QStringLiteral("ERROR: the events of %1 cannot be read again: %2 changed since it was opened. "
                             "Open it again.")
                  .arg(mSampleId, mRawFile->path()));
}

// The matrix names channels by their $PnN. A file without any $PnS had its raw parameters renamed "Pn" on
// reading, the former name kept as short name: without looking there, such a file's own spill-over would
// name no channel and its events would stay uncompensated.
int TRunItem::spilloverParameterIndex(const QString& name) const
{
    const int index = rawParameterIndex(name);
    if (index >= 0)
        return index;
    for (int i = 0; i < mRawParameters.size(); ++i)
    {
        if (mRawParameters[i].name == QStringLiteral("P%1").arg(i + 1) && mRawParameters[i].shortName == name)
            return i;
    }
    return -1;
}

// The names of other cytometers' matrices are their files' $PnN, which the reader may have renamed ("FL1-A"
// became "FL1-ALin"); the program's current names are tried last.
int TRunItem::fileSpilloverIndex(const QString& name) const
{
    for (Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive})
    {
        for (int i = 0; i < mFileParameterNames.size() && i < mRawParameters.size(); ++i)
        {
            if (!mFileParameterNames[i].isEmpty() && mFileParameterNames[i].compare(name, sensitivity) == 0)
                return i;
        }
    }
    return spilloverParameterIndex(name);
}

QString TRunItem::fileParameterName(int rawIndex) const
{
    return mFileParameterNames.value(rawIndex);
}

QString TRunItem::shownParameterName(const QString& name) const
{
    if (name.isEmpty())
        return {};
    if (const int index = parameterIndex(name); index >= 0)
        return mParameters[index].name;
    for (Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive})
    {
        for (int i = 0; i < mFileParameterNames.size() && i < mRawToLinear.size(); ++i)
        {
            const int linear = mRawToLinear[i];
            if (linear >= 0 && linear < mParameters.size() && mFileParameterNames[i].compare(name, sensitivity) == 0)
                return mParameters[linear].name;
        }
    }
    if (const int index = parameterIndex(TAnalysisMethod::convertParameterName(name)); index >= 0)
        return mParameters[index].name;
    return {};
}

QString TRunItem::spilloverText() const
{
    const QString own = keyword(QStringLiteral("$SPILLOVER"));
    bool ok = false;
    if (own.section(QLatin1Char(','), 0, 0).trimmed().toLongLong(&ok) > 0 && ok)
        return own;
    const QString spill = keyword(QStringLiteral("SPILL"));
    return spill.isEmpty() ? own : spill;
}

namespace
{
bool isOwnSpilloverName(const QString& name)
{
    for (const char* suffix : {"-HLin", "-ALin", "-WLin"})
    {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Gauss-Jordan elimination with partial pivoting, in place of the identity; false when singular.
bool invertInPlace(std::vector<double>& a, int n, std::vector<double>& inverse)
{
    inverse.assign(size_t(n) * size_t(n), 0.0);
    for (int i = 0; i < n; ++i)
        inverse[size_t(i) * size_t(n) + size_t(i)] = 1.0;
    double largest = 0.0;
    for (const double v : a)
        largest = std::max(largest, std::fabs(v));
    if (!(largest > 0.0) || !std::isfinite(largest))
        return false;
    auto at = [n](std::vector<double>& m, int r, int c) -> double& { return m[size_t(r) * size_t(n) + size_t(c)]; };
    for (int column = 0; column < n; ++column)
    {
        int pivot = column;
        for (int r = column + 1; r < n; ++r)
        {
            if (std::fabs(at(a, r, column)) > std::fabs(at(a, pivot, column)))
                pivot = r;
        }
        if (std::fabs(at(a, pivot, column)) <= largest * double(n) * 1e-12)
            return false;
        for (int c = 0; c < n; ++c)
        {
            std::swap(at(a, column, c), at(a, pivot, c));
            std::swap(at(inverse, column, c), at(inverse, pivot, c));
        }
        const double p = at(a, column, column);
        for (int c = 0; c < n; ++c)
        {
            at(a, column, c) /= p;
            at(inverse, column, c) /= p;
        }
        for (int r = 0; r < n; ++r)
        {
            const double f = at(a, r, column);
            if (r == column || f == 0.0)
                continue;
            for (int c = 0; c < n; ++c)
            {
                at(a, r, c) -= f * at(a, column, c);
                at(inverse, r, c) -= f * at(inverse, column, c);
            }
        }
    }
    return std::all_of(inverse.cbegin(), inverse.cend(), [](double v) { return std::isfinite(v); });
}
} // namespace

bool TRunItem::parseSpillover(const QString& text, QVector<SpilloverEntry>& entries, bool* inverted) const
{
    entries.clear();
    if (inverted)
        *inverted = false;
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    bool ok = false;
    const qint64 n = parts.value(0).trimmed().toLongLong(&ok);
    // The count is checked before it is multiplied, so a huge count cannot overflow the comparison.
    if (!ok || n <= 0 || n > parts.size() || n * (n + 1) + 1 != parts.size())
        return false;
    bool own = true;
    for (int i = 1; i <= n && own; ++i)
        own = isOwnSpilloverName(parts[i].trimmed());
    if (!own)
    {
        // S[i][j] is the spill of channel i into detector j: compensated = raw x inverse(S), over the
        // channels the file has.
        if (inverted)
            *inverted = true;
        QVector<int> indices;
        QVector<int> positions;
        for (int i = 0; i < n; ++i)
        {
            const int index = fileSpilloverIndex(parts[i + 1].trimmed());
            if (index >= 0 && !indices.contains(index))
            {
                indices.append(index);
                positions.append(i);
            }
        }
        const int m = int(indices.size());
        if (m == 0)
            return true;
        std::vector<double> matrix(size_t(m) * size_t(m));
        for (int p = 0; p < m; ++p)
        {
            for (int q = 0; q < m; ++q)
            {
                bool number = false;
                matrix[size_t(p) * size_t(m) + size_t(q)] =
                    parts[int(1 + n + positions[p] * n + positions[q])].trimmed().toDouble(&number);
                if (!number)
                    return false;
            }
        }
        std::vector<double> inverse;
        if (!invertInPlace(matrix, m, inverse))
            return false;
        for (int p = 0; p < m; ++p)
        {
            for (int q = 0; q < m; ++q)
                entries.append({indices[q], indices[p], float(inverse[size_t(p) * size_t(m) + size_t(q)])});
        }
        return true;
    }
    QVector<int> indices;
    for (int i = 1; i <= n; ++i)
    {
        QString name = parts[i];
        if (isAreaModeEnabled())
            name.replace(QStringLiteral("-HLin"), QStringLiteral("-ALin"));
        else
            name.replace(QStringLiteral("-ALin"), QStringLiteral("-HLin"));
        indices.append(spilloverParameterIndex(name));
    }
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            const int a = indices[i];
            const int b = indices[j];
            if (a < 0 || b < 0)
                continue;
            const float value = parts[int(1 + n + i * n + j)].trimmed().toFloat();
            entries.append({b, a, a == b ? value : -value});
        }
    }
    return true;
}

// The suite's own text holds the spill-over k of each channel pair, its compensation coefficient -k; any
// other matrix is inverted as a whole when it is parsed. A matrix that
// cannot be inverted would make every compensated value meaningless: it is refused and the old coefficients
// stay.
bool TRunItem::setSpilloverMatrix(const QString& text)
{
    CZarvoEventTransform2* transform = eventTransform();
    if (!transform)
        return false;
    QVector<SpilloverEntry> entries;
    bool inverted = false;
    if (!parseSpillover(text, entries, &inverted))
        return false;
    QVector<int> used;
    for (const SpilloverEntry& entry : std::as_const(entries))
    {
        if (!used.contains(entry.row))
            used.append(entry.row);
    }
    const int n = int(used.size());
    if (n > 0 && !inverted)
    {
        std::vector<float> matrix(size_t(n) * size_t(n), 0.0f);
        for (int i = 0; i < n; ++i)
            matrix[size_t(i) * size_t(n) + size_t(i)] = transform->coefficient(used[i], used[i]);
        for (const SpilloverEntry& entry : std::as_const(entries))
            matrix[size_t(used.indexOf(entry.row)) * size_t(n) + size_t(used.indexOf(entry.column))] = entry.value;
        std::vector<float> inverse(matrix.size());
        if (transform->invertMatrix(matrix.data(), n, inverse.data()) != 0)
            return false;
    }
    for (const SpilloverEntry& entry : std::as_const(entries))
        transform->setCoefficient(entry.row, entry.column, entry.value);
    return true;
}

void TRunItem::buildCompensationChannels()
{
    CZarvoEventTransform2* transform = eventTransform();
    if (!transform)
        return;
    const QHash<QString, int>& numbers = channelNumbers();
    const QHash<QString, QColor>& colours = channelColours();
    auto endsWithAny = [](const QString& name, std::initializer_list<const char*> suffixes) {
        for (const char* suffix : suffixes)
        {
            if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    auto isScatterOrTime = [](const QString& name) {
        return name.startsWith(QLatin1String("FS"), Qt::CaseInsensitive)
            || name.startsWith(QLatin1String("SS"), Qt::CaseInsensitive)
            || name.startsWith(QLatin1String("Time"), Qt::CaseInsensitive);
    };

    transform->mFluorescenceParameters.clear();
    QStringList seen;
    for (int i = 0; i < mParameters.size(); ++i)
    {
        TParamInfo& info = mParameters[i];
        if (isScatterOrTime(info.name))
            continue;
        const bool linear = endsWithAny(info.name, {"-HLin", "-ALin", "-WLin"});
        if (!linear && !endsWithAny(info.name, {"-HLog", "-ALog", "-WLog"}))
            continue;
        const QString channel = info.name.left(info.name.size() - 5);
        info.channelName = channel;
        if (info.sourceIndex >= 0 && info.sourceIndex < mRawParameters.size())
            mRawParameters[info.sourceIndex].channelName = channel;
        if (linear && numbers.contains(channel) && !seen.contains(channel))
        {
            seen.append(channel);
            transform->mFluorescenceParameters.append(i);
        }
    }

    rebuildRawToParameterMaps();

    for (int i = 0; i < 13; ++i)
        transform->mControlReferences.append(QPointer<QObject>());
    transform->mCurrentControl = nullptr;

    struct Candidate
    {
        int rawIndex;
        QString name;
        int logPartner;
        QString channel;
        int number;
        QColor colour;
    };
    QVector<Candidate> candidates;
    for (const TParamInfo& info : std::as_const(mParameters))
    {
        if (!endsWithAny(info.name, {"-HLin", "-ALin", "-WLin"}))
            continue;
        const QString channel = info.name.left(info.name.size() - 5);
        if (!numbers.contains(channel))
            continue;
        int logPartner = -1;
        for (int k = 0; k < mParameters.size(); ++k)
        {
            if (mParameters[k].name.startsWith(channel, Qt::CaseInsensitive) && mParameters[k].decades > 0.5)
            {
                logPartner = k;
                break;
            }
        }
        candidates.append({spilloverParameterIndex(info.name), info.name, logPartner, channel, numbers.value(channel),
                           colours.value(channel)});
    }

    transform->mPositions.clear();
    transform->mPositionNames.clear();
    transform->mLogPartners.clear();
    transform->mChannelNames.clear();
    transform->mChannelNumbers.clear();
    transform->mChannelColours.clear();
    transform->mChannelLabels.clear();
    for (int number = 0; number < 10; ++number)
    {
        for (const Candidate& candidate : std::as_const(candidates))
        {
            if (candidate.number != number)
                continue;
            transform->mPositions.append(candidate.rawIndex);
            transform->mPositionNames.append(candidate.name);
            transform->mLogPartners.append(candidate.logPartner);
            transform->mChannelNames.append(candidate.channel);
            transform->mChannelNumbers.append(candidate.number);
            transform->mChannelColours.append(candidate.colour);
            transform->mChannelLabels.append(candidate.channel);
            break;
        }
    }

    transform->mIsotypeValue = 10;
    transform->mIsotypeColour = QColor(Qt::black);
    transform->mIsotypeLabel = QCoreApplication::translate("TRunItem", "Isotype Control");

    // Without a known detector channel the raw-to-parameter maps stay as the parameters were derived: a
    // one-to-one map would write a time column, or any raw value, into the slot of a logarithmic variant.
}

void TRunItem::setUpNewTransform(CZarvoEventTransform2* transform)
{
    setEventTransform(transform);
    buildCompensationChannels();
    transform->initialize(rawParameterCount(), parameterCount());
    transform->resetToIdentity();
    transform->setLinearOutputMap(QVector<int>(mRawToLinear.begin(), mRawToLinear.end()));
    transform->setLogOutputMap(QVector<int>(mRawToLog.begin(), mRawToLog.end()));
}

// A transform found by plate or session is shared only when this run's own spill-over agrees with it and
// its size fits the run: a run whose matrix differs gets a transform of its own, or its compensation would
// silently be another's.
void TRunItem::applyCompensationFromKeywords(const FindTransform& findTransform,
                                             const CreateTransform& createTransform, const QString& sessionUuid)
{
    const QString spillover = spilloverText();
    QString uuid = keyword(QStringLiteral("ZRV$SPILLOVERUUID"));
    CZarvoEventTransform2* found = nullptr;
    if (!spillover.isEmpty() && !uuid.isEmpty() && findTransform && (found = findTransform(uuid)))
    {
        setEventTransform(found);
        setSpilloverMatrix(spillover);
        applyCompensation(true);
        return;
    }
    if (uuid.isEmpty())
    {
        // A plate name is no UUID and would parse to the null one, which every other plate would share: it
        // is turned into a UUID of its own, the same for every run of that plate.
        const QString plateId = keyword(QStringLiteral("$PLATEID"));
        if (!plateId.isEmpty())
        {
            uuid = QUuid::fromString(plateId).isNull()
                       ? QUuid::createUuidV5(QUuid(QStringLiteral("{5b0c7d52-2f6e-4d3a-9b61-0e8a4c1f7a93}")), plateId).toString()
                       : plateId;
        }
    }
    if (uuid.isEmpty())
        uuid = sessionUuid;
    if (findTransform && (found = findTransform(uuid)))
    {
        // A matrix of another parameter count cannot compensate this run's events at all.
        bool agrees = found->size() == rawParameterCount();
        QVector<SpilloverEntry> entries;
        if (!spillover.isEmpty() && parseSpillover(spillover, entries))
        {
            for (const SpilloverEntry& entry : std::as_const(entries))
                agrees = agrees && found->coefficient(entry.row, entry.column) == entry.value;
        }
        if (agrees)
        {
            setEventTransform(found);
            applyCompensation(true);
            return;
        }
        uuid = QUuid::createUuid().toString();
    }
    CZarvoEventTransform2* created = createTransform ? createTransform(QString(), uuid) : nullptr;
    if (!created)
        return;
    setUpNewTransform(created);
    if (!spillover.isEmpty())
        setSpilloverMatrix(spillover);
    applyCompensation(true);
}
