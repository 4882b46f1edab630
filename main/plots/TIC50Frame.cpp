/*
 * Runs the dose-response tab, from building its widgets to keeping the plot and the two number
 * fields in step with the current group. Changes of the group or of the current group only mark
 * the tab stale and queue one refresh; the queued slot does the computing, fills the fields, fits
 * the concentration axis and repaints. The level field and the mode radio write straight to the
 * group and do not refresh by themselves. The stale flag outlives a refresh that finds the tab
 * hidden, and showing the tab queues it again.
 */
#include "plots/TIC50Frame.h"

#include "kit/TDialogRunner.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroupModel.h"
#include "plots/TPlotBase.h"
#include "plots/TIC50Plotter.h"
#include "stats/TIC50SetupDialog.h"
#include "stats/TIC50Validator.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

TIC50Frame::TIC50Frame(QWidget* parent, TAssayManager* owner) : QFrame(parent)
{
    setObjectName(QStringLiteral("TIC50FrameClass"));
    resize(400, 300);
    setWindowTitle(QCoreApplication::translate("TIC50FrameClass", "TIC50Frame"));

    auto* right = new QVBoxLayout;
    auto* levelBox = new QGroupBox(this);
    auto* levelLayout = new QGridLayout(levelBox);
    levelLayout->setVerticalSpacing(2);
    mLevelLabel = new QLabel(tr("IC-"), levelBox);
    mLevelEdit = new QLineEdit(levelBox);
    const QString levelTip = tr("Response Level (Y%) to Interpolate");
    mLevelLabel->setToolTip(levelTip);
    mLevelEdit->setToolTip(levelTip);
    auto* concentrationLabel = new QLabel(tr("Conc."), levelBox);
    mConcentrationEdit = new QLineEdit(levelBox);
    mConcentrationEdit->setReadOnly(true);
    mConcentrationEdit->setFocusPolicy(Qt::NoFocus);
    const QString concentrationTip = tr("Interpolated IC-XX Concentration");
    concentrationLabel->setToolTip(concentrationTip);
    mConcentrationEdit->setToolTip(concentrationTip);
    levelLayout->addWidget(mLevelLabel, 0, 0);
    levelLayout->addWidget(mLevelEdit, 0, 1);
    levelLayout->addWidget(concentrationLabel, 1, 0);
    levelLayout->addWidget(mConcentrationEdit, 1, 1);
    right->addWidget(levelBox);

    mModeBox = new QGroupBox(tr("Mode"), this);
    auto* modeLayout = new QVBoxLayout(mModeBox);
    mIcRadio = new QRadioButton(tr("IC-50"), mModeBox);
    mEcRadio = new QRadioButton(tr("EC-50"), mModeBox);
    // Checked before the toggled signal is connected further down, so building the tab does not
    // run the slot.
    mIcRadio->setChecked(true);
    modeLayout->addWidget(mIcRadio);
    modeLayout->addWidget(mEcRadio);
    right->addWidget(mModeBox);
    right->addStretch();
    mSetupButton = new QPushButton(tr("Setup"), this);
    mSetupButton->setToolTip(tr("Setup Quantities"));
    right->addWidget(mSetupButton);

    // Made without a parent; adding its layout to the frame's main layout below makes the frame
    // its parent and so its owner.
    mPlot = new TPlotBase(nullptr, owner, true);
    auto* left = new QVBoxLayout;
    left->addWidget(mPlot);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(right);

    mLevelEdit->setValidator(new TIC50Validator(mLevelEdit));
    connect(mLevelEdit, &QLineEdit::editingFinished, this, &TIC50Frame::slotIC50ValueChanged);
    // One connection serves both radios: they exclude each other within the box, so choosing EC
    // unchecks IC and arrives as toggled(false).
    connect(mIcRadio, &QRadioButton::toggled, this, &TIC50Frame::slotIC50RadioToggled);
    connect(mSetupButton, &QPushButton::clicked, this, &TIC50Frame::slotSetupClicked);

    mPlotter = new TIC50Plotter(mPlot);
    mPlot->setPlotter(mPlotter, false);
    mPlot->setShowPlotNameInTitle(false);
    mPlot->setShowGateInTitle(false);

    mPlot->setXAxisLabel(tr("Concentration"));
    // The axis is edited as a copy and takes effect only through setXAxis. In log mode the limits
    // are decades: -9 to -5 spans concentrations from 1e-9 to 1e-5.
    TPlotAxis x = mPlot->xAxis();
    x.setMode(TPlotAxis::Log10Mode);
    x.setAxisMin(-9.0);
    x.setAxisMax(-5.0);
    x.setAnchorPoint(-12.0);
    mPlot->setXAxis(x);

    mPlot->setYAxisLabel(tr("Response Level, %"));
    TPlotAxis y = mPlot->yAxis();
    y.setMode(TPlotAxis::LinearMode);
    y.setAxisMin(0.0);
    y.setAxisMax(120.0);
    y.setAnchorPoint(0.0);
    y.setMajorTickInterval(20.0);
    y.setNumMinorTicks(2.0);
    mPlot->setYAxis(y);
}

TIC50Frame::~TIC50Frame()
{
    disconnect(mGroupConnection);
}

void TIC50Frame::setGroupModel(TGroupModel* model)
{
    // The QPointer is null once the model has been destroyed, so this never touches a dead model.
    // Without the disconnect, a replaced model would go on driving the tab.
    if (mGroupModel)
    {
        disconnect(mGroupModel, nullptr, this, nullptr);
        disconnect(this, nullptr, mGroupModel, nullptr);
    }
    mGroupModel = model;
    if (!model)
        return;
    connect(model, &TGroupModel::currentGroupChanged, this, &TIC50Frame::slotCurrentGroupChanged);
    mPlotter->setGroupModel(model);
}

