// Layout texts carried inside other XML documents: a layout text is a "Root" document holding one
// "Template" element, serialised with an indentation of 1.
#pragma once

#include <QDomElement>
#include <QDomNode>
#include <QMap>
#include <QString>
#include <QStringList>

// Appends the first "Template" of the layout text under the parent; nothing when the text does not parse.
void xmlAppendTemplate(const QString& layout, QDomNode parent);
// The layout text of the element's first "Template" child; cleared (null) when it has none.
void xmlExtractTemplate(const QDomElement& element, QString& result);
// One layout text per "Template" of the element's first child of that name.
void xmlReadTemplateList(const QDomElement& element, const QString& listName, QStringList& list);
// An element of that name holding the "Template" of each text that parses; appended even when empty.
void xmlWriteTemplateList(const QStringList& list, const QString& listName, QDomNode parent);
void xmlReadPrintTemplates(const QDomElement& element, QStringList& header, QStringList& page,
                           QStringList& footer);
void xmlWritePrintTemplates(const QStringList& header, const QStringList& page, const QStringList& footer,
                            QDomNode parent);
// Every attribute of the element's first "Template" under its plain name; cleared first.
void xmlReadFirstChildAttributes(const QDomElement& element, QMap<QString, QString>& attributes);
// The layout carried in the analysis method stored with the first run of a data or settings file that has
// one; empty when there is none.
QString xmlExtractFileTemplate(const QString& path);
