/*
 * Keeps a report layout in step with the group item it is bound to. slotSetBaseGroupItem drives
 * it: the old layout is saved while the old item is still bound, then the item is swapped, its
 * fields are filled, its layout is loaded, and changes of its group and statistics are connected
 * to slotApplyStats. That leads to slotApplyStatsHandler, where the creators refresh their items.
 * Texts are filled in two stages, sample fields first and statistic references second. Layouts
 * travel as XML text through two signals, whose receivers do the actual reading and storing.
 */
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"

#include "kit/TMessageBox.h"
#include "kit/TUtility.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "model/TStatItemModel.h"
#include "plots/TPlotBase.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplatePlotLabels.h"
#include "report/TTemplateWidgetCreator.h"
#include "report/TWidgetCreatorPlot.h"

#include <QFileInfo>

namespace
{
// The fixed names that setSampleFields fills. clearSampleFields removes exactly these, so a field
// added there belongs in this list too, or its value would outlive the sample.
const QStringList kSampleFields = {
    QStringLiteral("{WELL}"),     QStringLiteral("{SAMPLE}"),          QStringLiteral("{DATE}"),
    QStringLiteral("{TIME}"),     QStringLiteral("{OPERATOR}"),        QStringLiteral("{INSTRUMENT MODEL}"),
    QStringLiteral("{INSTRUMENT SERIAL NUMBER}"), QStringLiteral("{ORIGINAL VOLUME}"), QStringLiteral("{DILUTION}"),
    QStringLiteral("{FILE NAME}"), QStringLiteral("{FILE PATH}")};

// Puts keywords in a name range of their own, apart from the fixed fields: $CYT becomes
// {KEYWORD:$CYT}.
QString keywordField(const QString& name)
{
    return QStringLiteral("{KEYWORD:%1}").arg(name);
}
} // namespace

TTemplateWorkspaceForAnalyzedGroup::TTemplateWorkspaceForAnalyzedGroup(QWidget* parent) : TTemplateWorkspace(parent)
{
    // Queued, so the handler runs when control is back in the event loop. Together with
    // mStatsPending this merges a burst of requests into one refresh; a direct connection would
    // refresh on every request.
    connect(this, &TTemplateWorkspaceForAnalyzedGroup::signalStatsNeedApplying, this,
            &TTemplateWorkspaceForAnalyzedGroup::slotApplyStatsHandler, Qt::QueuedConnection);
}

TTemplateWorkspaceForAnalyzedGroup::~TTemplateWorkspaceForAnalyzedGroup() = default;

void TTemplateWorkspaceForAnalyzedGroup::addWidgetCreator(TTemplateWidgetCreator* creator)
{
    TTemplateWorkspace::addWidgetCreator(creator);
    // A printout binds each sample in turn: a kind that follows the sample itself (the plots) is told.
    if (creator && isPrintMode() &&
        creator->metaObject()->indexOfSlot("slotBaseGroupItemUpdated(TGroupItem*)") >= 0)
        connect(this, SIGNAL(signalBaseGroupItemUpdated(TGroupItem*)), creator,
                SLOT(slotBaseGroupItemUpdated(TGroupItem*)), Qt::UniqueConnection);
}

void TTemplateWorkspaceForAnalyzedGroup::removeWidgetCreator(TTemplateWidgetCreator* creator)
{
    if (!creator)
        return;
    disconnect(this, &TTemplateWorkspaceForAnalyzedGroup::signalBaseGroupItemUpdated, creator, nullptr);
    TTemplateWorkspace::removeWidgetCreator(creator);
}

// Tells whether an item can carry a report: it must be an analysed group item whose group exists
// and has an analysis method. Null is allowed and gives false, because qobject_cast passes null
// through.
bool TTemplateWorkspaceForAnalyzedGroup::counts(TGroupItem* item)
{
    if (!qobject_cast<TAnalysedGroupItem*>(item))
        return false;
    TAnalysedGroup* group = item->analysedGroup();
    return group && group->analysisMethod();
}

TAnalysisMethod* TTemplateWorkspaceForAnalyzedGroup::baseMethod() const
{
    TGroupItem* item = mBaseGroupItem.data();
    if (!counts(item))
        return nullptr;
    return item->analysedGroup()->analysisMethod();
}

// Asks for less than baseMethod: a group is enough, even one without an analysis method.
TStatItemModel* TTemplateWorkspaceForAnalyzedGroup::statModel() const
{
    TGroupItem* item = mBaseGroupItem.data();
    TAnalysedGroup* group = item ? item->analysedGroup() : nullptr;
    return group ? group->statModel() : nullptr;
}

