/*
 * Builds, copies, saves and loads an analysis method together with the objects it owns. The gate
 * manager is the centre: it supplies the region manager, its signals are passed on as the method's
 * own, and gates chosen for statistics or control are looked up in it by name. Loading therefore
 * runs in steps: attributes, then gates and plot set-up, then the tree lists and chosen gates, and
 * last the statistics template. Most setters end in slotMethodChanged(), which tells listeners
 * that the method is different.
 */
#include "regions/TAnalysisMethod.h"

#include "model/TAnalysisWorkspace.h"
#include "model/TChannelNames.h"
#include "model/TEventLog.h"
#include "model/TTemplateXml.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TGate.h"
#include "regions/TGateListItem.h"
#include "regions/TGateManager.h"
#include "regions/TPlotSetup.h"
#include "regions/TRegion.h"
#include "regions/TRegionListItem.h"
#include "regions/TRegionManager.h"
#include "regions/TStatsItem.h"
#include "regions/TStatTemplate.h"

#include <QDomDocument>

namespace
{
// The position in the list is the metric code, so the order must follow the Metric enumeration:
// kMedian stands at 8. These texts are written to files; a renamed entry would make older files
// load as kNone.
const QStringList& enumNames()
{
    static const QStringList names = {
        QStringLiteral("kNone"),          QStringLiteral("kPercent"),
        QStringLiteral("kCount"),         QStringLiteral("kConcentration"),
        QStringLiteral("kArithmeticMean"), QStringLiteral("kGeometricMean"),
        QStringLiteral("kArithmeticMeanRatio"), QStringLiteral("kGeometricMeanRatio"),
        QStringLiteral("kMedian"),        QStringLiteral("kMode")};
    return names;
}

// Indexed by the same codes as enumNames(). Both means read "Mean" (4 and 5) and both ratios "Mean
// Ratio" (6 and 7), so a display name cannot be turned back into a code.
const QStringList& displayNames()
{
    static const QStringList names = {
        QStringLiteral("None"), QStringLiteral("Percent"),    QStringLiteral("Count"),
        QStringLiteral("Concentration"), QStringLiteral("Mean"), QStringLiteral("Mean"),
        QStringLiteral("Mean Ratio"),    QStringLiteral("Mean Ratio"), QStringLiteral("Median"),
        QStringLiteral("Mode")};
    return names;
}

} // namespace

TAnalysisMethod::TAnalysisMethod(QObject* parent)
    : TAnalysisItem(parent)
{
    // Must come before the rest: it creates the tree items that other methods use without a check.
    createChildItems();
    mGateManager = new TGateManager(this);
    mRegionManager = mGateManager->regionManager();
    mVersion = 2.0f;
    // Methods made without a workspace (tools, tests) still get a set-up of their own.
    TAnalysisWorkspace* workspace = TAnalysisWorkspace::instance();
    // With a workspace the set-up comes from there and may be null, which the rest of the class
    // allows for. Otherwise it becomes a child of the method and is deleted with it.
    mPlotSetup = workspace ? workspace->createPlotSetup(this) : new TPlotSetup;
    if (mPlotSetup)
        mPlotSetup->setParent(this);
    mStatTemplate = new TStatTemplate(this);
    makeConnections();
}

TAnalysisMethod::TAnalysisMethod(const TAnalysisMethod& source)
    : TAnalysisItem(nullptr)
{
    createChildItems();
    mStatsItem->setMetric(source.mMetric);

    // The region manager is taken from the cloned gate manager and not from the source, so that
    // both belong to the copy.
    mGateManager = source.mGateManager->clone();
    mGateManager->setParent(this);
    mRegionManager = mGateManager->regionManager();
    mMeanParamString = source.mMeanParamString;
    mLogDisplay = source.mLogDisplay;
    mVersion = source.mVersion;
    // The source's pointers lead to the source's gates. Looking the names up in the cloned manager
    // gives the copy its own counterparts.
    if (source.mStatGate)
        mStatGate = mGateManager->findGate(source.mStatGate->name());
    if (source.mControlGate)
        mControlGate = mGateManager->findGate(source.mControlGate->name());
    mControlList = source.mControlList;
    makeConnections();
    if (source.mPlotSetup)
    {
        // The clone receives the new gate manager, so this must follow the cloning of the gates.
        mPlotSetup = source.mPlotSetup->clone(mGateManager);
        mPlotSetup->setParent(this);
    }
    listGatesAndRegions();
    // A source without a template still yields a copy with a fresh one.
    mStatTemplate = source.mStatTemplate ? source.mStatTemplate->cloneFor(this) : new TStatTemplate(this);
    mLayoutSettings = source.mLayoutSettings;
    mPrintBodyTemplates = source.mPrintBodyTemplates;
    mPrintHeaderTemplates = source.mPrintHeaderTemplates;
    mPrintFooterTemplates = source.mPrintFooterTemplates;
    mRequiredParams = source.mRequiredParams;
}

