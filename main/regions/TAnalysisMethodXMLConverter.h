// Brings analysis-method documents of older program versions to the current form, in place, and maps
// the older detector channel names to the current ones.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QObject>
#include <QString>
#include <QStringList>

class TAnalysisMethodXMLConverter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Older documents (root "ZarvoPlenwickMethod") are rewritten with named parameters; current ones get
    // their channel names mapped. True when the conversion went through.
    bool convert(QDomDocument& document, QDomElement& root, const QStringList& parameterNames);
    bool convertPlenwickMethod(QDomDocument& document, QDomElement& root, const QStringList& parameterNames);
    bool convertQuorlaMethod(QDomDocument& document, QDomElement& root, const QStringList& parameterNames);
    void convertTemplates(const QDomElement& parent);
    static QString convertPlotSettingsText(const QString& text);
};
