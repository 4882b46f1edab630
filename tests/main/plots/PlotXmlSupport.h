// XML helpers of the plot persistence tests: documents written with their attributes in a chosen order, the
// element tree as canonical text, and a check of a document by xmllint.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>
#include <random>

namespace plotxml
{
inline QString escaped(const QString& text)
{
    QString out = text.toHtmlEscaped();
    return out.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
}

// The element as text with its attributes shuffled (each child element shuffled on its own).
inline QString shuffledText(const QDomElement& element, std::mt19937& random)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
    {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes.append(attribute.name() + QLatin1String("=\"") + escaped(attribute.value()) + QLatin1Char('"'));
    }
    std::shuffle(attributes.begin(), attributes.end(), random);
    QString text = QLatin1Char('<') + element.tagName();
    for (const QString& attribute : attributes)
        text += QLatin1Char(' ') + attribute;
    QString children;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children += shuffledText(child, random);
    if (children.isEmpty())
        return text + QLatin1String("/>");
    return text + QLatin1Char('>') + children + QLatin1String("</") + element.tagName() + QLatin1Char('>');
}

// Tag, sorted attributes and children, one line each: what two documents must share to mean the same.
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
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        text += canonical(child, depth + 1);
    return text;
}

inline QDomElement parsed(QDomDocument& document, const QString& text)
{
    document = QDomDocument();
    if (!document.setContent(text))
        return {};
    return document.documentElement();
}

inline QString xmllintPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("xmllint"));
}

// Empty when xmllint accepts the document, else its complaint.
inline QString xmllintComplaint(const QByteArray& bytes)
{
    QTemporaryFile file;
    if (!file.open())
        return QStringLiteral("no temporary file");
    file.write(bytes);
    file.flush();
    QProcess process;
    process.start(xmllintPath(), {QStringLiteral("--noout"), file.fileName()});
    if (!process.waitForFinished(20000))
        return QStringLiteral("xmllint did not finish");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}
} // namespace plotxml
