// Automatic compensation mode of the analysis workspace: the built-in method on the data group that was
// current, its plots and markers fitted to the compensation channels and to the data's decades.
#include "plots/TAssayManager.h"

#include "model/TAnalysedGroup.h"
#include "model/TGroup.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TEllipticRegion.h"
#include "regions/THistRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TStatTemplate.h"

#include <QFile>

const QString TAssayManager::kAutoCompMethodPath = QStringLiteral(":/AutoCompMethods/AutoComp3Laser.zpk");
const QString TAssayManager::kAutoCompAreaModeMethodPath =
    QStringLiteral(":/AutoCompMethods/AutoComp3LaserAreaMode.zpk");

namespace
{
// Plots 2 to 11 of the plot list show the channels.
constexpr int kFirstAutoCompPlot = 1;
constexpr int kAutoCompPlotCount = 10;
// Five-decade data ends its linear axes at 100000, four-decade data at 10000.
constexpr double kFourDecadeAxisLimit = 10001.0;
} // namespace

void TAssayManager::fillMarkerDecades(QHash<QString, double>& lower, QHash<QString, double>& upper)
{
    struct Decades
    {
        const char* channel;
        double lower;
        double upper;
    };
    static const Decades kTable[] = {{"BLU-V", 1.51, 4.8},  {"GRN-V", 1.48, 4.78}, {"YEL-V", 1.48, 4.8},
                                     {"RED-V", 1.5, 4.9},   {"GRN-B", 1.48, 4.93}, {"YEL-B", 1.48, 4.88},
                                     {"RED-B", 1.48, 4.8},  {"NIR-B", 1.51, 4.78}, {"RED-R", 1.48, 4.82},
                                     {"NIR-R", 1.48, 4.9}};
    // Instruments with one laser per colour name their channels without the laser: they take copies.
    static const char* const kCopies[][2] = {{"GRN", "GRN-B"}, {"YEL", "YEL-B"}, {"RED", "RED-B"},
                                             {"NIR", "NIR-B"}, {"RED2", "RED-R"}, {"NIR2", "NIR-R"}};
    lower.clear();
    upper.clear();
    for (const Decades& row : kTable)
    {
        lower.insert(QLatin1String(row.channel), row.lower);
        upper.insert(QLatin1String(row.channel), row.upper);
    }
    for (const auto& copy : kCopies)
    {
        lower.insert(QLatin1String(copy[0]), lower.value(QLatin1String(copy[1])));
        upper.insert(QLatin1String(copy[0]), upper.value(QLatin1String(copy[1])));
    }
}

void TAssayManager::initDecadeTables()
{
    fillMarkerDecades(mLowerMarkerDecades, mUpperMarkerDecades);
}

TAnalysisMethod* TAssayManager::autoCompMethod() const
{
    return mAutoCompMethod;
}

QList<TPlotBase*> TAssayManager::autoCompPlots() const
{
    QList<TPlotBase*> plots;
    for (const QPointer<TPlotBase>& plot : mAutoCompPlots)
        plots.append(plot.data());
    return plots;
}

void TAssayManager::setAutoCompMode(bool on)
{
    if (on)
        enterAutoCompMode();
    else
        leaveAutoCompMode();
}

// Entering again while on would replace the group to come back to by the mode's own group.
void TAssayManager::enterAutoCompMode()
{
    if (mAutoCompMode || !mGroupModel || !mAnalysisTreeModel || !mAutoCompGroup)
        return;
    TGroup* current = mGroupModel->currentGroup();
    if (!current)
        return;
    TGroup* dataGroup = current;
    if (auto* analysed = qobject_cast<TAnalysedGroup*>(current); analysed && analysed->sourceGroup())
        dataGroup = analysed->sourceGroup();
    if (mGroupModel->indexForItem(dataGroup).parent().isValid())
        return;

    const QList<TRunItem*> runs = dataGroup->runItems();
    const bool areaMode = !runs.isEmpty() && runs.first() && runs.first()->isAreaModeEnabled();
    const QString path = areaMode ? kAutoCompAreaModeMethodPath : kAutoCompMethodPath;
    // A program built without its methods stays out of the mode without a word, as for any other refusal.
    TAnalysisMethod* method = QFile::exists(path) ? mAnalysisTreeModel->openMethodFile(path) : nullptr;
    if (!method)
        return;
    // Not one of the user's methods: out of the tree, owned here.
    mAnalysisTreeModel->removeTopLevelItem(method);
    mAutoCompMethod = method;
    mAutoCompR1Scaled = false;

    mAutoCompMode = true;
    mGroupBeforeAutoComp = current;
    mAutoCompGroup->setAnalysisMethod(method);
    mAutoCompGroup->setGroup(dataGroup);
    mGroupModel->setCurrentGroup(mAutoCompGroup);

    mAutoCompPlots.clear();
    for (qsizetype i = kFirstAutoCompPlot; i < kFirstAutoCompPlot + kAutoCompPlotCount && i < mPlots.size(); ++i)
        mAutoCompPlots.push_back(mPlots.at(i));
}

