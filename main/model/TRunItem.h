// One FCS data set of the analysis tree: its parameters, keywords, events and recorded settings. A run is
// its own group item.
#pragma once

#include "model/TGroupItem.h"
#include "model/TParamInfo.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CZarvoEventTransform2;
class QIODevice;
class TReadOnlyFile;
class TSession;

class TRunItem : public TGroupItem
{
    Q_OBJECT

public:
    TRunItem();
    ~TRunItem() override;

    bool isRunItem() const override;
    TThresholdRegion* thresholdRegion() const override;
    double acquiredVolume() const override;
    double quantity() const override;
    QString runText() const override;
    void setRunItem(TRunItem* run) override;

    virtual QString filePath() const;
    virtual TParamInfo parameterByName(const QString& name) const;
    virtual TParamInfo parameter(int index) const;
    virtual QString channelLabel(int channel) const;
    virtual QString parameterName(int index) const;
    virtual QString shortNameOf(const QString& name) const;
    virtual QString parameterShortName(int index) const;
    virtual bool setParameterShortName(int index, const QString& text);
    virtual int parameterIndex(const QString& name) const;
    virtual void setParameterRange(int index, double value);
    virtual QString linearPartnerName(const QString& name) const;
    virtual int linearParameterIndex(int index) const;
    virtual QString logPartnerName(const QString& name) const;
    virtual QStringList rawParameterNames(bool all) const;
    virtual QStringList parameterShortNames() const;
    virtual QStringList missingParameters(const QStringList& names) const;
    // The run's parameter of the same detector and kind under another channel name ("YEL-HLin" for
    // "YEL-B-HLin"), or empty: the name itself when the run has it.
    QString sameDetectorParameter(const QString& name) const;
    virtual TParamInfo rawParameterByName(const QString& name) const;
    virtual TParamInfo rawParameter(int index) const;
    virtual int rawParameterIndex(const QString& name) const;
    virtual CZarvoEventTransform2* eventTransform() const;
    virtual int eventCount() const;
    virtual int eventSize() const;
    virtual int rawEventSize() const;
    virtual void limitEvents(int count);
    virtual int parameterCount() const;
    virtual int rawParameterCount() const;
    // Also the run's name and tool tip in every tree.
    virtual void setSampleId(const QString& sampleId);
    virtual void setSampleNumber(const QString& sampleNumber);
    virtual void setDilutionFactor(double value);
    virtual void setOriginalVolume(double value);
    virtual double capillaryRunSpeed() const;
    virtual int thresholdParameterIndex() const;
    virtual int thresholdValue() const;
    virtual QString thresholdParameterName() const;
    virtual void thresholdChannels(QStringList& names, QList<int>& indices) const;
    virtual void areaWidthChannels(QStringList& names, QList<int>& indices) const;
    virtual bool isHighVoltageSet(int channel) const;
    virtual bool hasExtendedRange() const;
    virtual bool isFirstLaserActive() const;
    virtual bool isSecondLaserActive() const;
    virtual bool isThirdLaserActive() const;
    virtual int channelForAreaWidth() const;
    virtual int areaScale() const;
    virtual int widthScale() const;
    virtual int timeScale() const;
    virtual void setTimeScale(int value);
    virtual int refreshRate() const;
    virtual QString serialNumber() const;
    virtual QString countGate() const;
    virtual int terminationCount() const;
    virtual QString acquisitionDate() const;
    virtual QString acquisitionTime() const;
    virtual int highConcentrationTrigger() const;
    virtual QString userName() const;
    virtual QString fullUserName() const;
    virtual QString worklistName() const;
    virtual int errorCount() const;
    virtual void setQuantity(double value);
    virtual void setRunText(const QString& text);
    virtual int instrumentType() const;
    virtual bool isSingleTubeFile() const;
    virtual bool hasLegacyParameterNames() const;
    virtual bool isAreaModeEnabled() const;
    virtual float softwareVersion() const;
    virtual const char* analysisSegment() const;
    virtual int analysisSegmentLength() const;
    virtual void notifyShortNameChanged(int index);

