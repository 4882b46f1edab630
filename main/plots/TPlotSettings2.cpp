/*
 * Holds one plot's settings as a record that can be captured from a live plot, copied, and written
 * to or read from a "plotSettings" element. Gates are pointers in memory but names in the
 * document, so loading takes two steps: readXML() stores the names, and resolveXML() or a direct
 * call of resolveGates() turns them into gates of an analysis method. The overlay model is a child
 * object of each record and is never shared between records. The plot's range is used only while
 * its valid flag is set.
 */
#include "plots/TPlotSettings2.h"

#include "plots/TOverlayModel.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TPlotSetup.h"

#include <QLocale>

#include <cmath>

namespace
{
// The writer and the reader share these keys; changing one makes ranges in existing documents
// unreadable.
const QString kWorldRectLeft = QStringLiteral("worldRect.left");
const QString kWorldRectTop = QStringLiteral("worldRect.top");
const QString kWorldRectRight = QStringLiteral("worldRect.right");
const QString kWorldRectBottom = QStringLiteral("worldRect.bottom");

// Shortest text that reads back as the same double.
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Property keys become attribute names; a key that is no XML name would make the whole document unreadable.
bool isXmlName(const QString& key)
{
    // A key such as "dot.size" passes, while "2nd" fails on its first character and "dot size" on
    // the blank.
    if (key.isEmpty() || !(key.at(0).isLetter() || key.at(0) == QLatin1Char('_')))
        return false;
    for (const QChar c : key)
    {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return false;
    }
    return true;
}
} // namespace

TPlotSettings2::TPlotSettings2(QObject* parent)
    : QObject(parent)
    , mOverlayModel(new TOverlayModel(this))
{
}

// A QObject cannot be copied itself, so the new record starts without parent or object name and
// the caller has to own it. Both gate pointers refer to the same gates as before, but the overlays
// are copied into a model of its own. Having no parent, the copy gets nothing from resolveXML()
// until it is placed under a setup.
TPlotSettings2::TPlotSettings2(const TPlotSettings2& other)
    : QObject(nullptr)
    , TXML()
    , mType(other.mType)
    , mName(other.mName)
    , mVisible(other.mVisible)
    , mXsPar(other.mXsPar)
    , mYsPar(other.mYsPar)
    , mProperties(other.mProperties)
    , mWorldRect(other.mWorldRect)
    , mWorldRectValid(other.mWorldRectValid)
    , mHistoCount(other.mHistoCount)
    , mGate(other.mGate)
    , mBackgroundGate(other.mBackgroundGate)
    , mOverlayModel(new TOverlayModel(this))
    , mGateName(other.mGateName)
    , mBackgroundGateName(other.mBackgroundGateName)
{
    if (other.mOverlayModel)
        mOverlayModel->copyOverlaysFrom(other.mOverlayModel);
}

TPlotSettings2::~TPlotSettings2() = default;

TGate* TPlotSettings2::gate() const
{
    return mGate;
}

void TPlotSettings2::setGate(TGate* gate)
{
    mGate = gate;
}

TGate* TPlotSettings2::backgroundGate() const
{
    return mBackgroundGate;
}

void TPlotSettings2::setBackgroundGate(TGate* gate)
{
    mBackgroundGate = gate;
}

TOverlayModel* TPlotSettings2::overlayModel() const
{
    return mOverlayModel;
}

// Overwrites the record with the plot's present state; a null plot leaves it untouched. The stored
// gate names are not changed here, as they belong to reading a document.
void TPlotSettings2::capture(TPlotBase* plot)
{
    if (!plot)
        return;
    mType = plot->plotType();
    mName = plot->plotName();
    mVisible = plot->isVisible();
    mXsPar = plot->xParameter();
    mYsPar = plot->yParameter();
    mHistoCount = plot->histoCount();
    mGate = plot->gate();
    mBackgroundGate = plot->backgroundGate();
    mWorldRect = plot->worldRect();
    mWorldRectValid = true;
    // A plot without an overlay model leaves the overlays of the record as they are.
    if (TOverlayModel* overlays = plot->attachedModel())
    {
        if (!mOverlayModel)
            mOverlayModel = new TOverlayModel(this);
        mOverlayModel->copyOverlaysFrom(overlays);
    }
    mProperties = plot->plotProperties();
}

