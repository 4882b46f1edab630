/*
 * Rewrites a saved analysis method in place, so that parameters are held by name and older channel
 * names give way to current ones. convert() takes one of two paths by the root tag: the older root
 * gets named attributes for its numbered ones and then the current tag, while another root has its
 * names mapped. The mapping path also enters the layout templates, whose plot items hold their
 * settings as XML text inside an attribute, which is parsed as a document of its own. QDomElement
 * is a handle to a shared node, so edits made through the loop copies reach the caller's document.
 */
#include "regions/TAnalysisMethodXMLConverter.h"

#include "model/TChannelNames.h"

#include <QDomNodeList>

namespace
{
QDomElement firstNamed(const QDomNode& parent, const QString& name)
{
    // namedItem() on a null node gives a null node and toElement() keeps it null, so lookups can
    // be chained and tested once at the end.
    return parent.namedItem(name).toElement();
}

// Every child node of the name, in document order.
QList<QDomElement> childrenNamed(const QDomNode& parent, const QString& name)
{
    // A null parent has no first child and gives an empty list, so loops over optional sections
    // need no check of their own.
    QList<QDomElement> result;
    for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling())
    {
        if (node.nodeName() == name)
            result.append(node.toElement());
    }
    return result;
}

// An older numeric attribute becomes its named form; an empty number stops the conversion.
bool renameNumbered(QDomElement& element, const QString& from, const QString& to, const QStringList& names)
{
    // A missing attribute counts as success, so an element already in the named form passes
    // untouched. With xPar "3", xPar is removed and xsPar takes the name parameterName() gives for
    // 3; with xPar empty the result is false and the element stays as it was.
    if (!element.hasAttribute(from))
        return true;
    const QString value = element.attribute(from);
    if (value.isEmpty())
        return false;
    element.removeAttribute(from);
    element.setAttribute(to, TChannelNames::parameterName(value.toInt(), names));
    return true;
}

void mapAttribute(QDomElement& element, const QString& name)
{
    // attribute() reads a missing attribute as empty text, so both cases end here and no attribute
    // is added where there was none.
    const QString value = element.attribute(name);
    if (value.isEmpty())
        return;
    const QString mapped = TChannelNames::mapped(value);
    if (mapped != value)
        element.setAttribute(name, mapped);
}
} // namespace

bool TAnalysisMethodXMLConverter::convert(QDomDocument& document, QDomElement& root,
                                          const QStringList& parameterNames)
{
    // The paths exclude each other: a document renamed by the first one is not passed on to the
    // second in the same call.
    if (root.tagName() == QLatin1String("ZarvoPlenwickMethod"))
        return convertPlenwickMethod(document, root, parameterNames);
    return convertQuorlaMethod(document, root, parameterNames);
}

bool TAnalysisMethodXMLConverter::convertPlenwickMethod(QDomDocument& /*document*/, QDomElement& root,
                                                        const QStringList& parameterNames)
{
    QDomElement method = firstNamed(root, QStringLiteral("analysisMethod"));
    if (method.isNull())
        return false;
    if (!renameNumbered(method, QStringLiteral("meanParameter"), QStringLiteral("meanParamString"),
                        parameterNames))
        return false;

    // A method without a gateManager is accepted, but a gateManager without a regionManager stops
    // the conversion.
    const QDomElement gateManager = firstNamed(method, QStringLiteral("gateManager"));
    if (!gateManager.isNull())
    {
        const QDomElement regionManager = firstNamed(gateManager, QStringLiteral("regionManager"));
        if (regionManager.isNull())
            return false;
        for (QDomElement region : childrenNamed(regionManager, QStringLiteral("region")))
        {
            if (!renameNumbered(region, QStringLiteral("xPar"), QStringLiteral("xsPar"), parameterNames) ||
                !renameNumbered(region, QStringLiteral("yPar"), QStringLiteral("ysPar"), parameterNames))
                return false;
        }
    }

    const QDomElement plotSetup = firstNamed(method, QStringLiteral("plotSetup"));
    for (QDomElement settings : childrenNamed(plotSetup, QStringLiteral("plotSettings")))
    {
        if (!renameNumbered(settings, QStringLiteral("xPar"), QStringLiteral("xsPar"), parameterNames) ||
            !renameNumbered(settings, QStringLiteral("yPar"), QStringLiteral("ysPar"), parameterNames))
            return false;
    }

    const QDomElement statTemplate = firstNamed(method, QStringLiteral("statTemplate"));
    for (QDomElement stat : childrenNamed(statTemplate, QStringLiteral("stat")))
    {
        if (!renameNumbered(stat, QStringLiteral("param"), QStringLiteral("paramStr"), parameterNames))
            return false;
    }

    // The tag changes last, after each step has succeeded. A conversion that stops earlier leaves
    // the older tag in place, and the tree model refuses the document by that tag. Attributes
    // renamed before the stop stay renamed.
    root.setTagName(QStringLiteral("ZarvoQuorlaMethod"));
    return true;
}