    QString keyword(const QString& name) const;
    QStringList keywordNames() const;
    QString sampleId() const { return mSampleId; }
    QString sampleNumber() const { return mSampleNumber; }
    QString wellId() const { return mWellId; }
    // The well text; parseWellPosition turns it into the position.
    void setWellId(const QString& wellId) { mWellId = wellId; }
    double dilutionFactor() const { return mDilutionFactor; }
    double originalVolume() const { return mOriginalVolume; }
    // $TIMESTEP, ZRV$TOTALNUMREADINGS and ZRV$FLOWRATECAL as recorded.
    double timeStep() const { return mTimeStep; }
    double totalReadings() const { return mTotalReadings; }
    double flowRateCalibration() const { return mFlowRateCalibration; }
    void setEventLimit(int count);
    int eventLimit() const { return mEventLimit; }
    void setPlotEventLimit(int count);
    int plotEventLimit() const { return mPlotEventLimit; }
    void buildParameterNames();
    void findChannelParameters(int rawIndex, int& linearIndex, int& logIndex) const;
    // False when the well text names no plate or tube position; the position is then left as it was.
    bool parseWellPosition();
    TSession* session() const { return mSession; }
    bool isCompensationPending() const { return mCompensationPending; }

    // Compensation by a transform of the session, possibly shared with other runs.
    void setEventTransform(CZarvoEventTransform2* transform);
    void applyCompensation(bool force);
    // Why the last compensation could not be computed for the run's events, once, then empty: its file
    // changed since it was read. The compensation panel tells it.
    QString takeRecomputeFailure();
    // False when nothing was loaded: no transform, a malformed text or a singular matrix.
    bool setSpilloverMatrix(const QString& text);
    // The run's spill-over matrix text: "$SPILLOVER", else the "SPILL" of other cytometers' files.
    QString spilloverText() const;
    // A raw parameter's $PnN as the file has it, before any renaming; empty when not read from a file.
    QString fileParameterName(int rawIndex) const;
    // The name the run shows for a parameter named as shown, as the file's $PnN has it ("FSC-A" is shown
    // as "FSC-ALin") or as the reader normalises it; empty when the run has no such parameter.
    QString shownParameterName(const QString& name) const;
    void buildCompensationChannels();
    // The session's transforms by UUID text: find one (null when absent), create one (name, UUID).
    using FindTransform = std::function<CZarvoEventTransform2*(const QString& uuid)>;
    using CreateTransform = std::function<CZarvoEventTransform2*(const QString& name, const QString& uuid)>;
    void applyCompensationFromKeywords(const FindTransform& findTransform, const CreateTransform& createTransform,
                                       const QString& sessionUuid);

    // Reads the data set at offset of the session's open file: 0, or a code whose reason the session keeps.
    int readDataSet(qint64 offset, TSession* session);
    // The data set's place in its file, and its $NEXTDATA (relative to the data set; 0 ends the chain).
    qint64 dataSetOffset() const { return mDataSetOffset; }
    qint64 nextDataOffset() const { return mNextDataOffset; }
    int fcsVersion() const { return mFcsVersion; }
    char delimiter() const { return mDelimiter; }
    // The events as read: host-order float32, rawEventSize bytes each. A run read from a file keeps no copy
    // of them: they are gathered from the shown events where those hold every raw value unchanged, else read
    // from the file again. Empty when the file changed since (the reason goes to the trace).
    QByteArray rawEvents() const;