// The template goes first: its rows refer to the regions and gates that die with the managers.
TAnalysisMethod::~TAnalysisMethod()
{
    // The managers are QObject children and are deleted in the base destructor, after this body;
    // only an explicit delete here puts the template before them.
    delete mStatTemplate;
    mStatTemplate = nullptr;
}

TAnalysisMethod* TAnalysisMethod::clone() const
{
    // The copy has no parent, so the caller owns it.
    return new TAnalysisMethod(*this);
}

// Both constructors start as a new method: "noname" in bold, editable, with its three fixed children.
void TAnalysisMethod::createChildItems()
{
    // The method is the root of its own tree and answers method() with itself, as its children do.
    setMethod(this);
    addFlags(Qt::ItemIsEditable);
    // Announces a method change while the child and manager pointers are still null. Nothing is
    // connected yet, and during construction a subclass's overrides are not called.
    setName(0, tr("noname"));
    QFont font = itemFont(0);
    font.setBold(true);
    setItemFont(0, font);
    // The order of the appendChild calls fixes the order in the tree: statistics, gates, regions.
    mStatsItem = new TStatsItem;
    mStatsItem->setMethod(this);
    appendChild(mStatsItem);
    mGateListItem = new TGateListItem;
    mGateListItem->setMethod(this);
    appendChild(mGateListItem);
    mRegionListItem = new TRegionListItem;
    mRegionListItem->setMethod(this);
    appendChild(mRegionListItem);
}

void TAnalysisMethod::makeConnections()
{
    // Needs mGateManager and must run once per object; a second call would deliver every signal
    // twice. A region change has its own slot because it is announced both as a region change and
    // as a method change.
    connect(mGateManager, &TGateManager::signalRegionChanged, this, &TAnalysisMethod::slotRegionChanged);
    connect(mGateManager, &TGateManager::signalGateChanged, this, &TAnalysisMethod::slotMethodChanged);
    connect(mGateManager, &TGateManager::signalNameChanged, this, &TAnalysisMethod::slotMethodChanged);
    connect(mGateManager, &TGateManager::signalDefinitionChanged, this, &TAnalysisMethod::slotMethodChanged);
    connect(mGateManager, &TGateManager::signalColorChanged, this, &TAnalysisMethod::slotMethodChanged);
    connect(mGateManager, &TGateManager::signalParametersChanged, this, &TAnalysisMethod::slotMethodChanged);
    connect(mGateManager, &TGateManager::signalGateChanging, this, &TAnalysisMethod::slotMethodChanging);
    connect(mGateManager, &TGateManager::signalGateManagerChanged, this, &TAnalysisMethod::slotGateManagerChanged);
}

void TAnalysisMethod::listGatesAndRegions()
{
    // Appends without clearing, so lists that are already filled must be emptied first, as
    // readXML() does. Null gates and gates without a name are left out.
    for (int i = 0; i < mGateManager->gateCount(); ++i)
    {
        TGate* gate = mGateManager->gate(i);
        if (gate && !gate->name().isEmpty())
            mGateListItem->addGate(gate);
    }
    for (int i = 0; i < mRegionManager->count(); ++i)
        mRegionListItem->addRegion(mRegionManager->regionAt(i));
}

// Announced here rather than through a connection to the name signal, so that every listener of the
// name hears of it before the method change.
void TAnalysisMethod::setName(int column, const QString& text)
{
    TAnalysisItem::setName(column, text);
    if (column == 0)
        slotMethodChanged();
}

void TAnalysisMethod::forwardItemChanged()
{
    itemChanged();
}

void TAnalysisMethod::writeDocument(QDomDocument& document)
{
    QDomElement root = document.createElement(QStringLiteral("ZarvoQuorlaMethod"));
    document.appendChild(root);
    // A fixed text, not mVersion: a method loaded from an older document is written as 2.0.
    root.setAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    writeXML(document, root, QVariant());
}