QVariant TTemplateWorkspaceForAnalyzedGroup::statValue(const QString& well, const QString& statName) const
{
    TStatItemModel* stats = statModel();
    return stats ? stats->valueAt(well, statName) : QVariant();
}

QString TTemplateWorkspaceForAnalyzedGroup::baseWell() const
{
    TGroupItem* item = mBaseGroupItem.data();
    return item ? item->wellLocation().name() : QString();
}

// Replaces the sample fields first and the statistic references in the result of that, then hands
// the text to finishTextFields. A text in which referencedFieldNames finds nothing comes back
// unchanged and skips all later steps.
QString TTemplateWorkspaceForAnalyzedGroup::fillWithStats(const QString& text, bool escape)
{
    const QStringList names = referencedFieldNames(text);
    if (names.isEmpty())
        return text;
    QString result = substituteFields(text, names, escape);
    const QString well = baseWell();
    // Without a bound well a bare statistic name couldn't be completed, so the whole statistics
    // stage is left out.
    if (!well.isNull())
    {
        // Remembers values for this one call, keyed by the case-folded name, so [[Count]] and
        // [[count]] cost one lookup. Escaped text can be kept here because the escape choice is
        // fixed for the call.
        QHash<QString, QString> values;
        result = replaceReferences(result, [&](const QString& name) {
            const QString key = name.toCaseFolded();
            auto found = values.constFind(key);
            if (found != values.cend())
                return found.value();
            // Stands in the text when the table has no value for the reference, so a gap stays
            // visible in the report.
            QString value = QStringLiteral("---");
            // A bare name is completed with the bound well: for well A1, Count becomes A1:Count
            // and is split into A1 and Count. A name with a colon, such as B2:Count, is taken as
            // it stands.
            const QString reference = name.contains(QLatin1Char(':')) ? name : well + QLatin1Char(':') + name;
            const QStringList parts = reference.split(QLatin1Char(':'), Qt::KeepEmptyParts);
            const QVariant cell = statValue(parts.value(0), parts.value(1));
            if (cell.isValid() && !cell.isNull())
                value = variantToText(cell);
            if (escape)
                value = value.toHtmlEscaped();
            return *values.insert(key, value);
        });
    }
    return finishTextFields(result);
}

QString TTemplateWorkspaceForAnalyzedGroup::fillTextFieldsWithStats(const QString& text)
{
    return fillWithStats(text, false);
}

QString TTemplateWorkspaceForAnalyzedGroup::fillTextFieldsWithStatsEscaped(const QString& text)
{
    return fillWithStats(text, true);
}

namespace
{
// The order fixes which position in a label list belongs to which property. The setter and the
// getter below both go by it, so reordering would swap labels between corners.
const char* const kCornerKeys[] = {"QuadLabelUL", "QuadLabelUR", "QuadLabelLL", "QuadLabelLR"};
}

// Writes to one plot: the search runs from the highest index down and stops at the first match, so
// of two plots with the same name the later one gets the labels. An unknown name changes nothing.
void TTemplateWorkspaceForAnalyzedGroup::setPlotCornerLabels(const QString& plotName, const QStringList& labels)
{
    for (int i = templateLayout()->count() - 1; i >= 0; --i)
    {
        TTemplateLayoutItem* item = itemAt(i);
        if (item->stringProperty(QStringLiteral("ItemType")) != QLatin1String("Plot") ||
            item->stringProperty(QStringLiteral("PlotName")) != plotName)
            continue;
        // A short list is allowed: value() yields an empty string past the end, so two labels set
        // the first two corners and empty the others.
        for (int k = 0; k < 4; ++k)
            item->setStringProperty(QString::fromLatin1(kCornerKeys[k]), labels.value(k));
        // Redraws the plot and also saves the layout to the method, so the new labels are kept.
        slotItemPropertiesUpdated(item);
        return;
    }
}

// Searches in the same direction as setPlotCornerLabels, so it reads the very plot that one
// writes. The result has four entries for a plot that was found and none otherwise.
QStringList TTemplateWorkspaceForAnalyzedGroup::plotCornerLabels(const QString& plotName)
{
    for (int i = templateLayout()->count() - 1; i >= 0; --i)
    {
        TTemplateLayoutItem* item = itemAt(i);
        if (item->stringProperty(QStringLiteral("ItemType")) != QLatin1String("Plot") ||
            item->stringProperty(QStringLiteral("PlotName")) != plotName)
            continue;
        QStringList labels;
        for (const char* key : kCornerKeys)
            labels << item->stringProperty(QString::fromLatin1(key), QString());
        return labels;
    }
    return QStringList();
}

