/*
 * Keeps the analysis methods as top-level items of a tree, tracks which method and item are
 * current, and moves methods to and from XML. Both readers, for files and for bytes, parse the
 * text, let the converter bring older documents up to date, check the root tag and end in
 * methodFromDocument(), which builds the method, names it, appends it and makes it current.
 * Writing goes through a serializer of its own, so that the same method gives the same text each
 * time. Changes of the current method or item pass through makeCurrent(), which sends the signals.
 */
#include "regions/TAnalysisTreeModel.h"

#include "model/TAnalysisMimeType.h"
#include "model/TAnalysisWorkspace.h"
#include "model/TEventLog.h"
#include "model/TModelNotices.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethodXMLConverter.h"

#include <QDomImplementation>
#include <QFile>
#include <QMimeData>
#include <QStringConverter>
#include <QTextStream>
#include <QUrl>

#include <algorithm>

namespace
{
// The root tag of current documents. It names the type declaration on writing and is what both
// readers compare with; the converter writes the same tag into older documents, so the two must
// stay equal.
const QString kRoot = QStringLiteral("ZarvoQuorlaMethod");

// Text escaped as QDom escapes it: in attributes also quotes and line breaks, so they read back as written.
QString escaped(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const QChar c = text.at(i);
        switch (c.unicode())
        {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '>':
            // XML forbids the sequence "]]>" in plain text, so the bracket is escaped only after
            // two closing square brackets: "a]]>b" becomes "a]]&gt;b", while "x>y" stays as it is.
            // The test i >= 2 keeps both look-backs inside the text.
            out += i >= 2 && text.at(i - 1) == u']' && text.at(i - 2) == u']' ? QLatin1String("&gt;")
                                                                              : QLatin1String(">");
            break;
        case '"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case '\r':
            // Escaped in text and attributes alike, because an XML parser turns a raw carriage
            // return into a line feed.
            out += QLatin1String("&#xd;");
            break;
        case '\n':
            // A parser replaces raw line feeds and tabs in an attribute value by spaces, so there
            // they are written as character references; in element text they survive unescaped.
            out += attribute ? QLatin1String("&#xa;") : QLatin1String("\n");
            break;
        case '\t':
            out += attribute ? QLatin1String("&#x9;") : QLatin1String("\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// QDomDocument::save's layout, but with every element's attributes in name order: QDom keeps them in a hash
// whose order changes from one run of the program to the next, so two saves of one method would differ.
void saveNode(QTextStream& stream, const QDomNode& node, int depth, int indent)
{
    // Depth 2 with indent 3 gives six blanks. Node kinds without a branch below write nothing.
    const QString margin(depth * indent, QLatin1Char(' '));
    if (node.isProcessingInstruction())
    {
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        stream << "<?" << pi.target() << ' ' << pi.data() << "?>\n";
    }
    else if (node.isCDATASection())
    {
        // isText() is also true for a CDATA section, so this branch has to come before the text
        // branch. A section cannot contain its own end mark, so the mark is split over two
        // sections: the first ends after the two square brackets and the next begins with the
        // angle bracket.
        stream << "<![CDATA["
               << node.nodeValue().replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>")) << "]]>";
    }
    else if (node.isText())
    {
        stream << escaped(node.nodeValue(), false);
    }
    else if (node.isComment())
    {
        stream << margin << "<!--" << node.nodeValue() << "-->\n";
    }
    else if (node.isElement())
    {
        const QDomElement element = node.toElement();
        // Blanks and line breaks are left out next to text, here and at the three similar tests
        // below. Written there, they would be read back as part of the text, so an element holding
        // just "x" stays on one line.
        if (!element.previousSibling().isText())
            stream << margin;
        stream << '<' << element.tagName();
        const QDomNamedNodeMap attributes = element.attributes();
        QList<QDomAttr> sorted;
        for (int i = 0; i < attributes.count(); ++i)
            sorted.append(attributes.item(i).toAttr());
        // Attribute names are unique within an element, so this order is complete and does not
        // depend on the order in which the map lists them.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QDomAttr& a, const QDomAttr& b) { return a.name() < b.name(); });
        for (const QDomAttr& attribute : std::as_const(sorted))
            stream << ' ' << attribute.name() << "=\"" << escaped(attribute.value(), true) << '"';
        if (element.hasChildNodes())
        {
            stream << '>';
            if (!element.firstChild().isText())
                stream << '\n';
            for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
                saveNode(stream, child, depth + 1, indent);
            if (!element.lastChild().isText())
                stream << margin;
            stream << "</" << element.tagName() << '>';
        }
        else
        {
            stream << "/>";
        }
        if (!element.nextSibling().isText())
            stream << '\n';
    }
}
} // namespace

// The converter is a QObject child of the model and is destroyed with it, so converter() hands out
// a pointer the caller must not delete.
TAnalysisTreeModel::TAnalysisTreeModel(QObject* parent)
    : TObjectTreeModel(parent)
    , mBaseName(tr("Method"))
    , mConverter(new TAnalysisMethodXMLConverter(this))
{
}

QStringList TAnalysisTreeModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), TAnalysisMimeType::kFormat};
}

