// The analysis method of an analysed group: its metric, gates, regions and the settings the analysed
// groups read; and the parameter-name conversions the FCS reader applies to names of older programs.
#pragma once

#include "kit/TObjectItem.h"
#include "kit/TWellLocation.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class TGate;
class TGateManager;
class TRegionManager;
class TStatTemplate;

class TAnalysisMethod : public TObjectItem
{
    Q_OBJECT

public:
    // The value the method reports per well.
    enum Metric
    {
        kNone,
        kPercent,
        kCount,
        kConcentration,
        kArithmeticMean,
        kGeometricMean,
        kArithmeticMeanRatio,
        kGeometricMeanRatio,
        kMedian,
        kMode
    };

    explicit TAnalysisMethod(QObject* parent = nullptr);
    ~TAnalysisMethod() override;

    int metric() const { return mMetric; }
    void setMetric(int metric);
    // The stored enumerator name and the display name of a metric code; "None" outside the table.
    static QString metricName(int metric);
    static QString metricText(int metric);

    TGateManager* gateManager() const { return mGateManager; }
    TRegionManager* regionManager() const { return mRegionManager; }
    TStatTemplate* statTemplate() const { return mStatTemplate; }
    TGate* statGate() const;
    void setStatGate(TGate* gate);
    TGate* controlGate() const;
    void setControlGate(TGate* gate);
    QString meanParamString() const { return mMeanParamString; }
    void setMeanParamString(const QString& name);
    QStringList requiredParams() const { return mRequiredParams; }
    void setRequiredParams(const QStringList& names);
    QList<TWellLocation> controlList() const { return mControlList; }
    void setControlList(const QList<TWellLocation>& wells);
    bool logDisplay() const { return mLogDisplay; }
    void setLogDisplay(bool on);
    float version() const { return mVersion; }
    void setVersion(float version) { mVersion = version; }

    // Old detector names to the current ones; other names come back unchanged.
    static QString convertParameterName(const QString& name);
    // The same renaming inside a short name such as "FSC (YLW-HLin)".
    static QString convertShortName(const QString& name);

signals:
    void signalRegionChanged();
    void signalMethodChanged();
    void signalMethodChanging();

public slots:
    virtual void slotRegionChanged();
    virtual void slotMethodChanged();
    virtual void slotMethodChanging();
    virtual void slotGateManagerChanged();

private:
    int mMetric = kPercent;
    TGateManager* mGateManager;
    TRegionManager* mRegionManager;
    TStatTemplate* mStatTemplate = nullptr;
    QStringList mRequiredParams;
    QString mMeanParamString;
    QPointer<TGate> mStatGate;
    QPointer<TGate> mControlGate;
    QList<TWellLocation> mControlList;
    bool mLogDisplay = false;
    float mVersion = 2.0f;
};
