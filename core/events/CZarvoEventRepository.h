// The events of one acquisition or data set: the value matrix, region and gate words, parameter
// descriptions, channel map and the scalars an FCS data set needs; optionally in shared memory.
#pragma once

#include "platform/ZarvoExport.h"
#include "platform/ZarvoIpc.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CZarvoCSVFile;
class CZarvoFCSFile;

class ZARVO_EXPORT CZarvoEventRepository : public QObject
{
    Q_OBJECT

public:
    explicit CZarvoEventRepository(bool timeInSeconds);
    ~CZarvoEventRepository() override;

    int Create(int parameters, bool shared);
    // 0, or 6 (capacity kept) for a size below 1.
    int SetPoolSize(int events);
    // The number of events the current pool holds; 0 before the first allocation.
    int GetCapacity() const { return m_nPoolEvents; }

    int CreateEventA(float*& row);
    int GetEvent(int index, float*& row);
    // One parameter's values of events first .. first + count - 1 under one hold of the lock; an event or
    // parameter the repository does not have reads 0, as through GetEvent.
    void GetParamValues(long long first, int count, int parameter, float* values);
    int ClearAllEvents();
    int TruncateEvents(int count);
    int GetNumEvents();
    float* GetEventList() { return m_pEvents; }
    quint32* GetRegionBits() { return m_pRegionWords; }
    quint32* GetGateBits() { return m_pGateWords; }
    int GetNumParameters() const { return m_nParameters; }
    // CreateEventA calls refused since the last ClearAllEvents or Create.
    int GetDroppedEventCount();
    // Publishes the current event count in the shared count segment; nothing in private mode.
    void WriteSharedEventCount();

    bool GetRegionCondition(int event, int region) const;
    int SetRegionCondition(int event, int region, bool inside);
    int ClearRegionCondition(int event, int region);
    int ClearAllRegionConditions(int event);
    bool GetGateCondition(int event, int gate) const;
    // The gate's condition of events first .. first + count - 1, one entry each (1 passes), and how many of
    // first .. last pass it: as GetGateCondition gives them event by event, read from the words at once.
    void GetGateConditions(long long first, int count, int gate, quint8* passes) const;
    int CountGateCondition(long long first, long long last, int gate) const;
    int SetGateCondition(int event, int gate, bool passes);
    int ClearGateCondition(int event, int gate);
    int ClearAllGateConditions(int event);

    int SetParameterName(int index, const QString& longName, const QString& shortName, bool isArea,
                         bool isWidth);
    // The main program's parameter name dialog passes the channel and type it read: only the names change.
    int SetParameterName(int index, const QString& longName, const QString& shortName, int channel, bool isArea,
                         bool isWidth);
    int GetParameterName(int index, QString& longName, QString& shortName) const;
    int FindParameterNum(const QString& shortName) const;
    int GetParamType(int index, int& type) const;
    int MapChannelToParam(int channel, int parameter);
    int GetParamsForChannel(int channel, int& parameter) const;
    int GetChannelForParam(int parameter, int& channel) const;

    int GetLinearScale() const;
    int GetTimeScale() const { return m_nTimeScale; }
    int SetTimeScale(int scale);
    void SetTimeStepFactor(double factor) { m_dTimeStepFactor = factor; }
    int GetTimeStamp(qint64& timeStamp) const;
    int SetTimeStamp(const qint64& timeStamp);
    int SetNumReadingsProcessed(long readings);
    long GetNumReadingsProcessed() const { return m_nReadingsProcessed; }
    // How often the events were cleared: a detection tells a new acquisition by it.
    unsigned GetClearCount() const { return m_nClears; }
    void SetBoundedVelocityEventCount(int count) { m_nBoundedVelocityEventCount = count; }
    int GetBoundedVelocityEventCount() const { return m_nBoundedVelocityEventCount; }
    void SkipEventsForFCS(int count) { m_nSkipCount = count; }

