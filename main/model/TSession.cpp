#include "model/TSession.h"

#include "model/TEventLog.h"
#include "kit/TWellLocation.h"
#include "model/TAnalysedGroup.h"
#include "model/CZarvoEventTransform2.h"
#include "model/TReadOnlyFile.h"
#include "model/TRunItem.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace
{
const Qt::ItemFlags kSessionFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;

// The first bytes of a file in which the log keywords are looked for.
const int kLogKeySearchBytes = 104;
// The header up to the end of the TEXT end field and its two offset fields.
const int kHeaderTextBytes = 57;
const int kTextBeginField = 10;
const int kTextEndField = 18;
const int kHeaderFieldWidth = 8;

// A decimal number in a fixed-width field: leading blanks skipped, ending at the first non-digit or at the
// field's end (an 8-digit TEXT begin must not run on into the TEXT end behind it). -1 without digits.
qint64 fieldNumber(const QByteArray& bytes, qsizetype from, int width)
{
    const qsizetype end = std::min(bytes.size(), from + width);
    qsizetype i = from;
    while (i < end && (bytes.at(i) == ' ' || bytes.at(i) == '\t'))
        ++i;
    qint64 value = 0;
    bool digits = false;
    for (; i < end && bytes.at(i) >= '0' && bytes.at(i) <= '9'; ++i)
    {
        value = value * 10 + (bytes.at(i) - '0');
        digits = true;
    }
    return digits ? value : -1;
}

// The wells of the samples that completed, in log order (the sampling protocol's own texts).
QStringList wellsFromLog(const QString& log)
{
    const QString started = QStringLiteral("Sampling Protocol Started for Sample #");
    const QString loading = QStringLiteral("STATUS : Loading ");
    const QString completed = QStringLiteral("STATUS : Sampling Protocol Completed");
    const QString completedOld = QStringLiteral("STATUS : Samplings Protocol Completed");
    static const QRegularExpression wellPattern(QStringLiteral("[A-HT][0-1][0-9]"));
    const qsizetype wellAt = loading.size() + 5; // after "Well " or "Tube "
    const qsizetype maxLoadingDistance = 200;

    QStringList wells;
    qsizetype g = log.indexOf(started);
    while (g != -1)
    {
        const qsizetype k = log.lastIndexOf(loading, g);
        if (k == -1)
            break;
        const QStringView kind = QStringView(log).mid(k + loading.size(), 5);
        if (kind != QLatin1String("Well ") && kind != QLatin1String("Tube "))
            break;
        const QRegularExpressionMatch match = wellPattern.match(log, k);
        if (!match.hasMatch() || match.capturedStart() != k + wellAt || g - k > maxLoadingDistance)
            break;
        const qsizetype afterStart = g + started.size();
        qsizetype done = log.indexOf(completed, afterStart, Qt::CaseInsensitive);
        if (done == -1)
            done = log.indexOf(completedOld, afterStart, Qt::CaseInsensitive);
        if (done == -1)
            break;
        const qsizetype r = log.indexOf(started, afterStart);
        // A sample that did not complete before the next one started gets no well.
        if (r == -1 || done < r)
            wells.append(match.captured());
        g = r;
    }
    return wells;
}

// The value of a keyword in a TEXT segment read without its opening delimiter; null when absent.
QByteArray keywordValue(const QByteArray& text, const QByteArray& key, char delimiter)
{
    const qsizetype at = text.indexOf(key);
    if (at == -1)
        return QByteArray();
    const qsizetype begin = at + key.size() + 1;
    if (begin > text.size())
        return QByteArray("");
    qsizetype end = text.indexOf(delimiter, begin);
    if (end == -1)
        end = text.size();
    return text.mid(begin, end - begin);
}
} // namespace

TSession::TSession() : mUuid(QUuid::createUuid()), mCurrentDevice(&mFile)
{
    initSession();
}

TSession::~TSession()
{
    mFile.close();
}

void TSession::initSession()
{
    setFlags(kSessionFlags);
    setPixmap(0, QPixmap(QStringLiteral(":/Auvelle/lock_16x16.png")));
}

bool TSession::isContainer() const
{
    return true;
}

QIODevice* TSession::currentDevice() const
{
    return mCurrentDevice;
}