// Meant to follow readXML(), because it replaces both gates by what the stored names give,
// including gates set by setGate() or capture(). An empty name means no gate. Without a method or
// gate manager nothing changes, so the call can be repeated once there is one.
void TPlotSettings2::resolveGates(TAnalysisMethod* method)
{
    TGateManager* gates = method ? method->gateManager() : nullptr;
    if (!gates)
        return;
    mGate = mGateName.isEmpty() ? nullptr : gates->findGate(mGateName);
    mBackgroundGate = mBackgroundGateName.isEmpty() ? nullptr : gates->findGate(mBackgroundGateName);
}

// Gate names are taken from the gate pointers, not from the names last read, so a record that was
// loaded has to be resolved before it is written again.
void TPlotSettings2::writeXML(QDomDocument& document, QDomNode parent, QVariant context)
{
    QDomElement element = document.createElement(QStringLiteral("plotSettings"));
    element.setAttribute(QStringLiteral("class"), QString::fromLatin1(metaObject()->className()));
    element.setAttribute(QStringLiteral("objectName"), objectName());
    element.setAttribute(QStringLiteral("type"), mType);
    element.setAttribute(QStringLiteral("name"), mName);
    element.setAttribute(QStringLiteral("visible"), mVisible ? QStringLiteral("true") : QStringLiteral("false"));
    element.setAttribute(QStringLiteral("xsPar"), mXsPar);
    element.setAttribute(QStringLiteral("ysPar"), mYsPar);
    element.setAttribute(QStringLiteral("histoCount"), QString::number(mHistoCount));
    element.setAttribute(QStringLiteral("gate"), mGate ? mGate->name() : QString());
    element.setAttribute(QStringLiteral("backgroundGate"), mBackgroundGate ? mBackgroundGate->name() : QString());
    // Only a zero extent is left out. A range with its sides reversed, say top 100 and bottom 0
    // with a height of -100, is still written.
    if (mWorldRectValid && mWorldRect.width() != 0.0 && mWorldRect.height() != 0.0)
    {
        element.setAttribute(kWorldRectLeft, numberText(mWorldRect.left()));
        element.setAttribute(kWorldRectTop, numberText(mWorldRect.top()));
        element.setAttribute(kWorldRectRight, numberText(mWorldRect.right()));
        element.setAttribute(kWorldRectBottom, numberText(mWorldRect.bottom()));
    }
    parent.appendChild(element);
    if (mOverlayModel)
        mOverlayModel->writeXML(document, element, context);

    QDomElement properties = document.createElement(QStringLiteral("properties"));
    QDomElement bools = document.createElement(QStringLiteral("bool"));
    QDomElement doubles = document.createElement(QStringLiteral("double"));
    QDomElement ints = document.createElement(QStringLiteral("int"));
    for (auto it = mProperties.cbegin(); it != mProperties.cend(); ++it)
    {
        // A property with an unusable key is skipped and the others are still written.
        if (!isXmlName(it.key()))
            continue;
        // Attributes are plain text, so the element a value is put under carries its type. A map
        // with grid = true and width = 1.5 becomes grid="1" under "bool" and width="1.5" under
        // "double", and readXML() restores the types from those tags.
        switch (it.value().typeId())
        {
        case QMetaType::Bool:
            bools.setAttribute(it.key(), it.value().toBool() ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case QMetaType::Int:
            ints.setAttribute(it.key(), QString::number(it.value().toInt()));
            break;
        case QMetaType::Double:
            doubles.setAttribute(it.key(), numberText(it.value().toDouble()));
            break;
        default:
            break; // other kinds are not kept
        }
    }
    properties.appendChild(bools);
    properties.appendChild(doubles);
    properties.appendChild(ints);
    element.appendChild(properties);
}

// Attributes are looked up by name, so their order in the document does not matter.
void TPlotSettings2::readXML(QDomDocument& document, QDomElement element, QVariant context)
{
    // A missing attribute leaves its member as it was, so reading into a used record merges. An
    // empty object name is ignored too, while an empty type or name is taken over.
    const QString objectNameText = element.attribute(QStringLiteral("objectName"));
    if (!objectNameText.isEmpty())
        setObjectName(objectNameText);
    if (element.hasAttribute(QStringLiteral("type")))
        mType = element.attribute(QStringLiteral("type"));
    if (element.hasAttribute(QStringLiteral("name")))
        mName = element.attribute(QStringLiteral("name"));
    if (element.hasAttribute(QStringLiteral("xsPar")))
        mXsPar = element.attribute(QStringLiteral("xsPar"));
    if (element.hasAttribute(QStringLiteral("ysPar")))
        mYsPar = element.attribute(QStringLiteral("ysPar"));
    // Any text starting with "true", in any case, counts as visible; everything else, "1"
    // included, as hidden.
    if (element.hasAttribute(QStringLiteral("visible")))
        mVisible = element.attribute(QStringLiteral("visible")).startsWith(QLatin1String("true"), Qt::CaseInsensitive);
    if (element.hasAttribute(QStringLiteral("histoCount")))
        mHistoCount = element.attribute(QStringLiteral("histoCount")).toInt();
    // Just the name is kept here; the gate pointer stays what it was until resolveGates() runs.
    if (element.hasAttribute(QStringLiteral("gate")))
        mGateName = element.attribute(QStringLiteral("gate"));
    if (element.hasAttribute(QStringLiteral("backgroundGate")))
        mBackgroundGateName = element.attribute(QStringLiteral("backgroundGate"));

    // Counts the sides found, since a range is valid only with all four. Each setter moves one
    // edge and keeps the opposite one, so the rectangle may be reversed in between: from an empty
    // one at 0, left 10 gives width -10, then right 50 gives width 40.
    int sides = 0;
    auto side = [&](const QString& key, auto set)
    {
        if (!element.hasAttribute(key))
            return;
        ++sides;
        (mWorldRect.*set)(element.attribute(key).toDouble());
    };
    side(kWorldRectLeft, &QRectF::setLeft);
    side(kWorldRectRight, &QRectF::setRight);
    side(kWorldRectTop, &QRectF::setTop);
    side(kWorldRectBottom, &QRectF::setBottom);
    // A range that is not finite would reach the axes and their tick loops; such a document keeps it unused.
    mWorldRectValid = sides == 4 && std::isfinite(mWorldRect.left()) && std::isfinite(mWorldRect.right()) &&
                      std::isfinite(mWorldRect.top()) && std::isfinite(mWorldRect.bottom()) &&
                      std::isfinite(mWorldRect.width()) && std::isfinite(mWorldRect.height());

    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
    {
        if (child.tagName() == QLatin1String("overlayModel"))
        {
            // A fresh model is read and then takes the place of the old one, so no earlier
            // overlays survive. The old model is deleted later from the event loop, which lets
            // code still using it return first.
            auto* model = new TOverlayModel(this);
            model->readXML(document, child, context);
            if (mOverlayModel)
                mOverlayModel->deleteLater();
            mOverlayModel = model;
        }
        else if (child.tagName() == QLatin1String("properties"))
        {
            // Collected in a new map, so properties absent from this element are dropped, whereas
            // a document without the element keeps the former ones. If a key occurs under several
            // types, the last one read wins.
            QVariantMap properties;
            for (QDomElement kind = child.firstChildElement(); !kind.isNull(); kind = kind.nextSiblingElement())
            {
                // Tags other than the three handled below add nothing.
                const QString tag = kind.tagName();
                const QDomNamedNodeMap attributes = kind.attributes();
                for (int i = 0; i < attributes.count(); ++i)
                {
                    const QDomAttr attribute = attributes.item(i).toAttr();
                    if (tag == QLatin1String("bool"))
                        properties.insert(attribute.name(), attribute.value().toInt() != 0);
                    else if (tag == QLatin1String("int"))
                        properties.insert(attribute.name(), attribute.value().toInt());
                    else if (tag == QLatin1String("double"))
                        properties.insert(attribute.name(), attribute.value().toDouble());
                }
            }
            mProperties = properties;
        }
    }
}

// Finds the analysis method through the parents: the record must be a child of a TPlotSetup that
// is itself a child of a TAnalysisMethod. Anywhere else the gates stay unresolved, and the owner
// has to call resolveGates() with the method.
void TPlotSettings2::resolveXML(QDomDocument&, QDomElement, QVariant)
{
    auto* setup = qobject_cast<TPlotSetup*>(parent());
    if (!setup)
        return;
    if (auto* method = qobject_cast<TAnalysisMethod*>(setup->parent()))
        resolveGates(method);
}