    // One data set at position: the device position after it, or a negative code.
    qint64 writeFcs3(QIODevice* device, qint64 position, QByteArray& text, const QByteArray& analysis,
                     const QStringList& extraPairs, bool setNext, bool spilloverAsOwnKeyword);
    // One FCS 2.0 data set of 16-bit channels at position 0; extraPairs are keyword, value, keyword, ...
    qint64 writeFcs2(QIODevice* device, QByteArray& text, const QStringList& extraPairs, bool spilloverAsOwnKeyword);
    qint64 writeFcs2(QIODevice* device, QByteArray& text, bool spilloverAsOwnKeyword)
    {
        return writeFcs2(device, text, QStringList(), spilloverAsOwnKeyword);
    }
    // Appends key and value with the delimiter doubled; where the value starts, or -1 for an empty key.
    int appendKeyword(const QString& key, const QString& value, QByteArray& buffer) const;
    // Twelve digits with leading zeros: a placeholder patched in place once the layout is known.
    static QByteArray formatOffset(qint64 value);
    // The compensated events of every parameter but the one at timeIndex as big-endian FCS 2.0 channels.
    QByteArray convertToFcs2Data(int timeIndex) const;
    // What an FCS 2.0 channel means, by the parameter name's ending.
    enum class Fcs2Kind
    {
        None,
        Linear,
        Logarithmic
    };
    static Fcs2Kind fcs2Kind(const QString& name);
    // One value as an FCS 2.0 channel 0 to 1023 by kind and the parameter's range (100000, 10000, other).
    static quint16 fcs2Channel(float value, Fcs2Kind kind, double range);
    // A gain as steps of a sixteenth of a doubling, 0 to 160.
    static int gainSteps(double gain);
    // The high-voltage flag index of a detector channel for an instrument type; negative for none.
    static int gainFlagOfChannel(int instrumentType, int channel);

    // Detector channel numbers and display colours by channel name, the same in every run.
    static const QHash<QString, int>& channelNumbers();
    static const QHash<QString, QColor>& channelColours();

signals:
    void signalParameterChanged(int index);
    void signalParameterShortNameChanged(int index);
    void signalCompensationChanged();

public slots:
    void slotRunItemDeleted() override;
    void slotCompensationChanging();
    void slotUpdateTransform();

protected:
    // Stores the value already set: marks the run (and its group) changed and tells the model.
    void markChanged();
    int indexByName(const QVector<TParamInfo>& list, const QString& name) const;
    void rebuildRawToParameterMaps();
    void setUpNewTransform(CZarvoEventTransform2* transform);
    struct SpilloverEntry
    {
        int row;
        int column;
        float value;
    };
    // The coefficients a "$SPILLOVER" text sets for this run; false when the text is malformed. The suite's
    // own matrices (every name one of its "-HLin", "-ALin", "-WLin" names) give first-order coefficients,
    // any other gives the inverse of the matrix, as the FCS standard means it (inverted set then: false
    // when it is singular).
    bool parseSpillover(const QString& text, QVector<SpilloverEntry>& entries, bool* inverted = nullptr) const;
    // The raw parameter a spill-over channel name stands for, or -1.
    int spilloverParameterIndex(const QString& name) const;
    int fileSpilloverIndex(const QString& name) const;
    bool hasAppendedLogName(const TParamInfo& info) const;

    // The steps of reading a data set; each gives 0 or its code after refuse().
    int refuse(int code, const QString& reason);
    int readFcsHeader(QIODevice* device, qint64 fileSize);
    int parseTextSegment(QIODevice* device, qint64 fileSize);
    int findParameterCount();
    int prepareEvents();
    int readFcsFile();
    int interpretKeyword(const QString& key, const QString& value);
    int readEvents(QIODevice* device);
    int readRawEvents(QIODevice* device);
    void convertFileEvents(char* events, qint64 count) const;
    int finishEvents(QIODevice* device);
    int streamShownEvents(int handle, QIODevice* device, CZarvoEventTransform2* transform, bool keepFromShown,
                          bool fileKept);
    // count raw events from first into target; false, told in the trace, when their file changed since.
    bool gatherRawEvents(qint64 first, qint64 count, char* target) const;
    bool compensateFromFile(CZarvoEventTransform2* transform);
    void traceRawFileChanged() const;
    int readAnalysis(QIODevice* device);
    qint64 writeDataSet(QIODevice* device, qint64 position, const char* version, const QByteArray& text,
                        const std::function<bool(QIODevice*)>& writeData, const QByteArray& analysis,
                        qint64 dataBegin, qint64 dataEnd, qint64 analysisBegin, qint64 analysisEnd);
    void appendRunValues(QByteArray& text);
    QString spilloverToWrite(CZarvoEventTransform2* transform);

    // Texts.
    QString mFilePath;
    QString mSampleId;
    QString mSampleNumber;
    QString mWellId;
    QString mRunText;

