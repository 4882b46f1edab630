/*
 * Turns a template workspace into a DOM tree and back, and moves the resulting text to and from
 * disk. Import parses the whole text first, then hands the document element to readTemplate, which
 * fills in the workspace's names, versions, decades, form size and items; export walks the same
 * levels in the same order. Item properties are stored as attributes, so their keys pass through
 * encodeKey on the way out and decodeKey on the way in. The file functions are static and touch
 * neither the workspace nor mError.
 */
#include "report/TXmlWorkspacePersister.h"

#include "kit/TUtility.h"
#include "platform/ZarvoSystem.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspace.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace
{
const QString kRoot = QStringLiteral("Root");
const QString kTemplate = QStringLiteral("Template");
const QString kWorkspace = QStringLiteral("Workspace");
const QString kItems = QStringLiteral("Items");
const QString kItem = QStringLiteral("Item");
const QString kFormulas = QStringLiteral("Formulas");
const QString kItemType = QStringLiteral("ItemType");
} // namespace

TXmlWorkspacePersister::TXmlWorkspacePersister(TTemplateWorkspace* workspace) : mWorkspace(workspace) {}

TXmlWorkspacePersister::~TXmlWorkspacePersister() = default;

QString TXmlWorkspacePersister::encodeKey(const QString& key)
{
    QString name = QString::fromLatin1(QUrl::toPercentEncoding(key, QByteArray(), QByteArrayLiteral(".")));
    name.replace(QLatin1Char('%'), QLatin1Char('.'));
    return name;
}

QString TXmlWorkspacePersister::decodeKey(const QString& name)
{
    // Without a dot nothing was escaped, so the name is already the key.
    if (!name.contains(QLatin1Char('.')))
        return name;
    QByteArray bytes = name.toLatin1();
    bytes.replace('.', '%');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

int TXmlWorkspacePersister::read(QDomDocument&, QDomElement& element)
{
    return readTemplate(element);
}

// Expects the parent of "Template", not that element itself. A missing attribute reaches the
// workspace as a null string; when "Template" is missing altogether, all of them do and the items
// are removed as well.
int TXmlWorkspacePersister::readTemplate(const QDomElement& element)
{
    const QDomElement layout = element.firstChildElement(kTemplate);
    auto attribute = [&](const char* name) {
        const QString key = QString::fromLatin1(name);
        return layout.hasAttribute(key) ? layout.attribute(key) : QString();
    };
    mWorkspace->setTemplateName(attribute("TemplateName"));
    mWorkspace->setTemplateVersion(attribute("TemplateVersion"));
    mWorkspace->setPairedAppName(attribute("PairedAppName"));
    mWorkspace->setPairedAppVersion(attribute("PairedAppVersion"));
    mWorkspace->setSupportedDecades(stringToIntList(attribute("SupportedDecades")));
    readWorkspace(layout);
    readFormulas(layout);
    return 0;
}

int TXmlWorkspacePersister::importFromString(const QString& text)
{
    // Parse before anything is removed: a text that does not parse keeps the layout shown and saved.
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(text, true, &message, &line, &column))
    {
        mError = QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(message);
        return -1;
    }
    // Drops the message of an earlier failed import made with the same object.
    mError.clear();
    return readTemplate(document.documentElement());
}

void TXmlWorkspacePersister::writeTemplate(QDomDocument& document, QDomElement& parent)
{
    QDomElement layout = document.createElement(kTemplate);
    layout.setAttribute(QStringLiteral("TemplateName"), mWorkspace->templateName());
    layout.setAttribute(QStringLiteral("TemplateVersion"), mWorkspace->templateVersion());
    layout.setAttribute(QStringLiteral("PairedAppName"), mWorkspace->pairedAppName());
    layout.setAttribute(QStringLiteral("PairedAppVersion"), mWorkspace->pairedAppVersion());
    layout.setAttribute(QStringLiteral("SupportedDecades"), intListToString(mWorkspace->supportedDecades()));
    writeWorkspace(document, layout);
    writeFormulas(document, layout);
    parent.appendChild(layout);
}

QString TXmlWorkspacePersister::exportToString()
{
    QDomDocument document;
    QDomElement root = document.createElement(kRoot);
    document.appendChild(root);
    writeTemplate(document, root);
    return document.toString(1);
}