QMimeData* TAnalysisTreeModel::mimeData(const QModelIndexList& indexes) const
{
    auto* data = new QMimeData;
    if (indexes.isEmpty())
        return data;
    // Just the first index is carried, and the payload is the method's address as a number. It
    // therefore stands for a method only within this process and while that method lives. With no
    // method at the index, the data object is returned without this payload.
    if (TAnalysisMethod* method = methodAt(indexes.first()))
        TAnalysisMimeType(quint64(reinterpret_cast<quintptr>(method))).toMimeData(data);
    return data;
}

// The drop is never reported as done: the files are read into the tree, nothing moves.
bool TAnalysisTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction /*action*/, int /*row*/,
                                      int /*column*/, const QModelIndex& /*parent*/)
{
    if (!data || !data->hasUrls())
        return false;
    // Each local file is opened separately, so one that cannot be read does not keep the others
    // from opening. The method opened last ends up current.
    for (const QUrl& url : data->urls())
    {
        if (url.isLocalFile())
            openMethodFile(url.toLocalFile());
    }
    return false;
}

Qt::DropActions TAnalysisTreeModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

void TAnalysisTreeModel::setAnchorIndex(const QModelIndex& index)
{
    if (index == anchorIndex())
        return;
    TObjectTreeModel::setAnchorIndex(index);
    // An index without an analysis item gives null here, which clears both the current method and
    // the current item.
    auto* item = qobject_cast<TAnalysisItem*>(itemFromIndex(index));
    makeCurrent(item ? item->method() : nullptr, item);
}

void TAnalysisTreeModel::setAnchorIndexOnly(const QModelIndex& index)
{
    TObjectTreeModel::setAnchorIndex(index);
}

void TAnalysisTreeModel::makeCurrent(TAnalysisMethod* method, TAnalysisItem* item)
{
    if (method != mCurrentMethod)
    {
        // The member changes before the signal, so a slot that asks currentMethod() gets the new
        // one. The item follows in a second step: during currentMethodChanged,
        // currentAnalysisItem() still gives the earlier item. Both members are QPointers, so the
        // old value sent is null if that object has been destroyed.
        TAnalysisMethod* old = mCurrentMethod;
        mCurrentMethod = method;
        emit currentMethodChanged(method, old);
    }
    if (item != mCurrentItem)
    {
        TAnalysisItem* old = mCurrentItem;
        mCurrentItem = item;
        emit currentAnalysisItemChanged(item, old);
    }
}

void TAnalysisTreeModel::setCurrentMethod(TAnalysisMethod* method)
{
    if (method == mCurrentMethod)
        return;
    // setAnchorIndex() would call makeCurrent() by itself with the item found at the index; the
    // plain variant moves just the anchor and leaves the change to the next line. The anchor is
    // thus in place before the signals go out.
    setAnchorIndexOnly(indexForItem(method));
    makeCurrent(method, method);
}

TAnalysisMethod* TAnalysisTreeModel::currentMethod() const
{
    return mCurrentMethod;
}

TAnalysisItem* TAnalysisTreeModel::currentAnalysisItem() const
{
    return mCurrentItem;
}

