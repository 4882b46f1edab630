// Brings analysis-method documents of older program versions to the current form, in place.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QObject>
#include <QStringList>

class TAnalysisMethodXMLConverter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // True when the document is in the current form afterwards; current documents stay as they are.
    bool convert(QDomDocument& document, QDomElement& root, const QStringList& parameterNames);
};