void TXmlWorkspacePersister::readWorkspace(const QDomElement& templateElement)
{
    // Items go before the element is looked for, so a template without a "Workspace" leaves the
    // workspace empty.
    mWorkspace->removeAllItems();
    const QDomElement workspace = templateElement.firstChildElement(kWorkspace);
    if (workspace.isNull())
        return;
    // An absent size falls back to 400 x 300; one that is present but not a number becomes 0, as
    // toInt gives.
    const int width = workspace.attribute(QStringLiteral("OriginalFormWidth"), QStringLiteral("400")).toInt();
    const int height = workspace.attribute(QStringLiteral("OriginalFormHeight"), QStringLiteral("300")).toInt();
    mWorkspace->templateLayout()->setOriginalSize(width, height);
    readItems(workspace.firstChildElement(kItems));
}

void TXmlWorkspacePersister::readFormulas(const QDomElement& templateElement)
{
    (void)templateElement.firstChildElement(kFormulas);
}

void TXmlWorkspacePersister::readItems(const QDomElement& itemsElement)
{
    for (QDomElement item = itemsElement.firstChildElement(kItem); !item.isNull();
         item = item.nextSiblingElement(kItem))
    {
        TPropertyMap properties;
        const QDomNamedNodeMap attributes = item.attributes();
        for (int i = 0; i < attributes.count(); ++i)
        {
            const QDomAttr attribute = attributes.item(i).toAttr();
            properties.insert(decodeKey(attribute.name()), attribute.value());
        }
        // An item without a type is passed over and the rest are still read. The type also stays
        // among the properties given to createItem.
        const auto type = properties.constFind(kItemType);
        if (type != properties.cend())
            mWorkspace->createItem(type.value(), properties);
    }
}

void TXmlWorkspacePersister::writeWorkspace(QDomDocument& document, QDomElement& templateElement)
{
    QDomElement workspace = document.createElement(kWorkspace);
    const QSize size = mWorkspace->templateLayout()->originalSize();
    workspace.setAttribute(QStringLiteral("OriginalFormWidth"), QString::number(size.width()));
    workspace.setAttribute(QStringLiteral("OriginalFormHeight"), QString::number(size.height()));
    QDomElement items = document.createElement(kItems);
    writeItems(document, items);
    workspace.appendChild(items);
    templateElement.appendChild(workspace);
}

void TXmlWorkspacePersister::writeFormulas(QDomDocument& document, QDomElement& templateElement)
{
    templateElement.appendChild(document.createElement(kFormulas));
}

void TXmlWorkspacePersister::writeItems(QDomDocument& document, QDomElement& itemsElement)
{
    TTemplateLayout* layout = mWorkspace->templateLayout();
    // Items are written in layout order, and readItems creates them in document order.
    for (int i = 0; i < layout->count(); ++i)
    {
        const TPropertyMap properties = layout->templateItemAt(i)->properties();
        QDomElement item = document.createElement(kItem);
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            item.setAttribute(encodeKey(it.key()), it.value());
        itemsElement.appendChild(item);
    }
}

bool TXmlWorkspacePersister::readLayoutFile(const QString& path, QString& text, QString& error)
{
    // Emptied first, so that a failed read leaves no earlier contents in text.
    text.clear();
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() && !path.startsWith(QLatin1Char(':')))
        error = QObject::tr("\"%1\" is not a layout file.").arg(path);
    else if (info.size() > kMaxFileBytes)
        error = QObject::tr("\"%1\" is too large for a layout file.").arg(path);
    else if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        error = QObject::tr("\"%1\" cannot be read: %2").arg(path, file.errorString());
    else
    {
        // Asks for one byte more than the limit, to tell a file of exactly 268435456 bytes, which
        // passes, from a longer one. The size tested before opening can be out of date when the
        // file is still growing, so the bytes actually read are counted.
        const QByteArray bytes = file.read(kMaxFileBytes + 1);
        if (bytes.size() > kMaxFileBytes)
            error = QObject::tr("\"%1\" is too large for a layout file.").arg(path);
        else
        {
            text = QString::fromUtf8(bytes);
            error.clear();
            return true;
        }
    }
    return false;
}

bool TXmlWorkspacePersister::writeLayoutFile(const QString& path, const QString& text, QString& error)
{
    // QSaveFile collects the bytes in a temporary file and replaces the target only on commit, so
    // a failed open or write leaves an existing layout file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !ZarvoSystem::CommitWhole(file))
    {
        error = QObject::tr("\"%1\" cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    error.clear();
    return true;
}