void TSession::deleteTransforms()
{
    for (CZarvoEventTransform2* transform : mTransforms)
        delete transform;
    mTransforms.clear();
}

CZarvoEventTransform2* TSession::findTransform(const QString& uuidText) const
{
    const QUuid wanted = QUuid::fromString(uuidText);
    for (CZarvoEventTransform2* transform : mTransforms)
    {
        if (transform && transform->uuid() == wanted)
            return transform;
    }
    return nullptr;
}

CZarvoEventTransform2* TSession::createTransform(const QString& name, const QString& uuidText)
{
    auto* transform = new CZarvoEventTransform2(this, name, uuidText);
    mTransforms.push_back(transform);
    return transform;
}

// A refused file is closed at once: nothing else reads it, and it must not stay locked for the user. The
// run's reader has already written its reason to the trace.
int TSession::failOpen(int code, const QString& trace)
{
    mFile.close();
    mReadOnlyFile.reset();
    if (!trace.isEmpty())
        traceLine(trace);
    return code;
}

int TSession::openFcsFile(const QString& path)
{
    if (mCurrentDevice != &mFile)
    {
        mLastError = tr("The session follows an acquisition and opens no file.");
        return 2;
    }
    mFile.close();
    mWellErrorCount = 0;
    mFilePath = path;
    mLastError.clear();
    mFile.setFileName(path);
    if (!mFile.open(QIODevice::ReadOnly))
    {
        mLastError = tr("Could not open FCS file %1: %2").arg(path, mFile.errorString());
        traceLine(QStringLiteral("ERROR: Could not open FCS file %1").arg(path));
        return failOpen(3, mLastError);
    }
    const qint64 fileSize = mFile.size();
    mReadOnlyFile = TReadOnlyFile::keep(&mFile);

    QList<qint64> offsets;
    QList<TRunItem*> runs;
    auto* run = new TRunItem;
    int code = run->readDataSet(0, this);
    if (code != 0)
    {
        delete run;
        return failOpen(code, QString());
    }
    setName(0, QFileInfo(path).fileName());
    setToolTip(0, path);
    offsets.append(run->dataSetOffset());
    runs.append(run);
    appendChild(run);

    while (run->nextDataOffset() != 0)
    {
        const qint64 offset = qint64(run->dataSetOffset()) + run->nextDataOffset();
        const QString failure =
            QStringLiteral("Error trying to open run No. %1 in FCS file %2").arg(runs.size()).arg(path);
        // Each data set lies behind the one naming it; anything else would read in circles.
        if (offset <= run->dataSetOffset() || offset >= fileSize)
        {
            mLastError = tr("$NEXTDATA of data set %1 points to %2, not into the file behind it (%3 bytes)")
                             .arg(runs.size())
                             .arg(offset)
                             .arg(fileSize);
            traceLine(failure);
            return failOpen(6, mLastError);
        }
        run = new TRunItem;
        code = run->readDataSet(offset, this);
        if (code != 0)
        {
            delete run;
            return failOpen(code, failure);
        }
        offsets.append(run->dataSetOffset());
        runs.append(run);
        appendChild(run);
    }
    mFile.close();
    mReadOnlyFile.reset(); // the runs hold it as long as they need it

    if (mWellErrorCount > 0)
        placeRunsFromLog(path, offsets, runs);
    return 0;
}

// Only the runs whose own well text named no position take the log's well: the others were placed by the
// file itself, and the log cannot know better.
void TSession::placeRunsFromLog(const QString& path, const QList<qint64>& offsets,
                                const QList<TRunItem*>& runs)
{
    int errors = 0;
    QList<QPair<qint64, QString>> pairs;
    if (assignRunsToWells(path, pairs) < 0)
    {
        errors = 1;
    }
    else
    {
        for (const auto& [offset, well] : pairs)
        {
            const qsizetype index = offsets.indexOf(offset);
            TRunItem* run = index >= 0 ? runs.at(index) : nullptr;
            if (!run)
            {
                ++errors;
                continue;
            }
            if (TWellLocation::isValid(run->row(), run->column()))
                continue;
            run->setWellId(well);
            run->parseWellPosition();
        }
    }
    if (errors == 0)
        return;
    if (runs.size() == 1)
    {
        runs.first()->setWellId(QStringLiteral("A01"));
        runs.first()->parseWellPosition();
    }
    else
    {
        traceLine(
            QStringLiteral("Warning: there were errors trying to assign runs to wells on the plate view."));
    }
}

