// What a 2011 assay engine keeps of each sample besides its events: the warnings and errors logged since
// the sample started and the detection channels' baselines taken then, both stored in its data sets.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>

#include <vector>

class CZarvoAssayEngine;
class CZarvoFCSFile;

class ZARVO_EXPORT CZarvo2011SampleRecord
{
public:
    // baselines: channels whose baseline is kept; keyword: the baseline keyword with %1 for the channel.
    CZarvo2011SampleRecord(int baselines, const QString& keyword);

    // Sample start: the warning and error total so far and the live baselines.
    void SampleStarted(CZarvoAssayEngine& engine);
    // The count since the sample started, computed on first request and then kept.
    void GetNumErrorWarnings(CZarvoAssayEngine& engine, bool& valid, long& count);
    long GetBaseline(long channel) const;
    void SetBaseline(long channel, long value);
    int StoredBaselines() const { return static_cast<int>(m_Baselines.size()); }

    // "ZRV$ERRORCOUNT" when the count is known (computed now when it is not yet).
    void WriteErrorCount(CZarvoAssayEngine& engine, CZarvoFCSFile* file);
    // One baseline keyword per detection channel, "0" for those not kept.
    void WriteBaselines(CZarvoAssayEngine& engine, CZarvoFCSFile* file) const;
    // The count of the data set (unknown when it has none) and the baselines it carries; the others stay.
    void Read(CZarvoAssayEngine& engine, CZarvoFCSFile* file);

private:
    static int ErrorWarningEntries(CZarvoAssayEngine& engine);

    std::vector<long> m_Baselines;
    QString m_strKeyword;
    long m_lnAtStart = 0;
    long m_lnCount = 0; // -1: not counted yet
    bool m_bValid = true;
};

// An engine whose sampling protocols tell it that a sample starts.
class ZARVO_EXPORT IZarvo2011SampleStart
{
public:
    virtual void UpdateLastNumErrWarnings() = 0;

protected:
    ~IZarvo2011SampleStart() = default;
};