// Made on first request and then reused. The workspace owns the object, so callers must not delete
// it.
TPlotLabelWorkspace* TTemplateWorkspaceForAnalyzedGroup::plotLabels()
{
    if (!mPlotLabels)
        mPlotLabels = std::make_unique<TTemplatePlotLabels>(this);
    return mPlotLabels.get();
}

QStringList TTemplateWorkspaceForAnalyzedGroup::plotNames() const
{
    QStringList names;
    for (int i = 0; i < templateLayout()->count(); ++i)
    {
        TTemplateLayoutItem* item = itemAt(i);
        if (item->stringProperty(QStringLiteral("ItemType")) == QLatin1String("Plot"))
            names << item->stringProperty(QStringLiteral("PlotName"));
    }
    return names;
}

// Edit mode needs a bound analysis method to keep the result in. Leaving edit mode saves the
// layout; asking for the current mode again merely updates the background.
void TTemplateWorkspaceForAnalyzedGroup::setEditMode(bool on)
{
    if (isEditMode() == on)
    {
        slotUpdateBackground();
        return;
    }
    if (baseMethod())
    {
        TTemplateWorkspace::setEditMode(on);
        if (!on)
            saveLayoutToMethod();
        return;
    }
    // The message is for a user who tried to start editing. Switching off and printing stay
    // silent.
    if (on && !isPrintMode())
        TMessageBox::warning(this, tr("Error"),
                             tr("To edit a template layout, first select an analyzed group containing a valid "
                                "analysis method."));
    // Tells listeners that edit mode is off, so that a control which has already switched itself
    // on can fall back.
    emit editModeSet(false);
}

// To be called after an item's properties have changed: the item is redrawn first, then listeners
// are told, then the layout is saved. Without a bound method the save does nothing.
void TTemplateWorkspaceForAnalyzedGroup::slotItemPropertiesUpdated(TTemplateLayoutItem* item)
{
    if (!item)
        return;
    if (TTemplateWidgetCreator* kind = item->creator())
        kind->refreshItem(item);
    emit itemPropertiesChanged(item);
    saveLayoutToMethod();
}

// The item must have a run item, which slotSetBaseGroupItem checks before calling.
void TTemplateWorkspaceForAnalyzedGroup::setSampleFields(TGroupItem* item)
{
    TRunItem* run = item->runItem();
    // The previous sample's keywords go first, because the new sample may lack some of them and
    // their old values would otherwise keep showing. This has to happen before mKeywordFieldNames
    // is overwritten below.
    for (const QString& name : std::as_const(mKeywordFieldNames))
        removeField(keywordField(name));
    setFieldValue(QStringLiteral("{WELL}"), item->wellLocation().name());
    setFieldValue(QStringLiteral("{SAMPLE}"), run->sampleId());
    setFieldValue(QStringLiteral("{DATE}"), run->keyword(QStringLiteral("$DATE")));
    setFieldValue(QStringLiteral("{TIME}"), run->keyword(QStringLiteral("$BTIM")));
    setFieldValue(QStringLiteral("{OPERATOR}"), run->keyword(QStringLiteral("ZRV$USERNAME")));
    setFieldValue(QStringLiteral("{INSTRUMENT MODEL}"), run->keyword(QStringLiteral("$CYT")));
    setFieldValue(QStringLiteral("{INSTRUMENT SERIAL NUMBER}"), run->keyword(QStringLiteral("$CYTSN")));
    // Six significant digits without trailing zeros: 0.5 stays 0.5, while 1234567 becomes
    // 1.23457e+06.
    setFieldValue(QStringLiteral("{ORIGINAL VOLUME}"), QString::number(run->originalVolume(), 'g', 6));
    setFieldValue(QStringLiteral("{DILUTION}"), QString::number(run->dilutionFactor(), 'g', 6));
    const QFileInfo file(run->filePath());
    setFieldValue(QStringLiteral("{FILE NAME}"), file.fileName());
    setFieldValue(QStringLiteral("{FILE PATH}"), file.absoluteFilePath());
    mKeywordFieldNames = run->keywordNames();
    for (const QString& name : std::as_const(mKeywordFieldNames))
        setFieldValue(keywordField(name), run->keyword(name));
}

