// The heat-map displays: the pie legend with one, three and six sectors set up with analysed groups,
// sample groups, methods and statistics (the first sector selected), the display manager's heat-map tab and
// its floating thresholds window.
#include "TScreenRegistry.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroup.h"
#include "model/TGroupModel.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "plots/TAssayManager.h"
#include "plots/TDisplayManager.h"
#include "plots/TPieLegend.h"
#include "regions/TAnalysisMethod.h"

#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace
{
// A workspace whose heat-map sectors follow analysed groups; owned by the widget it is made for.
class TSectorData : public QObject
{
public:
    // Builds the workspace, the samples, the methods and then the sectors, in that order because
    // each analysed group refers to a sample and a method made before it. A null owner is allowed:
    // displayManager passes one and sets the parent later.
    TSectorData(QObject* owner, int sectors)
    {
        mWorkspace = new TAssayManager(nullptr);
        mWorkspace->setParent(this);
        setParent(owner);
        const char* const samples[] = {"Plate 1", "Plate 2"};
        const char* const methods[] = {"Apoptosis", "Viability", "CD4 Count"};
        for (int i = 0; i < 2; ++i)
        {
            auto* sample = new TGroup;
            sample->setName(0, QString::fromLatin1(samples[i]));
            mWorkspace->groupModel()->appendTopLevelItem(sample);
            mSamples.push_back(sample);
        }
        for (int i = 0; i < 3; ++i)
        {
            // The methods belong to this object and not to the workspace, which is why the
            // destructor has to detach them.
            mMethods.push_back(std::make_unique<TAnalysisMethod>());
            mMethods.back()->setName(0, QString::fromLatin1(methods[i]));
        }
        THeatMapGroupList* list = mWorkspace->heatMapGroupList();
        // The sector count is set before heatMapGroupAt is called, so the indices below fall
        // within the displayed sectors. One sector gives one filled, three give two, six give
        // five.
        list->setNumDisplayedGroups(sectors);
        // The last sector stays empty when there are several, so "no Data" shows too.
        const int filled = sectors > 1 ? sectors - 1 : sectors;
        for (int i = 0; i < filled; ++i)
        {
            auto* analysed = new TAnalysedGroup;
            analysed->setName(0, QStringLiteral("Group %1").arg(i + 1));
            mWorkspace->analysedGroupList()->appendChild(analysed);
            // Some groups stay incomplete: with six sectors the group at i = 2 has no sample and
            // the one at i = 3 no method, while i = 4 gets Plate 1 and Viability.
            if (i % 3 != 2)
                analysed->setGroup(mSamples[size_t(i % 2)]);
            if (i % 4 != 3)
                analysed->setAnalysisMethod(mMethods[size_t(i % 3)].get());
            // Odd indices get a named statistic and even ones an empty string, so both cases show
            // once two sectors are filled.
            list->heatMapGroupAt(i)->setAnalysedGroup(analysed,
                                                      i % 2 ? QStringLiteral("R1 %Gated") : QString());
            mAnalysed.push_back(analysed);
        }
        list->heatMapGroupAt(0)->setDisplayFlag(true);
    }
    // The body runs while the methods and the workspace still exist. After it the members go, the
    // methods among them, and the QObject base deletes the workspace last, so analysed groups left
    // attached would point to deleted methods in between.
    ~TSectorData() override
    {
        for (TAnalysedGroup* group : mAnalysed)
        {
            group->setAnalysisMethod(nullptr);
            group->setGroup(nullptr);
        }
    }

    TAssayManager* workspace() const { return mWorkspace; }

private:
    TAssayManager* mWorkspace = nullptr;
    std::vector<TGroup*> mSamples;
    std::vector<std::unique_ptr<TAnalysisMethod>> mMethods;
    std::vector<TAnalysedGroup*> mAnalysed;
};

QWidget* legendScreen(int sectors)
{
    auto* frame = new QWidget;
    // A child widget paints its palette's window colour only with auto-fill on, so the white needs
    // both settings.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, Qt::white);
    frame->setPalette(palette);
    auto* data = new TSectorData(frame, sectors);
    auto* layout = new QVBoxLayout(frame);
    auto* legend = new TPieLegend(frame);
    legend->setHeatMapGroupList(data->workspace()->heatMapGroupList());
    legend->setAnalysedGroupList(data->workspace()->analysedGroupList());
    layout->addWidget(legend);
    frame->resize(420, 420);
    return frame;
}

// The sector data belongs to the manager.
TDisplayManager* displayManager()
{
    // The manager needs a workspace in its constructor, so the data starts without an owner and is
    // given to the manager two lines on.
    auto* data = new TSectorData(nullptr, 3);
    auto* manager = new TDisplayManager(nullptr, data->workspace());
    data->setParent(manager);
    manager->setHeatMapGroupList(data->workspace()->heatMapGroupList());
    TPieLegend* legend = manager->pieLegend();
    legend->setHeatMapGroupList(data->workspace()->heatMapGroupList());
    legend->setAnalysedGroupList(data->workspace()->analysedGroupList());
    // Bound at one sector, then three chosen, so the button follows as it does for a user.
    data->workspace()->heatMapGroupList()->setNumDisplayedGroups(1);
    manager->slotNumSectors(3);
    return manager;
}

// These Add objects register their screens while static objects are initialised. They get a
// function and not a widget, since a QWidget cannot be created before the QApplication exists.
TScreenRegistry::Add legend1("plots", "pie-legend-1-sector", [] { return legendScreen(1); });
TScreenRegistry::Add legend3("plots", "pie-legend-3-sectors", [] { return legendScreen(3); });
TScreenRegistry::Add legend6("plots", "pie-legend-6-sectors", [] { return legendScreen(6); });

TScreenRegistry::Add managerTabs("plots", "display-manager-heatmap-tab",
                                 []
                                 {
                                     auto* manager = displayManager();
                                     THeatMapGroupList* list = manager->heatMapGroupList();
                                     manager->slotCurrentGroupChanged(list->analysedGroupAt(0));
                                     manager->resize(725, 560);
                                     return static_cast<QWidget*>(manager);
                                 });

TScreenRegistry::Add managerDoseTab("plots", "display-manager-ic50-tab",
                                    []
                                    {
                                        auto* manager = displayManager();
                                        manager->setCurrentIndex(1);
                                        manager->resize(725, 560);
                                        return static_cast<QWidget*>(manager);
                                    });

// The floating window alone, as the user sees it over the main window; the manager behind it is kept hidden.
TScreenRegistry::Add thresholdsWindow("plots", "display-manager-thresholds-window",
                                      []
                                      {
                                          auto* manager = displayManager();
                                          THeatMapGroupList* list = manager->heatMapGroupList();
                                          // TSectorData flags sector 0, and this flags sector 1 as
                                          // well; the list is then passed as the current group in
                                          // place of a single analysed group.
                                          list->heatMapGroupAt(1)->setDisplayFlag(true);
                                          manager->slotCurrentGroupChanged(list);
                                          QWidget* window = manager->thresholdsWindow();
                                          // Detaching the window comes first: the manager becomes
                                          // its child on the next line, and a widget cannot be its
                                          // own ancestor. Deleting the returned window then
                                          // deletes the manager and the sector data with it.
                                          window->setParent(nullptr, Qt::Window);
                                          manager->setParent(window);
                                          // An explicit hide keeps the child hidden when the
                                          // window is shown; otherwise Qt would show it along with
                                          // its parent.
                                          manager->hide();
                                          window->resize(720, 300);
                                          return window;
                                      });
} // namespace