void TAnalysisMethod::writeXML(QDomDocument& document, QDomNode parent, QVariant /*context*/)
{
    QDomElement element = document.createElement(QStringLiteral("analysisMethod"));
    parent.appendChild(element);
    element.setAttribute(QStringLiteral("class"), QStringLiteral("TAnalysisMethod"));
    element.setAttribute(QStringLiteral("objectName"), QString());
    element.setAttribute(QStringLiteral("analysisName"), name(0));
    element.setAttribute(QStringLiteral("metric"), metricEnumName(mMetric));
    element.setAttribute(QStringLiteral("meanParamString"), mMeanParamString);
    element.setAttribute(QStringLiteral("logDisplay"),
                         mLogDisplay ? QStringLiteral("true") : QStringLiteral("false"));
    element.setAttribute(QStringLiteral("requiredParams"), mRequiredParams.join(QLatin1Char(';')));
    // Gates are saved by name, and an empty name means none; readXML() finds them again once the
    // gates are loaded.
    element.setAttribute(QStringLiteral("statGate"), mStatGate ? mStatGate->name() : QString());
    element.setAttribute(QStringLiteral("controlGate"), mControlGate ? mControlGate->name() : QString());
    // Wells at row 0, column 1 and row 2, column 3 are written as "0,1;2,3". An empty list writes
    // no attribute, because splitting an empty text on reading would still give one part.
    if (!mControlList.isEmpty())
    {
        QStringList wells;
        for (const TWellLocation& well : mControlList)
            wells.append(QStringLiteral("%1,%2").arg(well.row()).arg(well.column()));
        element.setAttribute(QStringLiteral("controlList"), wells.join(QLatin1Char(';')));
    }
    // Written before the plot set-up, and readXML() takes the children in document order, so the
    // gates are loaded first.
    mGateManager->writeXML(document, element, QVariant());
    if (mPlotSetup)
        mPlotSetup->writeXML(document, element, QVariant());
    if (mStatTemplate)
        mStatTemplate->writeXML(document, element, QVariant());
    if (!mLayoutSettings.isNull())
        xmlAppendTemplate(mLayoutSettings, element);
    if (!mPrintBodyTemplates.isEmpty())
        xmlWritePrintTemplates(mPrintHeaderTemplates, mPrintBodyTemplates, mPrintFooterTemplates, element);
}

void TAnalysisMethod::readXML(QDomDocument& document, QDomElement element, QVariant context)
{
    mRequiredParams.clear();
    // Gives null when the context is empty or holds another type.
    auto* model = context.value<TAnalysisTreeModel*>();
    if (!model)
    {
        traceLine(QStringLiteral("TAnalysisMethod::readXML called with no TAnalysisTreeModel"));
        return;
    }
    xmlExtractTemplate(element, mLayoutSettings);
    xmlReadPrintTemplates(element, mPrintHeaderTemplates, mPrintBodyTemplates, mPrintFooterTemplates);

    // A document with a different root, or a root without a version, counts as version 1.0.
    const QDomElement root = document.firstChildElement(QStringLiteral("ZarvoQuorlaMethod"));
    mVersion = root.hasAttribute(QStringLiteral("version"))
                   ? root.attribute(QStringLiteral("version")).toFloat()
                   : 1.0f;

    const QDomNamedNodeMap attributes = element.attributes();
    // An attribute that is absent leaves its field as it was. The setters used here each announce
    // a method change, so listeners hear several of them before the gates and regions are loaded.
    for (int i = 0; i < attributes.count(); ++i)
    {
        const QDomAttr attribute = attributes.item(i).toAttr();
        const QString key = attribute.name();
        const QString value = attribute.value();
        if (key == QLatin1String("analysisName"))
            setName(0, model->uniqueName(value, nullptr));
        else if (key == QLatin1String("metric"))
            setMetric(metricFromEnumName(value));
        else if (key == QLatin1String("meanParamString"))
            setMeanParamString(value);
        else if (key == QLatin1String("logDisplay"))
            setLogDisplay(value.startsWith(QLatin1String("true"), Qt::CaseInsensitive));
        else if (key == QLatin1String("requiredParams"))
        {
            // Empty parts are dropped and blanks trimmed: "A; B;" gives "A" and "B".
            for (const QString& part : value.split(QLatin1Char(';')))
            {
                if (!part.isEmpty())
                    mRequiredParams.append(part.trimmed());
            }
        }
        else if (key == QLatin1String("statGate"))
            mStatGateName = value;
        else if (key == QLatin1String("controlGate"))
            mControlGateName = value;
        else if (key == QLatin1String("controlList"))
        {
            QList<TWellLocation> wells;
            for (const QString& part : value.split(QLatin1Char(';')))
                wells.append(TWellLocation(part));
            mControlList = wells;
        }
    }

    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
    {
        if (child.tagName() == QLatin1String("gateManager"))
            mGateManager->readXML(document, child, QVariant());
        else if (child.tagName() == QLatin1String("plotSetup") && mPlotSetup)
            mPlotSetup->readXML(document, child, QVariant());
    }

    // Fetched again so that the pointer matches what the gate manager holds after reading.
    mRegionManager = mGateManager->regionManager();
    // A second read of the same method must not list everything twice.
    while (mGateListItem->childCount() > 0)
        delete mGateListItem->takeChild(0);
    while (mRegionListItem->childCount() > 0)
        delete mRegionListItem->takeChild(0);
    listGatesAndRegions();

    // Possible only now that the gates exist. An empty name skips the lookup.
    if (!mStatGateName.isEmpty())
        mStatGate = mGateManager->findGate(mStatGateName);
    if (!mControlGateName.isEmpty())
        mControlGate = mGateManager->findGate(mControlGateName);

    // Read last because the template's rows refer to gates and regions.
    const QDomElement stats = element.firstChildElement(QStringLiteral("statTemplate"));
    if (!stats.isNull() && mStatTemplate)
        mStatTemplate->readXML(document, stats, QVariant());
}

