#include "model/TTemplateXml.h"

#include "model/TSessionMethodReader.h"

#include <QDomDocument>
#include <QDomNamedNodeMap>

namespace
{
const QString kTemplate = QStringLiteral("Template");

QString layoutTextOf(const QDomElement& layout)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("Root"));
    document.appendChild(root);
    root.appendChild(document.importNode(layout, true));
    return document.toString(1);
}

QDomDocument documentOf(const QDomNode& node)
{
    return node.isDocument() ? node.toDocument() : node.ownerDocument();
}

// The "Template" element of a layout text, imported into the parent's document; null when it does not
// parse or holds none.
QDomNode importedTemplate(const QString& layout, const QDomNode& parent)
{
    QDomDocument source;
    if (!source.setContent(layout))
        return QDomNode();
    const QDomElement found = source.documentElement().firstChildElement(kTemplate);
    if (found.isNull())
        return QDomNode();
    return documentOf(parent).importNode(found, true);
}
} // namespace

void xmlAppendTemplate(const QString& layout, QDomNode parent)
{
    const QDomNode node = importedTemplate(layout, parent);
    if (!node.isNull())
        parent.appendChild(node);
}

void xmlExtractTemplate(const QDomElement& element, QString& result)
{
    result.clear();
    const QDomElement found = element.firstChildElement(kTemplate);
    if (!found.isNull())
        result = layoutTextOf(found);
}

void xmlReadTemplateList(const QDomElement& element, const QString& listName, QStringList& list)
{
    list.clear();
    const QDomElement holder = element.firstChildElement(listName);
    for (QDomElement layout = holder.firstChildElement(kTemplate); !layout.isNull();
         layout = layout.nextSiblingElement(kTemplate))
        list.append(layoutTextOf(layout));
}

void xmlWriteTemplateList(const QStringList& list, const QString& listName, QDomNode parent)
{
    QDomElement holder = documentOf(parent).createElement(listName);
    for (const QString& layout : list)
    {
        const QDomNode node = importedTemplate(layout, parent);
        if (!node.isNull())
            holder.appendChild(node);
    }
    parent.appendChild(holder);
}

void xmlReadPrintTemplates(const QDomElement& element, QStringList& header, QStringList& page,
                           QStringList& footer)
{
    xmlReadTemplateList(element, QStringLiteral("PrintTemplateHeader"), header);
    xmlReadTemplateList(element, QStringLiteral("PrintTemplate"), page);
    xmlReadTemplateList(element, QStringLiteral("PrintTemplateFooter"), footer);
}

void xmlWritePrintTemplates(const QStringList& header, const QStringList& page, const QStringList& footer,
                            QDomNode parent)
{
    xmlWriteTemplateList(header, QStringLiteral("PrintTemplateHeader"), parent);
    xmlWriteTemplateList(page, QStringLiteral("PrintTemplate"), parent);
    xmlWriteTemplateList(footer, QStringLiteral("PrintTemplateFooter"), parent);
}

QString xmlExtractFileTemplate(const QString& path)
{
    TSessionMethodReader reader(path);
    if (reader.errorCode() != 0 || reader.methodCount() < 1)
        return QString();
    QDomDocument document;
    const QDomElement method = reader.methodElement(document, 0);
    if (method.isNull())
        return QString();
    QString layout;
    xmlExtractTemplate(method, layout);
    return layout;
}

void xmlReadFirstChildAttributes(const QDomElement& element, QMap<QString, QString>& attributes)
{
    attributes.clear();
    const QDomElement layout = element.firstChildElement(kTemplate);
    if (layout.isNull())
        return;
    const QDomNamedNodeMap all = layout.attributes();
    for (int i = 0; i < all.count(); ++i)
    {
        const QDomAttr attribute = all.item(i).toAttr();
        attributes.insert(attribute.name(), attribute.value());
    }
}