TAssayManager* TAnalysisTreeModel::assayManager() const
{
    // The qualified call is needed because the item model's parent(), which takes an index, hides
    // QObject::parent(). The model has to be created with a parent from which the workspace can be
    // found; otherwise the result is null.
    TAnalysisWorkspace* workspace = TAnalysisWorkspace::of(QObject::parent());
    return workspace ? workspace->assayManager() : nullptr;
}

TAnalysisMethod* TAnalysisTreeModel::methodAt(const QModelIndex& index) const
{
    auto* item = qobject_cast<TAnalysisItem*>(itemFromIndex(index));
    return item ? item->method() : nullptr;
}

TAnalysisMethod* TAnalysisTreeModel::findMethodByName(const QString& name) const
{
    for (int row = 0; row < rootItem()->childCount(); ++row)
    {
        auto* item = qobject_cast<TAnalysisItem*>(topLevelItem(row));
        if (item && item->name(0) == name)
            return qobject_cast<TAnalysisMethod*>(item);
    }
    return nullptr;
}

TAnalysisMethod* TAnalysisTreeModel::newMethod(TAnalysisMethod* source)
{
    TAnalysisWorkspace* workspace = TAnalysisWorkspace::of(QObject::parent());
    if (!workspace)
        return nullptr;
    TAnalysisMethod* method = nullptr;
    if (source)
    {
        // The name is chosen before the clone exists and before anything is inserted, so the new
        // method cannot collide with itself.
        const QString name = uniqueName(source->name(0), nullptr);
        method = source->clone();
        method->setName(0, name);
    }
    else
    {
        const QString name = uniqueName(mBaseName, nullptr);
        method = new TAnalysisMethod;
        method->setName(0, name);
        method->setLayoutSettings(workspace->defaultLayoutXml());
    }
    // The place depends on the current method, not on the source: duplicating row 0 while row 4 is
    // current inserts at row 5. Without a current method the new one goes to the end.
    const QModelIndex current = mCurrentMethod ? indexForItem(mCurrentMethod) : QModelIndex();
    if (current.isValid())
        insertTopLevelItem(current.row() + 1, method);
    else
        appendTopLevelItem(method);
    // The index exists only after the insertion, so this comes last; it moves the anchor and makes
    // the new method current.
    setAnchorIndex(indexForItem(method));
    return method;
}

void TAnalysisTreeModel::writeMethodDocument(QDomDocument& document, TAnalysisMethod* method)
{
    if (method)
        method->writeDocument(document);
}

void TAnalysisTreeModel::writeMethod(TAnalysisMethod* method, QTextStream& stream)
{
    if (!method)
        return;
    // Saving with the stream's encoding policy drops the type declaration; a declaration naming the
    // stream's encoding keeps both.
    QDomDocument document(QDomImplementation().createDocumentType(kRoot, QString(), QString()));
    // nameForEncoding() can return null, and UTF-8 is then declared.
    const char* encoding = QStringConverter::nameForEncoding(stream.encoding());
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"),
        QStringLiteral("version=\"1.0\" encoding=\"%1\"").arg(QLatin1String(encoding ? encoding : "UTF-8"))));
    writeMethodDocument(document, method);
    // As QDom places it: the type declaration after the XML declaration.
    bool typeWritten = false;
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling())
    {
        // The first child other than the XML declaration brings out the type declaration, and the
        // flag keeps it from being repeated. With a declaration and a root element the order in
        // the stream is XML declaration, type declaration, root.
        const bool declaration = node.isProcessingInstruction() && node.nodeName() == QLatin1String("xml");
        if (!typeWritten && !declaration)
        {
            stream << "<!DOCTYPE " << document.doctype().name() << ">\n";
            typeWritten = true;
        }
        saveNode(stream, node, 0, 3);
    }
}

TAnalysisMethod* TAnalysisTreeModel::methodFromDocument(QDomDocument& document, QDomElement root)
{
    // Checked before the method is created, so a document without this element leaves the tree and
    // the current method unchanged.
    const QDomElement element = root.firstChildElement(QStringLiteral("analysisMethod"));
    if (element.isNull())
        return nullptr;
    auto* method = new TAnalysisMethod;
    method->readXML(document, element, QVariant::fromValue(this));
    // Runs as a second pass over the same element, once readXML() has finished with all of it.
    method->resolveXML(document, element, QVariant());
    // The name read from the document is the starting point, so this follows readXML(); it
    // precedes the insertion, so the method's own entry is not in the tree yet.
    method->setName(0, uniqueName(method->name(0), nullptr));
    appendTopLevelItem(method);
    setCurrentMethod(method);
    return method;
}