    // Parameters.
    QVector<TParamInfo> mRawParameters;
    QVector<QString> mFileParameterNames;
    QVector<TParamInfo> mParameters;
    int32_t mParameterCountInText = 0;
    int32_t mRawEventSize = 0;
    int32_t mEventSize = 0;
    QVector<int32_t> mRawToLinear;
    QVector<int32_t> mRawToLog;

    // Keywords, by upper-case name.
    QMap<QString, QString> mKeywords;
    char mDelimiter = '/';

    // Events. mEvents may share mRawEvents' bytes when nothing is compensated.
    QByteArray mTextBuffer;
    QByteArray mRawEvents;
    QByteArray mEvents;
    // When mRawEvents was not kept: for each raw parameter the shown parameter holding its values unchanged,
    // or -1 for the next of mRawColumns, the raw parameters no shown one is made from; else empty.
    QVector<int32_t> mRawFromShown;
    QByteArray mRawColumns;
    // The file the run was read from, where mRawEvents is not kept: its raw events are read again from it.
    std::shared_ptr<const TReadOnlyFile> mRawFile;
    QString mRecomputeFailure;
    bool mRawPending = false; // the events are still to be read, once the run's transform is known
    QByteArray mAnalysisText; // null when the data set has no ANALYSIS segment
    int32_t mEventCount = 0;
    int32_t mEventLimit = 0;
    int32_t mPlotEventLimit = 0;

    // Placement in the file, relative to the data set.
    TSession* mSession = nullptr; // the owner
    qint64 mDataSetOffset = 0;
    qint64 mNextDataOffset = 0;
    qint64 mFileSize = 0;
    qint64 mTextBegin = 0;
    qint64 mTextLength = 0;
    qint64 mDataBegin = 0;
    qint64 mDataLength = 0;
    qint64 mAnalysisBegin = 0;
    qint64 mAnalysisLength = 0;
    int32_t mFileEventSize = 0; // bytes per event in the file, before the conversion to float32
    QVector<quint8> mFileBytes; // bytes of each raw parameter in the file
    bool mTimeScaleRead = false;
    bool mSampleIdRead = false;
    int32_t mFcsVersion = 0;
    int32_t mKeywordValueCount = 0;
    std::array<char, 58> mHeader {};

    // Settings recorded with the sample.
    double mTimeStep = 0.0;
    double mFlowRateCalibration = 0.0;
    double mTotalReadings = 0.0;
    double mPumpSampleSpeed = 0.0;
    double mAcquiredVolume = 0.0;
    int16_t mThresholdParameterIndex = 7;
    int32_t mThresholdValue = 100;
    QString mThresholdParameterName = QStringLiteral("FSC-HLin");
    bool mExtendedRange = false;
    std::array<bool, 3> mLaserActive {false, false, false};
    std::array<bool, 7> mHighVoltageSet {true, true, true, true, true, true, true};
    int16_t mChannelForAreaWidth = -1;
    int32_t mAreaScale = 500;
    int32_t mWidthScale = 500;
    int32_t mTimeScale = 60;
    int16_t mRefreshRate = 0;
    QString mCountGate;
    int32_t mTerminationCount = 0;
    QString mAcquisitionDate;
    QString mAcquisitionTime;
    int32_t mHighConcentrationTrigger = 500;
    QString mUserName;
    QString mFullUserName;
    QString mWorklistName;
    int32_t mErrorCount = 0;
    double mQuantity = 0.0;
    double mDilutionFactor = 1.0;
    double mOriginalVolume = 10.0;
    int16_t mInstrumentType = 9;
    QString mSystem;
    QString mCytometer;
    QString mSerialNumber;
    QString mInstitution;
    QString mExperiment;
    QString mFileName;
    QString mOperatorName;
    QString mPlateId;
    QString mPlateName;
    bool mSingleTubeFile = false;
    bool mAreaModeEnabled = false;
    bool mLegacyParameterNames = false;
    char mDataType = 0;
    char mMode = 0;
    char mByteOrder = 0;

    // Compensation. Both halves of the guard are set together: the transform is known here only by name.
    QPointer<QObject> mTransformGuard;
    CZarvoEventTransform2* mTransform = nullptr;
    bool mCompensationPending = false;

    TThresholdRegion* mThresholdRegion = nullptr;
};