void TTemplateWorkspaceForAnalyzedGroup::clearSampleFields()
{
    for (const QString& name : kSampleFields)
        removeField(name);
    for (const QString& name : std::as_const(mKeywordFieldNames))
        removeField(keywordField(name));
    mKeywordFieldNames.clear();
}

// Rebinds the workspace to another sample, or to none when the new item is null. The order
// matters, because saving and loading both find their method through mBaseGroupItem: whatever
// concerns the old sample has to be done before the pointer changes.
void TTemplateWorkspaceForAnalyzedGroup::slotSetBaseGroupItem(TGroupItem* newBaseItem, TGroupItem* oldBaseItem)
{
    if (newBaseItem == mBaseGroupItem.data())
        return;
    // Leaving edit mode now stores unfinished edits in the old sample's method.
    if (isEditMode())
        setEditMode(false);
    // mBaseGroupItem is a QPointer and turns null when its item is deleted, so it is tested as
    // well before it is used.
    if (counts(oldBaseItem) && mBaseGroupItem)
    {
        saveLayoutToMethod();
        if (TAnalysedGroup* group = mBaseGroupItem->analysedGroup())
        {
            // Samples of one group share these senders. Without the disconnect, going from one to
            // the next would connect the same group again, and each change would be reported once
            // more per switch.
            disconnect(group, nullptr, this, nullptr);
            if (group->statModel())
                disconnect(group->statModel(), nullptr, this, nullptr);
        }
    }
    mBaseGroupItem = newBaseItem;
    if (counts(newBaseItem) && newBaseItem->runItem())
    {
        setSampleFields(newBaseItem);
        loadLayoutFromMethod();
        TAnalysedGroup* group = newBaseItem->analysedGroup();
        if (TStatItemModel* stats = group->statModel())
            connect(stats, &TStatItemModel::statsUpdated, this, &TTemplateWorkspaceForAnalyzedGroup::slotApplyStats,
                    Qt::QueuedConnection);
        connect(group, &TGroup::signalGroupChanged, this, &TTemplateWorkspaceForAnalyzedGroup::slotApplyStats);
    }
    else
        clearSampleFields();
    // Runs for an unbound workspace too, so the items stop showing the former sample's values.
    slotApplyStats();
    emit signalBaseGroupItemUpdated(mBaseGroupItem.data());
}

// Asks for a refresh. Repeated calls before the handler has run do nothing more, since the pending
// one will cover them.
void TTemplateWorkspaceForAnalyzedGroup::slotApplyStats()
{
    // Printing can't wait for the event loop: the items have to be up to date when this call
    // returns.
    if (isPrintMode())
    {
        slotApplyStatsHandler();
        return;
    }
    if (mStatsPending)
        return;
    mStatsPending = true;
    emit signalStatsNeedApplying();
}

void TTemplateWorkspaceForAnalyzedGroup::slotApplyStatsHandler()
{
    // Cleared before the refresh, not after it, so that a request made while the items are being
    // refreshed schedules another pass instead of getting lost.
    mStatsPending = false;
    for (int i = 0; i < templateLayout()->count(); ++i)
    {
        TTemplateLayoutItem* item = itemAt(i);
        if (TTemplateWidgetCreator* kind = item->creator())
            kind->refreshItem(item);
    }
    update();
}

void TTemplateWorkspaceForAnalyzedGroup::slotResetPlotAxisRanges()
{
    if (!qobject_cast<TWidgetCreatorPlot*>(creatorForType(QStringLiteral("Plot"))))
        return;
    for (int i = 0; i < templateLayout()->count(); ++i)
        if (TPlotBase* plot = TWidgetCreatorPlot::plotOf(itemAt(i)))
            plot->relayout();
}

void TTemplateWorkspaceForAnalyzedGroup::loadLayoutFromMethod()
{
    if (TAnalysisMethod* method = baseMethod())
    {
        QString text;
        // The receiver fills the text through the reference, so it has to be connected directly;
        // the value is read in the very next statement.
        emit signalLoadLayoutSettings(method, text);
        // A text of ten characters or fewer is taken as no layout, and the items already in the
        // workspace stay.
        if (text.size() > 10)
            slotImportFromXml(text);
    }
    update();
}

// Exports the current layout and hands it to the receiver of the signal together with the method.
// It does nothing without a bound method, so callers needn't check for one.
void TTemplateWorkspaceForAnalyzedGroup::saveLayoutToMethod()
{
    if (TAnalysisMethod* method = baseMethod())
    {
        QString text;
        slotExportToXml(text);
        emit signalSaveLayoutSettings(method, text);
    }
}