TAnalysedGroup* TIC50Frame::currentAnalysedGroup() const
{
    // Null without a model, without a current group, or when the current group is not an analysed
    // one; callers have to test it.
    return mGroupModel ? qobject_cast<TAnalysedGroup*>(mGroupModel->currentGroup()) : nullptr;
}

void TIC50Frame::slotCurrentGroupChanged(TGroup* group)
{
    // Drops the previous group's connection first, so that only the current group can mark the tab
    // stale. On the first call the handle is still empty and this does nothing.
    disconnect(mGroupConnection);
    mGroup = qobject_cast<TAnalysedGroup*>(group);
    if (mGroup)
    {
        mGroupConnection = connect(mGroup, &TGroup::signalGroupChanged, this, &TIC50Frame::slotGroupChanged);
        mStale = true;
        requestRefresh();
    }
    mPlot->redraw();
}

void TIC50Frame::slotGroupChanged()
{
    if (mRefreshing)
        return;
    mStale = true;
    requestRefresh();
}

// Any number of changes in one pass of the event loop are served once.
void TIC50Frame::requestRefresh()
{
    // Five changes in one turn post a single call: the first sets the flag, the other four return
    // here.
    if (mRefreshQueued)
        return;
    mRefreshQueued = true;
    QMetaObject::invokeMethod(this, &TIC50Frame::slotRefresh, Qt::QueuedConnection);
}

// A hidden tab keeps its request until it is shown: the fit runs only while the tab is seen.
void TIC50Frame::slotRefresh()
{
    // Cleared before anything else, so that a change arriving during the work, or the next slice,
    // can queue a new call.
    mRefreshQueued = false;
    // Leaving here while hidden keeps mStale set; showEvent relies on that to ask again.
    if (!mStale || !isVisible())
        return;
    TAnalysedGroup* group = currentAnalysedGroup();
    // The region words and values of a large group are made over a few turns first, so that no turn holds
    // the window.
    if (group && !group->computeItemsInSlices(TAnalysedGroup::kSliceMs))
    {
        // mStale is still set, so the next turn comes back to this point and goes on with the
        // items.
        requestRefresh();
        return;
    }
    mStale = false;
    if (!group)
        return;
    // The guard must enclose the whole call: a change signal sent from inside it would otherwise
    // mark the tab stale again and queue refresh after refresh.
    mRefreshing = true;
    group->recomputeIfChanged();
    mRefreshing = false;
    // setText does not emit editingFinished, so showing the level does not write it back to the
    // group.
    mLevelEdit->setText(QStringLiteral("%1").arg(group->responseLevel()));
    // Two significant digits: 3.16e-7 is shown as 3.2e-07.
    mConcentrationEdit->setText(QStringLiteral("%1").arg(group->icValue(), 0, 'g', 2));
    fitXAxisToPoints(group);
    mPlot->redraw();
}

// Whole decades around the points; one decade boundary alone leaves the axis.
void TIC50Frame::fitXAxisToPoints(const TAnalysedGroup* group)
{
    double smallest = std::numeric_limits<double>::infinity();
    double largest = -std::numeric_limits<double>::infinity();
    for (const QPointF& point : group->curvePoints())
    {
        // A zero or negative concentration has no logarithm and takes no part in the range.
        if (point.x() <= 0.0)
            continue;
        const double decade = std::log10(point.x());
        smallest = std::min(smallest, decade);
        largest = std::max(largest, decade);
    }
    // Still infinite when no point had a positive concentration; the axis then keeps its limits.
    if (!std::isfinite(smallest))
        return;
    // Points at 2e-8 and 3e-6 lie at about -7.7 and -5.5 decades, giving an axis from -8 to -5. A
    // single point at 1 gives 0 for both ends, an empty range, which the next test rejects.
    const double low = std::floor(smallest);
    const double high = std::ceil(largest);
    if (!(low < high))
        return;
    TPlotAxis x = mPlot->xAxis();
    // Exact comparison is enough, as the limits set here are whole numbers; an unchanged range
    // does not touch the plot.
    if (x.axisMin() == low && x.axisMax() == high && x.anchorPoint() == low)
        return;
    x.setAxisMin(low);
    x.setAxisMax(high);
    x.setAnchorPoint(low);
    mPlot->setXAxis(x);
}

void TIC50Frame::slotIC50ValueChanged()
{
    // The line edit emits editingFinished only for text its validator accepts.
    const double level = mLevelEdit->text().toDouble();
    if (TAnalysedGroup* group = currentAnalysedGroup())
        group->setResponseLevel(level);
}

void TIC50Frame::slotIC50RadioToggled(bool checked)
{
    if (TAnalysedGroup* group = currentAnalysedGroup())
        group->setInhibition(checked);
    mLevelLabel->setText(checked ? tr("IC-") : tr("EC-"));
}

void TIC50Frame::slotSetupClicked(bool)
{
    TAnalysedGroup* group = currentAnalysedGroup();
    if (!group)
        return;
    TIC50SetupDialog dialog(group, this);
    TDialogRunner::Request request;
    request.title = dialog.windowTitle();
    request.dialog = &dialog;
    TDialogRunner::exec(dialog, request);
}

void TIC50Frame::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (mGroupModel)
        mGroupModel->setGroupFlagAndNotify(true);
    mModeBox->setEnabled(currentAnalysedGroup() != nullptr);
    // Serves changes that came while the tab was hidden. The call is queued, so it runs after this
    // handler.
    if (mStale)
        requestRefresh();
}

void TIC50Frame::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (mGroupModel)
        mGroupModel->setGroupFlagAndNotify(false);
}
