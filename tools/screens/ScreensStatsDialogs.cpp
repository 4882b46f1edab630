// The dialogs that create stats: New Stat for a drawn marker, with the marker chooser, for a quadrant
// marker and with a field in error, and the stat marker dialog for a new and an existing marker.
#include "TScreenRun.h"
#include "TScreenRegistry.h"

#include "kit/TDialogRunner.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TQuadRegion.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TStatTemplate.h"
#include "stats/TNewStatDialog.h"
#include "stats/TStatInfoInputDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace
{
// Forward scatter and green fluorescence, each linear with a logarithmic partner.
class TStatsScreenRun : public TScreenRun
{
public:
    // Each entry pairs a parameter name with a short name. The linear and logarithmic forms of a
    // signal share the short name, and Time has an empty one.
    TStatsScreenRun()
        : TScreenRun({{"FSC-HLin", "FSC"}, {"FSC-HLog", "FSC"}, {"GRN-B-HLin", "Green"}, {"GRN-B-HLog", "Green"},
                      {"Time", ""}})
    {
    }
};


// A method with two regions and a gate, and a run, living as long as the dialog that shows them.
class TStatsScreenData : public QObject
{
public:
    // Lets the dialogs reach the method through a group item: the managers handed out are the
    // method's own, so regions, gates and statistics stay consistent. The method is not owned and
    // has to outlive the item.
    class Item : public TGroupItem
    {
    public:
        Item(TRunItem* run, TAnalysisMethod* method)
            : TGroupItem(run)
            , mMethod(method)
        {
        }
        TAnalysisMethod* analysisMethod() const override { return mMethod; }
        TRegionManager* regionManager() const override { return mMethod->regionManager(); }
        TGateManager* gateManager() const override { return mMethod->gateManager(); }

    private:
        TAnalysisMethod* mMethod;
    };

    // Fills the method after all members are constructed. R1 and Q1 exist as regions; the markers
    // R2 and Q2 used by the screens below do not, so they stand for newly drawn ones.
    TStatsScreenData()
    {
        auto* rect = new TRectRegion;
        rect->setName(QStringLiteral("R1"));
        rect->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
        method.regionManager()->setRegion(rect, 0);
        auto* quad = new TQuadRegion;
        quad->setName(QStringLiteral("Q1"));
        quad->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
        method.regionManager()->setRegion(quad, 1);
        auto* gate = new TGate;
        // The gate is placed in the manager before its definition is set. That definition refers
        // to R1, which the region manager already holds by then.
        method.gateManager()->setGate(gate, 0);
        gate->setName(QStringLiteral("Lymphocytes"));
        gate->setDefinition(QStringLiteral("R1"));
        // Takes the name R2.Count in advance, which makeNewStatInError() relies on for its clash.
        method.statTemplate()->addStat(QStringLiteral("R2.Count"), nullptr, nullptr, QString(),
                                       TStatTemplate::kCount, {}, false, QString(), -1);
    }

    // The order of these members matters: item receives the addresses of run and method, so it is
    // declared last, constructed after them and destroyed before them.
    TStatsScreenRun run;
    TAnalysisMethod method;
    Item item {&run, &method};
};

// Runs the dialog's own set-up for a question that nobody answers, so that it shows as asked.
template <typename Run>
void prepare(Run run)
{
    // Answers a dialog request with 0 instead of waiting for a user, so the exec call in run()
    // does its set-up and comes back. The handler is in force only until this function returns.
    TScopedDialogHandler handler([](TDialogRunner::Request&) { return 0; });
    run();
}

// Creates the dialog together with its data and hands the data back through the reference,
// replacing whatever pointer was there. For marker R2 the name passed in is "Stat.R2" and the
// title reads "Add New Stat for Rectangle Marker".
TNewStatDialog* newStatForMarker(const QString& marker, bool quadrant, TStatsScreenData*& data)
{
    data = new TStatsScreenData;
    auto* dialog = new TNewStatDialog(nullptr, &data->item, QStringLiteral("Stat.") + marker, marker, quadrant,
                                      QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
    // As a child object the data is deleted in the QObject base destructor, after the dialog's own
    // destructor has run, so the group item stays valid throughout.
    data->setParent(dialog);
    dialog->setWindowTitle(QStringLiteral("Add New Stat for %1 Marker").arg(quadrant ? "QuadStat" : "Rectangle"));
    return dialog;
}

QWidget* makeNewStatMarker()
{
    TStatsScreenData* data = nullptr;
    TNewStatDialog* dialog = newStatForMarker(QStringLiteral("R2"), false, data);
    // Child widgets are looked up by object name. findChild() returns null for an unknown name and
    // the result is used directly, so these strings have to follow any renaming in the dialog.
    dialog->findChild<QCheckBox*>(QStringLiteral("mStatNameMeanCB"))->setChecked(true);
    dialog->findChild<QCheckBox*>(QStringLiteral("mStatNameMeanYCB"))->setChecked(true);
    prepare([&] { dialog->execForMarker(true); });
    return dialog;
}

QWidget* makeNewStatChooser()
{
    auto* data = new TStatsScreenData;
    auto* dialog = new TNewStatDialog(nullptr, &data->item, QStringLiteral("Stat"), QString(), false, QString(),
                                      QString());
    data->setParent(dialog);
    // The set-up runs before the choices below are made, so that they are made on the dialog as it
    // was prepared.
    prepare([&] { dialog->execChooseMarker(); });
    auto* markers = dialog->findChild<QComboBox*>(QStringLiteral("mMarkerCB"));
    // The texts have to match the names given in TStatsScreenData. For a text that is not in the
    // box findText() returns -1, which would leave the box with no selection.
    markers->setCurrentIndex(markers->findText(QStringLiteral("R1")));
    auto* gates = dialog->findChild<QComboBox*>(QStringLiteral("mGateCB"));
    gates->setCurrentIndex(gates->findText(QStringLiteral("Lymphocytes")));
    dialog->findChild<QCheckBox*>(QStringLiteral("mStatNamePercentCB"))->setChecked(true);
    dialog->findChild<QCheckBox*>(QStringLiteral("mStatNameMedianCB"))->setChecked(true);
    return dialog;
}

QWidget* makeNewStatQuadrant()
{
    TStatsScreenData* data = nullptr;
    TNewStatDialog* dialog = newStatForMarker(QStringLiteral("Q2"), true, data);
    dialog->setShowOnPlotVisible(true);
    dialog->setShowOnPlot(true);
    // Only this quadrant box is cleared; the others keep the state the dialog gave them.
    dialog->findChild<QCheckBox*>(QStringLiteral("mQuadRegionCB_LL"))->setChecked(false);
    prepare([&] { dialog->execForMarker(true); });
    return dialog;
}

QWidget* makeNewStatInError()
{
    TStatsScreenData* data = nullptr;
    TNewStatDialog* dialog = newStatForMarker(QStringLiteral("R2"), false, data);
    // The set-up comes first here, and the conflicting entries are made afterwards on the prepared
    // dialog.
    prepare([&] { dialog->execForMarker(true); });
    // Count is taken in the template, and Mean and Median share one name.
    dialog->findChild<QCheckBox*>(QStringLiteral("mStatNameCountCB"))->setChecked(true);
    dialog->findChild<QCheckBox*>(QStringLiteral("mStatNameMeanCB"))->setChecked(true);
    dialog->findChild<QCheckBox*>(QStringLiteral("mStatNameMedianCB"))->setChecked(true);
    // Gives Median the name that Mean has for this marker, R2 followed by .Mean, so two ticked
    // statistics claim it.
    dialog->findChild<QLineEdit*>(QStringLiteral("mStatNameMedianLE"))->setText(QStringLiteral("R2.Mean"));
    return dialog;
}

// Builds either form from one number: 0 gives the statistic R2.Mean on marker R2, and 1 gives
// Q1.Count on Q1 with its own title and a ticked quadrant. Values other than 0 and 1 are not
// catered for.
QWidget* makeStatMarker(int layout)
{
    auto* run = new TStatsScreenRun;
    auto* dialog = new TStatInfoInputDialog(nullptr, layout, layout == 1, QStringLiteral("GRN-B-HLog"), {});
    // Ties the run to the dialog, which goes on using it after this function has returned.
    run->setParent(dialog);
    dialog->setRunItem(run);
    dialog->setStatName(layout == 0 ? QStringLiteral("R2.Mean") : QStringLiteral("Q1.Count"));
    dialog->setMarkerName(layout == 0 ? QStringLiteral("R2") : QStringLiteral("Q1"));
    auto* metric = dialog->findChild<QComboBox*>(QStringLiteral("mMetricBox"));
    // The metric constant serves as the index in the box, so the box has to list the metrics in
    // the order of their values in TStatTemplate.
    metric->setCurrentIndex(layout == 0 ? TStatTemplate::kMean : TStatTemplate::kCount);
    if (layout == 1)
    {
        dialog->setWindowTitle(QStringLiteral("Add New Stat for QuadStat Marker"));
        dialog->findChild<QCheckBox*>(QStringLiteral("mQuadrantCB2"))->setChecked(true);
    }
    return dialog;
}

TScreenRegistry::Add newStatMarker("stats", "new-stat-marker", makeNewStatMarker);
TScreenRegistry::Add newStatChooser("stats", "new-stat-chooser", makeNewStatChooser);
TScreenRegistry::Add newStatQuadrant("stats", "new-stat-quadrant", makeNewStatQuadrant);
TScreenRegistry::Add newStatInError("stats", "new-stat-field-in-error", makeNewStatInError);
// makeStatMarker() takes an argument, so a lambda binds the layout; the builders above take none
// and are passed directly.
TScreenRegistry::Add statMarkerNew("stats", "stat-marker-layout0", [] { return makeStatMarker(0); });
TScreenRegistry::Add statMarkerExisting("stats", "stat-marker-layout1", [] { return makeStatMarker(1); });
} // namespace