bool TAnalysisMethodXMLConverter::convertQuorlaMethod(QDomDocument& /*document*/, QDomElement& root,
                                                      const QStringList& /*parameterNames*/)
{
    QDomElement method = firstNamed(root, QStringLiteral("analysisMethod"));
    if (method.isNull())
        return false;
    mapAttribute(method, QStringLiteral("meanParamString"));
    if (method.hasAttribute(QStringLiteral("requiredParams")))
    {
        // Each name is mapped by itself, since the attribute is a list: "A; B;" splits into "A"
        // and " B", loses the blank and the empty end, and is joined again as "A;B" if neither
        // name changes.
        QStringList kept;
        const QStringList parts =
            method.attribute(QStringLiteral("requiredParams")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& part : parts)
            kept.append(TChannelNames::mapped(part.trimmed()));
        method.setAttribute(QStringLiteral("requiredParams"), kept.join(QLatin1Char(';')));
    }

    const QDomElement regionManager =
        firstNamed(firstNamed(method, QStringLiteral("gateManager")), QStringLiteral("regionManager"));
    for (QDomElement region : childrenNamed(regionManager, QStringLiteral("region")))
    {
        mapAttribute(region, QStringLiteral("xsPar"));
        mapAttribute(region, QStringLiteral("ysPar"));
    }
    for (QDomElement settings :
         childrenNamed(firstNamed(method, QStringLiteral("plotSetup")), QStringLiteral("plotSettings")))
    {
        mapAttribute(settings, QStringLiteral("xsPar"));
        mapAttribute(settings, QStringLiteral("ysPar"));
    }
    for (QDomElement stat : childrenNamed(firstNamed(method, QStringLiteral("statTemplate")), QStringLiteral("stat")))
        mapAttribute(stat, QStringLiteral("paramStr"));

    // Layouts can sit directly under the method or inside its PrintTemplate; a missing
    // PrintTemplate is a null element and gives no layouts.
    convertTemplates(method);
    convertTemplates(firstNamed(method, QStringLiteral("PrintTemplate")));
    return true;
}

void TAnalysisMethodXMLConverter::convertTemplates(const QDomElement& parent)
{
    for (const QDomElement& layout : childrenNamed(parent, QStringLiteral("Template")))
    {
        const QDomElement items = firstNamed(firstNamed(layout, QStringLiteral("Workspace")), QStringLiteral("Items"));
        if (items.isNull())
            continue;
        // elementsByTagName() finds items at any depth, so plots nested in other items are reached
        // too. The loop changes attributes only, which leaves the list's length and order alone.
        const QDomNodeList found = items.elementsByTagName(QStringLiteral("Item"));
        for (int i = 0; i < found.size(); ++i)
        {
            QDomElement item = found.at(i).toElement();
            if (item.attribute(QStringLiteral("ItemType")) != QLatin1String("Plot"))
                continue;
            const QString settings = item.attribute(QStringLiteral("PlotSettings"));
            const QString converted = convertPlotSettingsText(settings);
            if (converted != settings)
                item.setAttribute(QStringLiteral("PlotSettings"), converted);
        }
    }
}

QString TAnalysisMethodXMLConverter::convertPlotSettingsText(const QString& text)
{
    QString wrapped = text;
    // An XML document needs exactly one outermost element, so text without this wrapper is
    // enclosed before parsing; several sibling elements would not parse otherwise.
    if (!wrapped.contains(QLatin1String("<Root>")))
        wrapped = QLatin1String("<Root>") + wrapped + QLatin1String("</Root>");
    QDomDocument document;
    // Text that does not parse is handed back unchanged, so convertTemplates() sees no difference
    // and leaves the item's attribute alone.
    if (!document.setContent(wrapped.toUtf8(), true))
        return text;
    // Just the first element inside the wrapper is mapped. If there is none, the handle is null,
    // hasAttribute() is false and the loop changes nothing.
    QDomElement settings = document.documentElement().firstChildElement();
    for (const QString& name : {QStringLiteral("xsPar"), QStringLiteral("ysPar")})
    {
        if (!settings.hasAttribute(name))
            continue;
        const QString value = settings.attribute(name);
        const QString mapped = TChannelNames::mapped(value);
        if (mapped != value)
            settings.setAttribute(name, mapped);
    }
    QString result = document.toString(1);
    const QString open = QStringLiteral("<Root>");
    const QString close = QStringLiteral("</Root>");
    if (result.startsWith(open) && result.endsWith(close))
        result = result.mid(open.size(), result.size() - open.size() - close.size());
    return result.trimmed();
}
