/*
 * Builds the heat-map legend page, the sector threshold panels and the IC-50 tab, then keeps their
 * controls in step with one heat-map group list. A sector count travels from a radio button into
 * the list, and the list's change signal comes back to check the matching button. Group changes
 * and slider releases both end in slotSliderReleased, which refreshes the panels. The slots share
 * mList, which may be null, so those that use it test it first. Construction order matters: the
 * pages must exist before they are filled, and the threshold page is moved into its floating
 * window before tab changes are listened to.
 */
#include "plots/TDisplayManager.h"

#include "model/TAnalysedGroup.h"
#include "model/TGroup.h"
#include "model/TGroupModel.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "plots/TPieLegend.h"
#include "plots/TPlotPictures.h"
#include "plots/TIC50Frame.h"
#include "stats/TThresholdPanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Sets the number of radio buttons and of sector panels as well as the upper limit of accepted
// counts, so indices into mSectorPanels run from 0 to 5.
constexpr int kSectors = 6;

// The form class is no QObject and has no tr() of its own, so the translation context is given by
// name here; it has to match the context in the translation files.
QString translated(const char* text)
{
    return QCoreApplication::translate("TDisplayManagerClass", text);
}
} // namespace

void Ui_TDisplayManagerClass::setupUi(QTabWidget* tabs)
{
    // A name given by the caller is kept.
    if (tabs->objectName().isEmpty())
        tabs->setObjectName(QStringLiteral("TDisplayManagerClass"));
    tabs->resize(725, 560);
    tabLegend = new QWidget;
    tabLegend->setObjectName(QStringLiteral("tabLegend"));
    tabs->addTab(tabLegend, QString());
    tabThresh = new QWidget;
    tabThresh->setObjectName(QStringLiteral("tabThresh"));
    tabs->addTab(tabThresh, QString());
    // The tabs were added with empty texts and get their titles only here.
    retranslateUi(tabs);
    tabs->setCurrentIndex(0);
    QMetaObject::connectSlotsByName(tabs);
}

void Ui_TDisplayManagerClass::retranslateUi(QTabWidget* tabs)
{
    tabs->setWindowTitle(translated("TDisplayManager"));
    // Tabs are looked up by page, not by position. Once tabThresh has left the tab widget, indexOf
    // gives -1 and setTabText does nothing for it.
    tabs->setTabText(tabs->indexOf(tabLegend), translated("HeatMap"));
    tabs->setTabText(tabs->indexOf(tabThresh), translated("Thresh"));
}

TDisplayManager::TDisplayManager(QWidget* parent, TAssayManager* workspace) : QTabWidget(parent)
{
    setupUi(this);
    buildLegendPage();
    buildThresholdsPage();
    mIC50Frame = new TIC50Frame(this, workspace);
    const int ic50 = addTab(mIC50Frame, tr("IC-50"));
    setTabToolTip(ic50, tr("IC-50/EC-50 Plot"));
    buildThresholdsWindow();

    // Connected only now because adding and removing tabs above can change the current tab, and
    // the slot uses mThresholdsWindow, which buildThresholdsWindow has just created.
    connect(this, &QTabWidget::currentChanged, this, &TDisplayManager::slotCurrentTabChanged);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    mCopyAction = new QAction(tr("Copy Image to Clipboard"), this);
    connect(mCopyAction, &QAction::triggered, this, &TDisplayManager::slotCopyImage);
}

void TDisplayManager::buildLegendPage()
{
    setTabToolTip(indexOf(tabLegend), tr("HeatMap Legend"));
    auto* row = new QHBoxLayout(tabLegend);

    auto* countBox = new QGroupBox(tr("N"), tabLegend);
    countBox->setToolTip(tr("Number of Sectors"));
    auto* countLayout = new QVBoxLayout(countBox);
    countLayout->addStretch();
    for (int i = 1; i <= kSectors; ++i)
    {
        auto* button = new QRadioButton(QString::number(i), countBox);
        // The object name carries the count: slotSectorRadioButtonClicked turns it back into a
        // number and slotNumSectorsChanged compares it with the list's count.
        button->setObjectName(QString::number(i));
        countLayout->addWidget(button);
        countLayout->addStretch();
        connect(button, &QRadioButton::clicked, this, &TDisplayManager::slotSectorRadioButtonClicked);
        mSectorButtons.push_back(button);
    }
    mFirstSectorButton = mSectorButtons.front();
    row->addWidget(countBox);

    auto* legendLayout = new QVBoxLayout;
    mPieLegend = new TPieLegend(tabLegend);
    legendLayout->addWidget(mPieLegend);
    row->addLayout(legendLayout);
    connect(mPieLegend, &TPieLegend::signalAllSectorsClicked, this, &TDisplayManager::slotAllSectorsClicked);

    auto* currentLayout = new QVBoxLayout;
    mCurrentPanel = new TThresholdPanel(tabLegend);
    mCurrentPanel->setTitle(tr(" Current "));
    connect(mCurrentPanel, &TThresholdPanel::signalSliderReleased, this,
            &TDisplayManager::slotSliderReleased);
    currentLayout->addWidget(mCurrentPanel);
    auto* showAll = new QPushButton(tr("Thresh"), tabLegend);
    showAll->setToolTip(tr("Show All Thresholds"));
    connect(showAll, &QPushButton::clicked, this, &TDisplayManager::slotShowAllThresholds);
    currentLayout->addWidget(showAll);
    row->addLayout(currentLayout);
}

