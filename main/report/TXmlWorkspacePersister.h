// Writes a template workspace as a layout document ("Root", "Template", "Workspace", "Items", "Item",
// "Formulas") and reads one back. Made on the stack for one job.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

class TTemplateWorkspace;

class TXmlWorkspacePersister
{
public:
    explicit TXmlWorkspacePersister(TTemplateWorkspace* workspace);
    virtual ~TXmlWorkspacePersister();

    virtual int read(QDomDocument& document, QDomElement& element);
    virtual int readTemplate(const QDomElement& element);
    // -1 when the text is not well-formed XML; the workspace is then left as it was.
    virtual int importFromString(const QString& text);
    virtual void writeTemplate(QDomDocument& document, QDomElement& parent);
    virtual QString exportToString();
    virtual void readWorkspace(const QDomElement& templateElement);
    virtual void readFormulas(const QDomElement& templateElement);
    virtual void readItems(const QDomElement& itemsElement);
    virtual void writeWorkspace(QDomDocument& document, QDomElement& templateElement);
    virtual void writeFormulas(QDomDocument& document, QDomElement& templateElement);
    virtual void writeItems(QDomDocument& document, QDomElement& itemsElement);

    // Where the last import failed to parse ("line 3, column 7: ..."); empty otherwise.
    QString lastError() const { return mError; }

    // Item keys as attribute names: percent-encoded with "." forced, then every "%" made ".".
    static QString encodeKey(const QString& key);
    static QString decodeKey(const QString& name);

    // Layout files are UTF-8 both ways. Reading refuses what is not a plain file or is larger than
    // kMaxFileBytes; each gives false with the reason in error.
    static constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;
    static bool readLayoutFile(const QString& path, QString& text, QString& error);
    static bool writeLayoutFile(const QString& path, const QString& text, QString& error);

private:
    TTemplateWorkspace* mWorkspace;
    QString mError;
};
