/*
 * Walks a session once, lists its runs and turns the methods stored in them into DOM elements. A
 * method index counts the runs that have an ANALYSIS segment, not the runs of the session.
 * methodElement() takes the bytes through methodBytes() and passes them to parseMethodDocument(),
 * which needs no reader and can be used alone. The lists hold bare pointers into the session, so
 * they are good while it keeps its runs.
 */
#include "model/TSessionMethodReader.h"

#include "model/TEventLog.h"
#include "model/TModelNotices.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "regions/TAnalysisMethodXMLConverter.h"

#include <QCoreApplication>

TSessionMethodReader::TSessionMethodReader(const QString& path) : mSession(new TSession), mOwnsSession(true)
{
    // A failed open leaves its code here, and collectRuns() then lists nothing, so methodCount()
    // is 0.
    mErrorCode = mSession->openFcsFile(path);
    collectRuns();
}

TSessionMethodReader::TSessionMethodReader(TSession* session, int errorCode)
    : mSession(session), mErrorCode(errorCode)
{
    collectRuns();
}

TSessionMethodReader::~TSessionMethodReader()
{
    mItems.clear();
    mRuns.clear();
    mMethodRuns.clear();
    if (mOwnsSession)
        delete mSession;
}

// Collecting again lists the session as it is now, never a run twice.
void TSessionMethodReader::collectRuns()
{
    mItems.clear();
    mRuns.clear();
    mMethodRuns.clear();
    if (mErrorCode != 0 || !mSession)
        return;
    for (TGroupItem* item : mSession->groupItems())
    {
        mItems.append(item);
        TRunItem* run = item->runItem();
        if (!run)
            continue;
        // With runs 0, 1 and 2, of which only 2 has a segment, method index 0 is run 2.
        mRuns.append(run);
        if (run->analysisSegment())
            mMethodRuns.append(run);
    }
}

int TSessionMethodReader::methodCount() const
{
    return int(mMethodRuns.size());
}

TRunItem* TSessionMethodReader::methodRun(int index) const
{
    return mMethodRuns.at(index);
}

QByteArray TSessionMethodReader::methodBytes(int index) const
{
    if (index < 0 || index >= methodCount())
        return QByteArray();
    const TRunItem* run = mMethodRuns.at(index);
    const char* text = run ? run->analysisSegment() : nullptr;
    const int length = run ? run->analysisSegmentLength() : 0;
    if (!text || length <= 0)
        return QByteArray();
    // No bytes are copied, so neither the result nor a plain copy of it may outlive the session.
    return QByteArray::fromRawData(text, length);
}

QDomElement TSessionMethodReader::methodElement(QDomDocument& document, int index) const
{
    const QByteArray bytes = methodBytes(index);
    // Non-empty bytes also prove the index in range, which the unchecked at() below relies on.
    if (bytes.isEmpty())
        return QDomElement();
    const TRunItem* run = mMethodRuns.at(index);
    if (!run)
        return QDomElement();
    return parseMethodDocument(document, bytes, run->rawParameterNames(true));
}

QDomElement parseMethodDocument(QDomDocument& document, const QByteArray& bytes,
                                const QStringList& parameterNames)
{
    QDomElement result;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, true, &message, &line, &column))
    {
        traceLine(QStringLiteral("The Analysis Method appears to have format errors and cannot be read."));
        TModelNotices::tell(
            TModelNotices::Kind::Information, QCoreApplication::translate("TSessionMethodReader", "Zarvo Quorla Document"),
            QCoreApplication::translate("TSessionMethodReader", "Parse error at line %1, column %2:\n%3")
                .arg(line)
                .arg(column)
                .arg(message));
        return result;
    }
    QDomElement root = document.documentElement();
    TAnalysisMethodXMLConverter converter;
    converter.convert(document, root, parameterNames);
    // The root is fetched again because the conversion works on the document and may have put
    // another element in its place.
    root = document.documentElement();
    if (root.tagName() == QLatin1String("ZarvoQuorlaMethod"))
        result = root.firstChildElement(QStringLiteral("analysisMethod"));
    return result;
}