void TAssayManager::leaveAutoCompMode()
{
    if (!mAutoCompMode)
        return;
    mAutoCompMode = false;
    for (const QPointer<TPlotBase>& plot : std::as_const(mPlots))
    {
        if (plot)
            plot->setRegionsVisible(true);
    }
    mGroupModel->setCurrentGroup(nullptr);
    auto* before = qobject_cast<TGroup*>(mGroupBeforeAutoComp.data());
    mGroupModel->setCurrentGroup(before);
    if (auto* analysed = qobject_cast<TAnalysedGroup*>(before))
        analysed->slotMethodChanged();

    delete mAutoCompMethod;
    mAutoCompMethod = nullptr;
    // The hidden group would otherwise keep the data group in use, so that it could never be deleted.
    mAutoCompGroup->setGroup(nullptr);
    mAutoCompPlots.clear();
    mGroupBeforeAutoComp = nullptr;
}

void TAssayManager::applyAutoCompChannels(const QStringList& parameterNames, const QStringList& channelNames)
{
    if (!mAutoCompMode || !mAutoCompMethod)
        return;
    bool fourDecades = false;
    if (TPlotBase* first = mPlots.isEmpty() ? nullptr : mPlots.first().data())
    {
        first->relayout();
        fourDecades = first->xAxis().axisMax() < kFourDecadeAxisLimit;
    }
    TRegionManager* regions = mAutoCompMethod->regionManager();
    if (!regions)
        return;

    if (fourDecades && !mAutoCompR1Scaled)
    {
        if (auto* r1 = qobject_cast<TEllipticRegion*>(regions->findRegion(QStringLiteral("R1"))))
        {
            TEllipticGeometry shape = r1->ellipse();
            shape.x0 /= 10.0;
            shape.y0 /= 10.0;
            shape.a /= 10.0;
            shape.b /= 10.0;
            // Its name stays beside it.
            shape.labelOffset /= 10.0;
            r1->setGeometry(shape);
            regions->slotSyncSubRegion(r1, true);
            mAutoCompR1Scaled = true;
        }
    }

    if (!parameterNames.isEmpty())
    {
        for (size_t i = 0; i < mAutoCompPlots.size(); ++i)
        {
            TPlotBase* plot = mAutoCompPlots[i];
            if (!plot)
                continue;
            plot->setXParameter(parameterNames.at(qsizetype(i % size_t(parameterNames.size()))));
            plot->relayout();
        }
    }

    // Rebuilt, not added to: a second set-up must not list every stat twice.
    if (TStatTemplate* stats = mAutoCompMethod->statTemplate())
    {
        for (const QString& name : stats->statNames())
            stats->deleteStat(name);
        stats->addCompensationStats(channelNames);
    }

    for (const QString& channel : channelNames)
    {
        auto* marker = qobject_cast<THistRegion*>(regions->findRegion(channel));
        if (!marker || !mLowerMarkerDecades.contains(channel) || !mUpperMarkerDecades.contains(channel))
            continue;
        const double upper = mUpperMarkerDecades.value(channel) - (fourDecades ? 1.0 : 0.0);
        marker->setLeftRight(mLowerMarkerDecades.value(channel), upper);
        regions->slotSyncSubRegion(marker, true);
    }
}
