#include "runner/CZarvoStepReader.h"

#include <QXmlStreamReader>

namespace
{
QString syntaxText(qint64 column, qint64 line, const QString& message)
{
    return QStringLiteral("fatalError at col %1, line %2 - '%3'").arg(column).arg(line).arg(message);
}
} // namespace

CZarvoStepReader::Outcome CZarvoStepReader::Read(const QString& xml, const ElementHandler& handler,
                                                 QString* errorText)
{
    QXmlStreamReader reader(xml);
    // Steps come from protocol files; no entity may expand beyond a few characters.
    reader.setEntityExpansionLimit(64);
    while (!reader.atEnd())
    {
        switch (reader.readNext())
        {
        case QXmlStreamReader::StartElement:
            if (!handler || !handler(reader.name().toString(), reader.attributes()))
                return Stopped;
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // A step has no use for declarations or entities of its own; refusing them keeps entity
            // tricks out of the interpreter.
            if (errorText)
                *errorText =
                    syntaxText(reader.columnNumber(), reader.lineNumber(),
                               reader.tokenType() == QXmlStreamReader::DTD
                                   ? QStringLiteral("document type declarations are not allowed in a step")
                                   : QStringLiteral("undeclared entity reference"));
            return SyntaxError;
        default:
            // Text, comments and processing instructions carry no action.
            break;
        }
    }
    if (reader.hasError())
    {
        if (errorText)
            *errorText = syntaxText(reader.columnNumber(), reader.lineNumber(), reader.errorString());
        return SyntaxError;
    }
    return Completed;
}