std::shared_ptr<TReadOnlyFile> TSession::readOnlyFile(const QIODevice* device) const
{
    // The session's own file is kept once for all its data sets.
    return device == &mFile ? mReadOnlyFile : TReadOnlyFile::keep(device);
}

int TSession::setCurrentAcquisition(const QString& path)
{
    setName(0, tr("<current acquistion>"));
    setToolTip(0, path);
    mFilePath = path;
    return 0;
}

int TSession::appendCurrentAcquisition(QIODevice* device, qint64 offset, TAnalysedGroup* group)
{
    if (!device)
    {
        mLastError = tr("No acquisition device to append from.");
        return 2;
    }
    mCurrentDevice = device;
    mLastError.clear();
    auto* run = new TRunItem;
    const int code = run->readDataSet(offset, this);
    if (code != 0)
    {
        delete run;
        traceLine(QStringLiteral("Error trying to append current acquisition to group"));
        return code;
    }
    appendChild(run);
    if (!currentItem())
        setCurrentItem(run);
    if (group)
        group->addRun(run);
    return 0;
}

int TSession::assignRunsToWells(const QString& path, QList<QPair<qint64, QString>>& pairs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 fileSize = file.size();

    // The keywords are searched as the original's zero-terminated string: nothing behind a zero byte counts.
    QByteArray head = file.read(kLogKeySearchBytes);
    const qsizetype zero = head.indexOf('\0');
    if (zero >= 0)
        head.truncate(zero);
    const qsizetype beginKey = head.indexOf("ZRV$BEGINLOG");
    if (beginKey == -1)
        return -1;
    const qint64 logBegin = fieldNumber(head, beginKey + 13, 10);
    const qsizetype endKey = head.indexOf("ZRV$ENDLOG");
    const qint64 logEnd = endKey == -1 ? fileSize : fieldNumber(head, endKey + 11, 10);
    // Offsets from the file are believed only when they lie inside it.
    if (logBegin < 0 || logEnd < logBegin || logEnd > fileSize || !file.seek(logBegin))
        return -1;
    const QByteArray logBytes = file.read(logEnd - logBegin);
    if (logBytes.size() != logEnd - logBegin)
        return -1;
    const QStringList wells = wellsFromLog(QString::fromLatin1(logBytes));
    if (wells.isEmpty())
        return -1;

    qint64 offset = 0;
    QByteArray text;
    char delimiter = 0;
    if (readDataSetText(&file, offset, text, delimiter) < 2)
        return -1;
    for (int i = 0;; ++i)
    {
        if (i >= wells.size())
            return -1; // more data sets than completed samples
        pairs.append({offset, wells.at(i)});
        const QByteArray value = keywordValue(text, "$NEXTDATA", delimiter);
        if (value.isNull())
            return -1;
        bool ok = false;
        qulonglong next = value.trimmed().toULongLong(&ok);
        if (!ok)
            next = 0;
        if (next == 0)
            return int(pairs.size());
        if (next >= qulonglong(fileSize - offset))
            return -1;
        offset += qint64(next);
        if (readDataSetText(&file, offset, text, delimiter) < 2)
            return -1;
    }
}

int TSession::readDataSetText(QIODevice* device, qint64 offset, QByteArray& text, char& delimiter)
{
    if (!device || offset < 0 || offset >= device->size() || !device->seek(offset))
        return -1;
    QByteArray header = device->read(kHeaderTextBytes);
    header.resize(kHeaderTextBytes, '\0');
    const qint64 begin = fieldNumber(header, kTextBeginField, kHeaderFieldWidth);
    if (begin <= 0)
        return -1;
    const qint64 end = fieldNumber(header, kTextEndField, kHeaderFieldWidth);
    if (begin >= end)
        return -1;
    // The TEXT runs through byte end: it must lie inside the device before anything is allocated.
    const qint64 size = device->size();
    if (end >= size - offset)
        return -1;
    char first = 0;
    if (!device->seek(offset + begin) || !device->getChar(&first))
        return -1;
    const QByteArray bytes = device->read(end - begin);
    if (bytes.size() != end - begin)
        return -1;
    delimiter = first;
    text = bytes;
    return int(end - begin);
}
