// Method documents for the method tests: the committed older fixture, DOM canonical forms and a method
// with every field set.
#pragma once

#include "regions/TAnalysisMethod.h"

#include <QByteArray>
#include <QDomDocument>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{';
    for (const QString& text : list)
        *out << '"' << text.toStdString() << "\" ";
    *out << '}';
}
QT_END_NAMESPACE

inline QByteArray fixtureBytes(const char* name)
{
    QFile file(QStringLiteral(METHOD_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The element tree as text: tag, attributes sorted by name, then the element children; white space
// between elements and attribute order carry no meaning.
inline QString canonical(const QDomElement& element, int depth = 0)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
    {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes.append(attribute.name() + QLatin1String("=\"") + attribute.value() + QLatin1Char('"'));
    }
    std::sort(attributes.begin(), attributes.end());
    QString text = QString(depth, QLatin1Char(' ')) + element.tagName() + QLatin1Char(' ') +
                   attributes.join(QLatin1Char(' ')) + QLatin1Char('\n');
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling())
    {
        if (node.isElement())
            text += canonical(node.toElement(), depth + 1);
        else if (node.isText() && !node.nodeValue().trimmed().isEmpty())
            text += QString(depth + 1, QLatin1Char(' ')) + QLatin1String("#") + node.nodeValue() + QLatin1Char('\n');
    }
    return text;
}

inline QString canonicalText(const QByteArray& bytes)
{
    QDomDocument document;
    document.setContent(bytes);
    return canonical(document.documentElement());
}

// A layout text as the report side keeps it.
inline QString layoutText(const QString& title)
{
    return QStringLiteral("<Root>\n <Template name=\"%1\">\n  <Workspace>\n   <Items/>\n  </Workspace>\n"
                          " </Template>\n</Root>\n")
        .arg(title);
}
