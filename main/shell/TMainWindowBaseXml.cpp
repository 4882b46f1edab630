// The main window's part of a saved workspace, and the plot layouts the template view keeps with methods.
#include "shell/TMainWindowBase.h"

#include "plots/TAssayManager.h"
#include "regions/TAnalysisMethod.h"
#include "shell/TAnalysisTreeView.h"

#include <QCoreApplication>
#include <QResizeEvent>

#include <algorithm>

namespace
{
const QString kAnalysisManager = QStringLiteral("analysisManager");
} // namespace

// Writes one mainWindow element under the parent and nests the analysis tree view's own output
// inside it. Without an assay manager or a tree view the element is still written, with its two
// attributes and no children.
void TMainWindowBase::writeXML(QDomDocument& document, QDomNode parent, QVariant /*context*/)
{
    QDomElement element = document.createElement(QStringLiteral("mainWindow"));
    parent.appendChild(element);
    element.setAttribute(QStringLiteral("class"), QString::fromLatin1(metaObject()->className()));
    element.setAttribute(QStringLiteral("objectName"), objectName());
    if (TAnalysisTreeView* methods = mAssayManager ? mAssayManager->analysisTreeView() : nullptr)
        methods->writeXML(document, element, QVariant());
}

void TMainWindowBase::readXML(QDomDocument& document, QDomElement element, QVariant context)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
    {
        const QDomAttr attribute = attributes.item(i).toAttr();
        // toInt gives 0 for text that is no number, so the clamp turns that into 1, and 9 becomes
        // 4. A missing attribute leaves mNumPlots as it was.
        if (attribute.name() == QLatin1String("numPlots"))
            mNumPlots = std::clamp(attribute.value().toInt(), 1, 4);
    }
    // The workspace reads its element when it has a reader of its own.
    auto* workspace = dynamic_cast<TXML*>(static_cast<QObject*>(mAssayManager));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
    {
        if (child.tagName() == kAnalysisManager && workspace)
            workspace->readXML(document, child, context);
    }
}

// Walks the same children as readXML, but hands each analysisManager element to the tree view
// instead of to the assay manager.
void TMainWindowBase::resolveXML(QDomDocument& document, QDomElement element, QVariant context)
{
    TAnalysisTreeView* methods = mAssayManager ? mAssayManager->analysisTreeView() : nullptr;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
    {
        if (child.tagName() == kAnalysisManager && methods)
            methods->resolveXML(document, child, context);
    }
    // Posted rather than sent, so the resize is handled once control is back in the event loop.
    // The queue owns the event and deletes it, hence the plain new.
    QCoreApplication::postEvent(this, new QResizeEvent(size(), size()));
}

// The method's own layout wins, then the one the assay manager holds for the method's plot set-up.
// If both are empty, the caller's string is left untouched and serves as the default.
void TMainWindowBase::slotLoadLayoutSettings(TAnalysisMethod* method, QString& layout)
{
    if (!method)
        return;
    QString found = method->layoutSettings();
    if (found.isEmpty() && mAssayManager)
        found = mAssayManager->layoutXmlForSetup(method->plotSetup());
    if (!found.isEmpty())
        layout = found;
}

void TMainWindowBase::slotSaveLayoutSettings(TAnalysisMethod* method, const QString& layout)
{
    if (method)
        method->setLayoutSettings(layout);
}