    // The parameter keywords and DATA of the data set whose HEADER is at the file's position. 0, or 1 for a
    // HEADER that is not FCS or DATA too large for its offset keywords.
    virtual int WriteEventsFCS(CZarvoFCSFile* file);
    // The parameter keywords alone, for a data set without events. 0 or 1.
    int WriteEventParameters(CZarvoFCSFile* file);
    // 0; 1 no room for the events; 10 not a data set of float events that fit its TEXT and DATA (FCS 3.0,
    // or FCS 2.0 of our own).
    virtual int ReadEventsFCS(CZarvoFCSFile* file);
    // Parameter names, scales and channel map without events. 0 (also without $P1S), 1 or 10.
    int ReadEventParameters(CZarvoFCSFile* file);
    // Why the last ReadEventsFCS or ReadEventParameters gave 1 or 10, e.g. "integer data"; empty after a
    // good read.
    const QString& GetLastReadProblem() const { return m_strReadProblem; }
    // Long names, then one row of "%f" values per event; CR LF line ends. 0, or 1 without a file.
    int WriteEventsCSV(CZarvoCSVFile* file);
    // WriteEventsFCS leaves the matrix in seconds, so there is nothing to convert back.
    void ConvertTimeMaxToSec();

public slots:
    void SetLinearScale(int scale);

signals:
    void AllEventsCleared();

protected:
    // What a generation writes and reads differently in a data set's parameter keywords: the "$P%dE"
    // value of a parameter, the "ZRV$CHAN%dTOPARAM" value of a channel map entry, and the channel map from
    // the values of those keywords a data set holds (by channel).
    virtual QByteArray AmplificationValue(int index) const;
    virtual QByteArray ChannelMapValue(int channel, int parameter) const;
    virtual void ApplyChannelMap(const std::map<int, QByteArray>& values);
    // A data set's parameter has just been named from its keywords; amplification is its "$P%dE" value
    // (null when the data set has none), so a generation can take its own flags back from it.
    virtual void ApplyParameterForm(int /*index*/, const QByteArray* /*amplification*/) {}
    // Create and the readers have emptied the parameter table and channel map.
    virtual void ParameterTableCleared() {}
    // The parameter keywords in writing order, before they are written; withEvents is false for a data
    // set without events. "$BEGINDATA" and "$ENDDATA" must stay, with their values.
    using KeywordPairs = std::vector<std::pair<QByteArray, QByteArray>>;
    virtual void EditParameterKeywords(KeywordPairs& pairs, bool withEvents) const;
    // Room for events of parameters (the pool made again for another count). 0 or 1.
    int PrepareReadPool(int parameters, int events);
    // Whether a data set without events written into an empty file starts it with a HEADER of its own
    // (else such a file is refused).
    virtual bool StartsEmptyFile() const { return false; }

private:
    struct ParameterDescription
    {
        enum Flag : quint16
        {
            Described = 0x1,
            Area = 0x2,
            Width = 0x4,
        };
        QString longName;
        QString shortName;
        quint16 flags = 0;
    };

    int CreatePool(int parameters, bool shared, bool touch);
    int AllocatePool(bool touch);
    void TouchPool();
    void DeAllocatePool();
    void WriteSharedCounts(int events, bool withParameters);
    bool IsEventInRange(int event) const;
    bool GetConditionBit(const quint32* words, int event, int bit) const;
    int SetConditionBit(quint32* words, int event, int bit, bool on);
    int ClearConditionWord(quint32* words, int event);
    QByteArray ParameterKeywords(char delimiter, int events, qint64 dataBegin, qint64 dataEnd,
                                 bool withTotal) const;
    void WriteRows(CZarvoFCSFile* file, int first, int events);
    bool TimeConversion(int& timeParameter) const;
    struct DatasetText;
    int ReadRefused(int result, const QString& reason);
    static QString ParameterCountProblem(const DatasetText& text, qint64 parameters);
    void ApplyParameterKeywords(const DatasetText& text, int parameters);

    int m_nParameters = 0;
    QList<ParameterDescription> m_ParameterDescriptions;
    long m_nReadingsProcessed = 0;
    unsigned m_nClears = 0;
    qint64 m_TimeStamp = 0;
    float* m_pEvents = nullptr;
    int m_nPoolSize = 1000000;
    std::atomic<int> m_nEvents{0};
    quint32* m_pGateWords = nullptr;
    quint32* m_pRegionWords = nullptr;
    std::map<int, int> m_ChannelMap;
    int m_nBoundedVelocityEventCount = 0;
    int m_nLinearScale = 4096;
    int m_nTimeScale = 60;
    double m_dTimeStepFactor = 0.0;
    bool m_bShared = false;
    const bool m_bTimeInSeconds;
    int m_nSkipCount = 0;
    std::recursive_mutex m_Lock;
    std::unique_ptr<CZarvoSharedSegment> m_pCountSegment;
    std::unique_ptr<CZarvoSharedSegment> m_pListSegment;

    // What the current pool really holds; m_nPoolSize only applies to the next allocation.
    int m_nPoolEvents = 0;
    int m_nPoolWords = 0;
    std::size_t m_nPoolFloats = 0;
    bool m_bPoolShared = false;
    // Every page of the pool has been written once (see TouchPool).
    bool m_bPoolTouched = false;
    // Region and gate words from here on have belonged to no event since the pool was mapped: still zero.
    int m_nWordsUsed = 0;
    int m_nDroppedEvents = 0;
    QString m_strReadProblem;
};
