// The analysis method: its metric, gates, regions, statistics template, plot set-up and print layouts,
// the settings the analysed groups read, and its place at the top of its own analysis tree.
#pragma once

#include "kit/TWellLocation.h"
#include "kit/TXML.h"
#include "regions/TAnalysisItem.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class TGate;
class TGateListItem;
class TGateManager;
class TPlotSetup;
class TRegionListItem;
class TRegionManager;
class TStatTemplate;
class TStatsItem;

class TAnalysisMethod : public TAnalysisItem, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    // The value the method reports per well. Not the statistics template's stat codes.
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
    // A copy with its own gates, regions, plot set-up and template, named "noname".
    TAnalysisMethod(const TAnalysisMethod& source);
    TAnalysisMethod& operator=(const TAnalysisMethod&) = delete;
    ~TAnalysisMethod() override;

    TAnalysisMethod* clone() const override;
    // Renaming also announces a method change, after the name change.
    void setName(int column, const QString& text) override;
    virtual void hook() {}
    virtual void forwardItemChanged();
    // Appends the root "ZarvoQuorlaMethod" (version 2.0) holding this method.
    virtual void writeDocument(QDomDocument& document);

    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    // The context carries the reading TAnalysisTreeModel*, which makes the name unique.
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;
    void resolveXML(QDomDocument& document, QDomElement element, QVariant context) override;

    int metric() const { return mMetric; }
    void setMetric(int metric);
    QString metricText() const { return metricDisplayName(mMetric); }
    QString metricUnits() const;
    // The stored enumerator name and the display name of a code; the translated "None" outside 0..9.
    static QString metricEnumName(int metric);
    static QString metricDisplayName(int metric);
    // The code of an enumerator name (case matters); 0 when none matches.
    static int metricFromEnumName(const QString& name);
    static QString metricName(int metric) { return metricEnumName(metric); }
    static QString metricText(int metric) { return metricDisplayName(metric); }

    TGateManager* gateManager() const { return mGateManager; }
    TRegionManager* regionManager() const { return mRegionManager; }
    TPlotSetup* plotSetup() const { return mPlotSetup; }
    TStatTemplate* statTemplate() const { return mStatTemplate; }
    TStatsItem* statsItem() const { return mStatsItem; }
    TGateListItem* gateListItem() const { return mGateListItem; }
    TRegionListItem* regionListItem() const { return mRegionListItem; }

    // Guarded: a deleted gate reads as none.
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

    QString layoutSettings() const { return mLayoutSettings; }
    void setLayoutSettings(const QString& layout) { mLayoutSettings = layout; }
    // The body layouts; with none, the layout text alone.
    QStringList printBodyTemplates() const;
    void setPrintBodyTemplates(const QStringList& layouts) { mPrintBodyTemplates = layouts; }
    QStringList printHeaderTemplates() const { return mPrintHeaderTemplates; }
    void setPrintHeaderTemplates(const QStringList& layouts) { mPrintHeaderTemplates = layouts; }
    QStringList printFooterTemplates() const { return mPrintFooterTemplates; }
    void setPrintFooterTemplates(const QStringList& layouts) { mPrintFooterTemplates = layouts; }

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
    void createChildItems();
    void makeConnections();
    void listGatesAndRegions();

    TStatsItem* mStatsItem = nullptr;
    int mMetric = kPercent;
    TGateListItem* mGateListItem = nullptr;
    TRegionListItem* mRegionListItem = nullptr;
    TGateManager* mGateManager = nullptr;
    TRegionManager* mRegionManager = nullptr;
    TPlotSetup* mPlotSetup = nullptr;
    TStatTemplate* mStatTemplate = nullptr;
    QString mLayoutSettings;
    QStringList mPrintBodyTemplates;
    QStringList mPrintHeaderTemplates;
    QStringList mPrintFooterTemplates;
    QStringList mRequiredParams;
    QString mMeanParamString;
    QPointer<TGate> mStatGate;
    QPointer<TGate> mControlGate;
    QString mStatGateName;
    QString mControlGateName;
    QList<TWellLocation> mControlList;
    bool mLogDisplay = false;
    float mVersion = 2.0f;
};
