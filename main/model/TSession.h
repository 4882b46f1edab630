// The runs of one FCS file, one per data set in the order of the file's chain, with the compensation
// transforms they share and the device they are read from.
#pragma once

#include "model/TGroup.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

class CZarvoEventTransform2;
class QIODevice;
class TAnalysedGroup;
class TReadOnlyFile;

class TSession : public TGroup
{
    Q_OBJECT

public:
    TSession();
    ~TSession() override;

    bool isContainer() const override;
    virtual QIODevice* currentDevice() const;
    virtual void deleteTransforms();

    // 0 when read; 2 when the session follows an acquisition, 3 when the file cannot be opened, or the
    // code of the first data set that failed (the reason is in lastError()).
    int openFcsFile(const QString& path);
    int setCurrentAcquisition(const QString& path);
    int appendCurrentAcquisition(QIODevice* device, qint64 offset, TAnalysedGroup* group);
    // Pairs of data set offset and well code from the acquisition log stored in the file; -1 when none.
    int assignRunsToWells(const QString& path, QList<QPair<qint64, QString>>& pairs);
    // The TEXT of the data set at offset without its opening delimiter: its length, or -1.
    static int readDataSetText(QIODevice* device, qint64 offset, QByteArray& text, char& delimiter);

    CZarvoEventTransform2* findTransform(const QString& uuidText) const;
    CZarvoEventTransform2* createTransform(const QString& name, const QString& uuidText);
    const std::vector<CZarvoEventTransform2*>& transforms() const { return mTransforms; }

    QUuid uuid() const { return mUuid; }
    QString filePath() const { return mFilePath; }
    int wellErrorCount() const { return mWellErrorCount; }
    // A run whose well text gave no plate position.
    void addWellError() { ++mWellErrorCount; }
    // Why the last open or append failed, empty after success.
    QString lastError() const { return mLastError; }
    void setLastError(const QString& reason) { mLastError = reason; }
    // While a file is read through device: the file kept for its runs after the session closes it; null for
    // a device that is no file open for reading only.
    std::shared_ptr<TReadOnlyFile> readOnlyFile(const QIODevice* device) const;

private:
    void initSession();
    // Closes the file and writes the trace line; gives the code back.
    int failOpen(int code, const QString& trace);
    void placeRunsFromLog(const QString& path, const QList<qint64>& offsets, const QList<TRunItem*>& runs);

    int mWellErrorCount = 0;
    std::vector<CZarvoEventTransform2*> mTransforms;
    QUuid mUuid;
    QString mFilePath;
    QFile mFile;
    std::shared_ptr<TReadOnlyFile> mReadOnlyFile; // while mFile is read
    QIODevice* mCurrentDevice = nullptr;
    QString mLastError;
};