void TDisplayManager::buildThresholdsPage()
{
    mThresholdsPageLayout = new QVBoxLayout(tabThresh);
    mThresholdRowLayout = new QHBoxLayout;
    for (int i = 1; i <= kSectors; ++i)
    {
        auto* panel = new TThresholdPanel(tabThresh);
        panel->setTitle(tr("Sec %1").arg(i));
        connect(panel, &TThresholdPanel::signalSliderReleased, this, &TDisplayManager::slotSliderReleased);
        mThresholdRowLayout->addWidget(panel);
        mSectorPanels.push_back(panel);
    }
    mThresholdsPageLayout->addLayout(mThresholdRowLayout);
}

// The sector panels float beside the legend rather than taking a tab of their own.
void TDisplayManager::buildThresholdsWindow()
{
    // With the Qt::Window flag the child is a top-level window, yet it is still destroyed together
    // with this widget.
    mThresholdsWindow = new QWidget(this, Qt::Window);
    mThresholdsWindow->setObjectName(QStringLiteral("thresholdsWindow"));
    mThresholdsWindow->move(100, 100);
    mThresholdsWindow->resize(420, 300);
    mThresholdsWindow->setMinimumHeight(200);
    QPalette palette = mThresholdsWindow->palette();
    palette.setColor(QPalette::Window, Qt::white);
    mThresholdsWindow->setPalette(palette);
    mThresholdsWindow->setAutoFillBackground(true);
    mThresholdsWindow->setWindowOpacity(0.85);
    auto* layout = new QVBoxLayout(mThresholdsWindow);
    // removeTab drops the tab but does not delete the page; the layout then takes the page over as
    // a child of the window. A page that is not the current tab is hidden, so it needs an explicit
    // show() to appear when the window does.
    removeTab(indexOf(tabThresh));
    layout->addWidget(tabThresh);
    tabThresh->show();
    mThresholdsWindow->hide();
    mThresholdsWindowWasVisible = false;
}

THeatMapGroupList* TDisplayManager::heatMapGroupList() const
{
    return mList;
}

QSize TDisplayManager::sizeHint() const
{
    // The height follows the widget's present width, not the hinted one: at a width of 725 it is
    // 725 * 3 / 4 = 543.
    return QSize(30000, heightForWidth(width()));
}

int TDisplayManager::heightForWidth(int width) const
{
    return width * 3 / 4;
}

double TDisplayManager::aspectRatio(QSize /*frameSize*/)
{
    return 4.0 / 3.0;
}

void TDisplayManager::setHeatMapGroupList(THeatMapGroupList* list)
{
    if (list == mList)
        return;
    // A list that has been destroyed already reads as null here, so only a living one is
    // disconnected, in both directions.
    if (mList)
    {
        disconnect(mList, nullptr, this, nullptr);
        disconnect(this, nullptr, mList, nullptr);
    }
    mList = list;
    if (!list)
        return;
    connect(list, &THeatMapGroupList::signalNumDisplayedGroupsChanged, this,
            &TDisplayManager::slotNumSectorsChanged);
    // Children beyond the panels are left out: with 8 children, count is 6 and i stays within
    // mSectorPanels.
    const int count = std::min(list->childCount(), kSectors);
    for (int i = 0; i < count; ++i)
    {
        THeatMapGroup* group = list->heatMapGroupAt(i);
        if (!group)
            continue;
        group->setViewer(this);
        // The group tells its viewer of later analysed groups itself; the one it follows now joins here.
        if (TAnalysedGroup* analysed = group->analysedGroup())
            connect(analysed, SIGNAL(signalGroupChanged()), this, SLOT(slotAnalysedGroupChanged()),
                    Qt::UniqueConnection);
        mSectorPanels[size_t(i)]->setGroup(group);
    }
}

// Chooses which panels can be used. The list itself enables sector panels one by one, an analysed
// group fills the current panel, and any other group or null disables them all. The first two
// cases leave the other kind of panel as it was.
void TDisplayManager::slotCurrentGroupChanged(TGroup* group)
{
    if (!mList)
    {
        for (TThresholdPanel* panel : mSectorPanels)
            panel->setEnabled(false);
        mCurrentPanel->setEnabled(false);
        return;
    }
    if (group && group == mList)
    {
        for (int i = 0; i < int(mSectorPanels.size()); ++i)
        {
            // The loop covers all six panels even when the list has fewer groups; a null sector
            // just disables its panel.
            THeatMapGroup* sector = mList->heatMapGroupAt(i);
            mSectorPanels[size_t(i)]->setEnabled(sector && sector->analysedGroup() && sector->displayFlag());
        }
    }
    else if (auto* analysed = qobject_cast<TAnalysedGroup*>(group))
    {
        // A selected sector shows its own band; otherwise the group's.
        TGroup* shown = analysed->selectedSector();
        if (!shown)
            shown = qobject_cast<TGroup*>(analysed->selectedObject());
        mCurrentPanel->setGroup(shown ? shown : analysed);
        mCurrentPanel->setEnabled(true);
    }
    else
    {
        for (TThresholdPanel* panel : mSectorPanels)
            panel->setEnabled(false);
        mCurrentPanel->setGroup(nullptr);
        mCurrentPanel->setEnabled(false);
    }
    slotSliderReleased();
}

