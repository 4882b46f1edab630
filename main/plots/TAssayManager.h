// The analysis workspace: the one tree of analysis methods and what every new method takes from it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class TAcqManager;
class TAnalysisMethod;
class TAnalysisTreeModel;
class TPlotSetup;

class TAssayManager : public QObject
{
    Q_OBJECT

public:
    explicit TAssayManager(QObject* parent = nullptr);
    ~TAssayManager() override;

    // The workspace of the program; null before it is made and after it is gone.
    static TAssayManager* instance();

    // A new plot set-up for the method; null without a method.
    virtual TPlotSetup* createPlotSetup(TAnalysisMethod* method);
    // The first built-in print layout; empty when there is none.
    QString defaultLayoutSettings() const;

    TAnalysisTreeModel* analysisTreeModel() const { return mAnalysisTreeModel; }

    void setAcqManager(TAcqManager* manager);
    TAcqManager* acqManager() const;

public slots:
    // Answered during the emission: plotters connect to it directly.
    void slotIsAcqManagerBusy(bool& isBusy);

private:
    TAnalysisTreeModel* mAnalysisTreeModel;
    QPointer<TAcqManager> mAcqManager;
};
