// The sample being acquired, shown as a run: its parameters and events are the core engine's active
// repository, its settings the engine's.
#pragma once

#include "model/TRunItem.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <atomic>

class CZarvoAssayEngine;
class CZarvoEventRepository;
class TAcqManager;
class TAcqThresholdRegion;

class TAcqRunItem : public TRunItem
{
    Q_OBJECT

public:
    explicit TAcqRunItem(TAcqManager* manager);
    ~TAcqRunItem() override;

    CZarvoAssayEngine* engine() const { return mEngine; }
    // Rebuilds the parameters from the repository; with a session, binds a compensation when none is bound.
    void updateParameters(TSession* session);
    // Takes the repository's events again and compensates the new ones.
    void refresh();

    TParamInfo parameter(int index) const override;
    int eventCount() const override;
    quint32* eventWords() const override;
    void limitEvents(int count) override;
    bool setParameterShortName(int index, const QString& text) override;
    bool isAreaModeEnabled() const override;
    double capillaryRunSpeed() const override;
    int thresholdParameterIndex() const override;
    QString thresholdParameterName() const override;
    int thresholdValue() const override;
    bool isHighVoltageSet(int channel) const override;
    int channelForAreaWidth() const override;
    int areaScale() const override;
    int widthScale() const override;
    int timeScale() const override;
    void setTimeScale(int value) override;
    int refreshRate() const override;
    QString serialNumber() const override;
    bool isFirstLaserActive() const override;
    bool isSecondLaserActive() const override;
    bool isThirdLaserActive() const override;
    int instrumentType() const override;
    void thresholdChannels(QStringList& names, QList<int>& indices) const override;
    void areaWidthChannels(QStringList& names, QList<int>& indices) const override;

    // The session's last transform, else a new identity transform of the session.
    void applyCompensationFromKeywords(TSession* session);
    // The engine's compensation: a transform of the session by the engine's UUID, loaded with its matrix.
    void applyEngineCompensation(TSession* session);
    // A spill-over text and its identifier: the session's transform of that identifier (a new one set up for
    // this run when there is none) loaded with the matrix, and the events compensated again.
    void applySpillover(TSession* session, const QString& spillover, const QString& uuid);
    // Compensates the events the iterators do not skip when a change is pending or force is set.
    void updateCompensatedEvents(bool force);

    // The run's threshold region: the one that follows and sets the instrument's threshold.
    TAcqThresholdRegion* acqThresholdRegion() const;

    QStringList channelNames() const { return mChannelNames; }
    QList<int> channelIndexes() const { return mChannelIndexes; }

private:
    CZarvoEventRepository* repository() const;
    // Re-takes the repository's matrix, grows the own arrays to its events and compensates new events.
    void takeEvents();
    void compensate(int start, int end);
    void bindNewTransform(TSession* session, const QString& uuid);

    TAcqManager* mManager = nullptr;
    CZarvoAssayEngine* mEngine = nullptr;
    mutable QVector<quint32> mEventWords;
    QStringList mChannelNames;
    QList<int> mChannelIndexes;
    // Events below this count are compensated in mEvents.
    int mCompensatedCount = 0;
    // Set, possibly from the acquisition thread, when the repository dropped its events.
    std::atomic<bool> mEventsCleared {false};
    QPointer<CZarvoEventRepository> mWatchedRepository;
};