void TDisplayManager::slotAnalysedGroupChanged()
{
    // update() only schedules a repaint, so several changes in a row can be painted once.
    if (mPieLegend)
        mPieLegend->update();
}

void TDisplayManager::slotNumSectors(int count)
{
    // A count outside 1 to 6 is ignored, not clamped: 7 leaves the list as it is.
    if (count < 1 || count > kSectors || !mList)
        return;
    mList->setNumDisplayedGroups(count);
}

void TDisplayManager::slotSingleSectorClicked(int /*sector*/)
{
    slotSliderReleased();
}

void TDisplayManager::slotAllSectorsClicked() {}

void TDisplayManager::slotStatsRecalculated() {}

// A release on one panel reads the values of all of them again, so panels showing the same band
// agree.
void TDisplayManager::slotSliderReleased()
{
    for (TThresholdPanel* panel : mSectorPanels)
        panel->updateValues();
    if (mCurrentPanel)
        mCurrentPanel->updateValues();
}

void TDisplayManager::slotShowAllThresholds()
{
    mThresholdsWindow->show();
}

void TDisplayManager::slotCopyImage()
{
    // Palette and fill flag are saved because the white background is set on the live widget; both
    // must be restored after grab(), on every way out of this method.
    const QPalette previous = palette();
    const bool filled = autoFillBackground();
    QPalette white = previous;
    white.setBrush(QPalette::Window, QBrush(Qt::white, Qt::SolidPattern));
    setPalette(white);
    setAutoFillBackground(true);
    // The copy shows each plot's picture complete, not the one shown until it is made.
    TPlotPictures::finish();
    const QPixmap pixmap = grab();
    setAutoFillBackground(filled);
    setPalette(previous);
    QApplication::clipboard()->setPixmap(pixmap);
}

void TDisplayManager::slotSectorRadioButtonClicked(bool /*checked*/)
{
    // sender() is null when the slot is called directly rather than by a signal, and then nothing
    // happens.
    auto* button = qobject_cast<QRadioButton*>(sender());
    if (!button || !mList)
        return;
    mList->setNumDisplayedGroups(std::clamp(button->objectName().toInt(), 1, kSectors));
}

void TDisplayManager::slotNumSectorsChanged()
{
    if (!mList)
        return;
    const QString wanted = QString::number(mList->numDisplayedGroups());
    // Checking one radio button unchecks another, so the signals of all are blocked while the
    // list's count is shown.
    for (QRadioButton* button : mSectorButtons)
        button->blockSignals(true);
    for (QRadioButton* button : mSectorButtons)
    {
        if (button->objectName() == wanted)
            button->setChecked(true);
    }
    for (QRadioButton* button : mSectorButtons)
        button->blockSignals(false);
}

void TDisplayManager::slotCurrentTabChanged(int current)
{
    // Leaving the legend remembers whether the window was open, and coming back restores it. This
    // counts on a single other tab: a switch between two other tabs would store false, the window
    // being hidden by then.
    if (widget(current) != tabLegend)
    {
        mThresholdsWindowWasVisible = mThresholdsWindow->isVisible();
        mThresholdsWindow->hide();
        return;
    }
    if (mThresholdsWindowWasVisible)
        mThresholdsWindow->show();
    mThresholdsWindowWasVisible = false;
}

void TDisplayManager::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu request from the keyboard is ignored and so passes on to the parent widget.
    if (event->reason() != QContextMenuEvent::Mouse)
    {
        event->ignore();
        return;
    }
    QMenu menu(this);
    // The menu does not own the action, so the action outlives this local menu.
    menu.addAction(mCopyAction);
    menu.exec(event->globalPos());
    event->accept();
}

void TDisplayManager::showEvent(QShowEvent* event)
{
    for (QLayout* layout :
         {static_cast<QLayout*>(mThresholdRowLayout), static_cast<QLayout*>(mThresholdsPageLayout)})
    {
        QMargins margins = layout->contentsMargins();
        margins.setTop(0);
        layout->setContentsMargins(margins);
    }
    QFont font = mPieLegend->font();
    font.setBold(false);
    mPieLegend->setFont(font);
    const bool anyChecked = std::any_of(mSectorButtons.begin(), mSectorButtons.end(),
                                        [](QRadioButton* b) { return b->isChecked(); });
    // click() rather than setChecked(), because it also emits clicked and thereby sets the list,
    // if there is one, to one displayed group.
    if (!anyChecked)
        mFirstSectorButton->click();
    QTabWidget::showEvent(event);
}