// A file the user chose or dropped that cannot be used is also shown: the trace alone leaves a drop
// without any visible answer.
TAnalysisMethod* TAnalysisTreeModel::openMethodFile(const QString& path)
{
    // The test ignores case, so "a.ZPK" passes, and it comes before the file is touched.
    if (!path.endsWith(QLatin1String(".zpk"), Qt::CaseInsensitive))
    {
        traceLine(QStringLiteral("Cannot open Method file %1").arg(path));
        TModelNotices::tell(TModelNotices::Kind::Critical, tr("Zarovo Quorla"),
                              tr("Sorry, %1 is not a method file (.zpk).").arg(path));
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        traceLine(QStringLiteral("Cannot read Method file %1").arg(path));
        TModelNotices::tell(TModelNotices::Kind::Critical, tr("Zarovo Quorla"),
                              tr("Sorry, the method file %1 cannot be read.").arg(path));
        return nullptr;
    }
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, true, &message, &line, &column))
    {
        traceLine(QStringLiteral("The file\n %1\n appears to have format errors and cannot be read.").arg(path));
        TModelNotices::tell(TModelNotices::Kind::Information, tr("Zarovo Quorla Document"),
                                 tr("Parse error at line %1, column %2:\n%3").arg(line).arg(column).arg(message));
        return nullptr;
    }
    QDomElement root = document.documentElement();
    // Only older files are converted here; a current file keeps its channel names as they are,
    // unlike in readMethod(). There is no run to take parameter names from, hence the empty list.
    if (root.tagName() == QLatin1String("ZarvoPlenwickMethod"))
        mConverter->convert(document, root, QStringList());
    // This also catches a conversion that stopped midway, since the converter changes the tag only
    // at its end. The result of convert() need not be looked at for that.
    if (root.tagName() != kRoot)
    {
        traceLine(QStringLiteral("The file\n %1\n is not a Zarvo Quorla method file.").arg(path));
        return nullptr;
    }
    // A version of "1.0" is refused and "1.5" or "2.0" passes. A file without the attribute passes
    // too, while text that is no number reads as 0 and is refused.
    if (root.hasAttribute(QStringLiteral("version")) && root.attribute(QStringLiteral("version")).toFloat() <= 1.0f)
    {
        TModelNotices::tell(TModelNotices::Kind::Information, tr("Zarovo Quorla"),
                                 tr("The file is not a Zarovo Quorla Document version 2.0 file."));
        return nullptr;
    }
    return methodFromDocument(document, root);
}

TAnalysisMethod* TAnalysisTreeModel::readMethod(const QByteArray& bytes, const QStringList& parameterNames)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, true, &message, &line, &column))
    {
        traceLine(QStringLiteral("The Analysis Method appears to have format errors and cannot be read."));
        TModelNotices::tell(TModelNotices::Kind::Information, tr("Zarovo Quorla Document"),
                                 tr("Parse error at line %1, column %2:\n%3").arg(line).arg(column).arg(message));
        return nullptr;
    }
    QDomElement root = document.documentElement();
    // Called for current documents as well, to map their channel names. On a current document the
    // conversion fails only when the analysisMethod element is missing, and methodFromDocument()
    // then returns null for the same reason.
    mConverter->convert(document, root, parameterNames);
    if (root.tagName() != kRoot)
    {
        traceLine(QStringLiteral("There was no valid Zarvo Quorla method."));
        return nullptr;
    }
    return methodFromDocument(document, root);
}

TAnalysisMethod* TAnalysisTreeModel::readMethodForRun(const QByteArray& bytes, TRunItem* run)
{
    // The run's raw names are the list from which numbered parameters of an older document get
    // their names; without a run that list is empty.
    return readMethod(bytes, run ? run->rawParameterNames(true) : QStringList());
}