void TAnalysisMethod::resolveXML(QDomDocument& document, QDomElement element, QVariant /*context*/)
{
    // Chooses by tag name as readXML() does, but only the gate manager and the plot set-up take
    // part; attributes, tree lists and the statistics template are not touched.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
    {
        if (child.tagName() == QLatin1String("gateManager"))
            mGateManager->resolveXML(document, child, QVariant());
        else if (child.tagName() == QLatin1String("plotSetup") && mPlotSetup)
            mPlotSetup->resolveXML(document, child, QVariant());
    }
}

void TAnalysisMethod::setMetric(int metric)
{
    // The code is stored unchecked and announced even when it is the same as before, so a listener
    // must not set the metric again in answer to the signal: the calls would not end.
    mMetric = metric;
    slotMethodChanged();
}

QString TAnalysisMethod::metricUnits() const
{
    // Percent and concentration alone have a unit; the other metrics, counts and means included,
    // give an empty text.
    if (mMetric == kPercent)
        return tr("%");
    if (mMetric == kConcentration)
        return tr("p/\u00b5L");
    return QString();
}

QString TAnalysisMethod::metricEnumName(int metric)
{
    // kMode is the upper limit, so a metric added after it needs this check, the one in
    // metricDisplayName() and both name lists extended. Codes such as -1 or 10 give the translated
    // "None".
    return metric >= 0 && metric <= kMode ? enumNames().at(metric) : tr("None");
}

QString TAnalysisMethod::metricDisplayName(int metric)
{
    return metric >= 0 && metric <= kMode ? displayNames().at(metric) : tr("None");
}

int TAnalysisMethod::metricFromEnumName(const QString& name)
{
    // indexOf gives -1 for an unknown name. "kMedian" becomes 8, while "median" and the "None" of
    // an out-of-range code become kNone.
    const int code = int(enumNames().indexOf(name));
    return code < 0 ? kNone : code;
}

QStringList TAnalysisMethod::printBodyTemplates() const
{
    // The result has at least one entry, though that entry may be an empty layout.
    return mPrintBodyTemplates.isEmpty() ? QStringList{mLayoutSettings} : mPrintBodyTemplates;
}

TGate* TAnalysisMethod::statGate() const
{
    return mStatGate;
}

TGate* TAnalysisMethod::controlGate() const
{
    return mControlGate;
}

void TAnalysisMethod::setStatGate(TGate* gate)
{
    // The gate is not owned. It should come from this method's gate manager, because saving and
    // copying keep its name alone and look that up there.
    mStatGate = gate;
    slotMethodChanged();
}

void TAnalysisMethod::setControlGate(TGate* gate)
{
    mControlGate = gate;
    slotMethodChanged();
}

void TAnalysisMethod::setMeanParamString(const QString& name)
{
    mMeanParamString = name;
    slotMethodChanged();
}

void TAnalysisMethod::setRequiredParams(const QStringList& names)
{
    // Stored without announcing a change, unlike the setters around it.
    mRequiredParams = names;
}

void TAnalysisMethod::setControlList(const QList<TWellLocation>& wells)
{
    mControlList = wells;
    slotMethodChanged();
}

void TAnalysisMethod::setLogDisplay(bool on)
{
    mLogDisplay = on;
    slotMethodChanged();
}

void TAnalysisMethod::slotRegionChanged()
{
    // The region signal goes out first, so a listener to both signals is called twice for one
    // region change, the method change coming second.
    emit signalRegionChanged();
    slotMethodChanged();
}

void TAnalysisMethod::slotMethodChanged()
{
    // The setters and most gate manager signals pass through here, so a subclass that overrides
    // this slot sees all of those changes.
    emit signalMethodChanged();
}

void TAnalysisMethod::slotMethodChanging()
{
    emit signalMethodChanging();
}

void TAnalysisMethod::slotGateManagerChanged()
{
    // Emits directly and does not call slotMethodChanged(), so an override of that slot does not
    // hear of this change.
    emit signalMethodChanged();
}

QString TAnalysisMethod::convertParameterName(const QString& name)
{
    return TChannelNames::mapped(name);
}

QString TAnalysisMethod::convertShortName(const QString& name)
{
    return TChannelNames::mappedInText(name);
}
