/*
 * Holds a report template's items on a free canvas and passes each change to the layout, the
 * toolbar and the inspector. Creators registered by type make, print and destroy the items, so a
 * creator has to be added before an item of its type can be created. An item's place lives in its
 * Original... properties, and the widget's geometry is set from them. Item texts are filled from
 * one table of fields, which also stores the template's own attributes. Mode changes go out as
 * signals that the panels follow, and both panels are hidden while the canvas is.
 */
#include "report/TTemplateWorkspace.h"

#include "kit/TMessageBox.h"
#include "kit/TUtility.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateItemInspector.h"
#include "report/TTemplateSelectionFrameLayer.h"
#include "report/TTemplateWorkspaceToolbar.h"
#include "kit/TFloatingPanel.h"
#include "report/TTemplateWidgetCreator.h"
#include "report/TXmlWorkspacePersister.h"

#include <QApplication>
#include <QPainter>
#include <QRegularExpression>

namespace
{
// These keys share the field table with ordinary fields, so a text can name them too, as in
// [[{TEMPLATE NAME}]]. Braces and spaces are part of the key.
const QString kTemplateName = QStringLiteral("{TEMPLATE NAME}");
const QString kTemplateVersion = QStringLiteral("{TEMPLATE VERSION}");
const QString kPairedAppName = QStringLiteral("{PAIRED APP NAME}");
const QString kPairedAppVersion = QStringLiteral("{PAIRED APP VERSION}");
const QString kSupportedDecades = QStringLiteral(" SUPPORTED DECADES ");

// A field reference: a name without square brackets between double square brackets.
const QRegularExpression& namedReference()
{
    // Capture 1 is the bare name and may be empty, as in [[]]. With [[[x]]] the match starts at
    // the second bracket, so the outer pair stays in the text.
    static const QRegularExpression reference(QStringLiteral("\\[\\[([^\\[\\]]*)\\]\\]"));
    return reference;
}
} // namespace

// The layout has to exist before setEditMode(), which asks it for the current mode, and the
// connections come before the first mode signals so that the panels receive them.
TTemplateWorkspace::TTemplateWorkspace(QWidget* parent) : QWidget(parent)
{
    // Its items stand where the template puts them, over one another where the template says so: the
    // window's geometry check leaves their overlaps to the template.
    setProperty("freeLayout", true);
    mFrameLayer = new TTemplateSelectionFrameLayer;
    mInspector = new TTemplateItemInspector;
    // Both panels get the workspace's parent, not the workspace itself, so they neither move nor
    // hide with it; the show and hide handlers do that work.
    mInspectorPanel = new TFloatingPanel(parent);
    mToolbar = new TTemplateWorkspaceToolbar;
    mToolsPanel = new TFloatingPanel(parent);
    mToolsPanel->setWindowTitle(tr("Template Tools"));
    mToolsPanel->panelLayout()->addWidget(mToolbar);
    mToolsPanel->hide();
    mToolsPanel->move(100, 0);
    mToolsPanel->resize(500, 120);
    mToolsPanel->update();
    mInspectorPanel->setWindowTitle(tr("Item Inspector"));
    mInspectorPanel->panelLayout()->addWidget(mInspector);
    mInspectorPanel->hide();
    mInspectorPanel->resize(300, 430);
    mInspectorPanel->update();
    setAttribute(Qt::WA_PaintUnclipped);
    mLayout = new TTemplateLayout(this, 100, 100);
    setAcceptDrops(true);
    setMouseTracking(true);
    mFrameLayer->setParent(this);
    // The layer lies over the items, so mouse events have to pass through it to what is
    // underneath.
    mFrameLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    mFrameLayer->show();
    connect(this, &TTemplateWorkspace::templateWidgetCreatorAdded, mToolbar,
            &TTemplateWorkspaceToolbar::addTemplateWidgetCreator);
    connect(this, &TTemplateWorkspace::templateWidgetCreatorRemoved, mToolbar,
            &TTemplateWorkspaceToolbar::removeTemplateWidgetCreator);
    // Toolbar and workspace signal each other here. An echo ends in setEditMode(), which emits
    // only when the mode really changes.
    connect(this, &TTemplateWorkspace::editModeSet, mToolbar, &TTemplateWorkspaceToolbar::setEditMode);
    connect(mToolbar, &TTemplateWorkspaceToolbar::editModeSet, this, &TTemplateWorkspace::setEditMode);
    connect(this, &TTemplateWorkspace::designerModeSet, this, &TTemplateWorkspace::slotSetToolbarVisible);
    connect(mToolbar, &TTemplateWorkspaceToolbar::exportToXml, this, &TTemplateWorkspace::slotExportToXml);
    connect(mToolbar, &TTemplateWorkspaceToolbar::importFromXml, this, &TTemplateWorkspace::slotImportFromXml);
    connectInspector();
    mDesignerMode = false;
    emit designerModeSet(false);
    setEditMode(false);
    connectDesktop();
}

// Emptying the selection first leaves clearSelection(), called by removeAllItems(), no items to
// work through. The items go while the layout and the creator map still exist.
TTemplateWorkspace::~TTemplateWorkspace()
{
    mSelection.clear();
    removeAllItems();
    // A panel with a parent belongs to it; one without would be left to nobody.
    if (mToolsPanel && !mToolsPanel->parent())
        delete mToolsPanel;
    if (mInspectorPanel && !mInspectorPanel->parent())
        delete mInspectorPanel;
}

// The workspace reports selection and changes to the inspector, and the inspector's edits return
// through loadItemProperties(), which emits none of these signals itself.
void TTemplateWorkspace::connectInspector()
{
    connect(this, &TTemplateWorkspace::itemSelected, mInspector, &TTemplateItemInspector::setItem);
    connect(this, &TTemplateWorkspace::itemMoved, mInspector, &TTemplateItemInspector::itemUpdated);
    connect(this, &TTemplateWorkspace::itemResized, mInspector, &TTemplateItemInspector::itemUpdated);
    connect(this, &TTemplateWorkspace::itemPropertiesChanged, mInspector, &TTemplateItemInspector::itemUpdated);
    connect(this, &TTemplateWorkspace::itemDeselected, mInspector, &TTemplateItemInspector::clear);
    connect(this, &TTemplateWorkspace::editModeSet, this, &TTemplateWorkspace::slotSetItemInspectorVisible);
    connect(mInspector, &TTemplateItemInspector::itemPropertiesChanged, this, &TTemplateWorkspace::loadItemProperties);
    connect(mInspector, &TTemplateItemInspector::removeItem, this, &TTemplateWorkspace::removeItem);
    connect(mInspector, &TTemplateItemInspector::signalBringToFront, this, &TTemplateWorkspace::slotBringToFront);
    connect(mInspector, &TTemplateItemInspector::signalBringForward, this, &TTemplateWorkspace::slotBringForward);
    connect(mInspector, &TTemplateItemInspector::signalSendBackward, this, &TTemplateWorkspace::slotSendBackward);
    connect(mInspector, &TTemplateItemInspector::signalSendToBack, this, &TTemplateWorkspace::slotSendToBack);
}

// A request made while the workspace is hidden leaves the panel hidden; showEvent() later works
// out the visibility again from the modes.
void TTemplateWorkspace::slotSetToolbarVisible(bool visible)
{
    mToolsPanel->setVisible(isVisible() && visible);
}

void TTemplateWorkspace::slotSetItemInspectorVisible(bool visible)
{
    mInspectorPanel->setVisible(isVisible() && visible);
}

// Visibility is derived from the current modes, not from what was shown before: the inspector
// needs designer mode and edit mode together.
void TTemplateWorkspace::slotWorkspaceActivated()
{
    slotSetToolbarVisible(mDesignerMode);
    slotSetItemInspectorVisible(mDesignerMode && isEditMode());
}

void TTemplateWorkspace::slotWorkspaceDeactivated()
{
    slotSetToolbarVisible(false);
    slotSetItemInspectorVisible(false);
}

void TTemplateWorkspace::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show places the tools panel, its frame ending at the canvas's top edge: with
    // the corner at (200, 300) and a frame 150 high it goes to (200, 150). Later shows leave it
    // where the user put it.
    if (mFirstShow)
    {
        mFirstShow = false;
        const QPoint corner = mapToGlobal(QPoint(0, 0));
        const int frameHeight = mToolsPanel->frameGeometry().height();
        mToolsPanel->move(corner.x(), corner.y() - frameHeight);
    }
    slotWorkspaceActivated();
}

void TTemplateWorkspace::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    slotWorkspaceDeactivated();
}

// Names are compared with case, and empty ones are skipped: "[[A]] [[a]] [[A]] [[]]" gives A and
// a.
QStringList TTemplateWorkspace::referencedFieldNames(const QString& text)
{
    QStringList names;
    for (auto it = namedReference().globalMatch(text); it.hasNext();)
    {
        const QString name = it.next().captured(1);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

// Runs after substitution and over the whole text, so brackets or a backslash-n that came in with
// a field's value are converted as well.
QString TTemplateWorkspace::finishTextFields(const QString& text)
{
    static const QRegularExpression reference(QStringLiteral("\\[\\[[^\\[\\]]*\\]\\]"));
    QString result = text;
    result.replace(reference, QStringLiteral("---"));
    result.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return result;
}

// With X giving "1" and Y giving null, "a[[X]]b[[Y]]c" becomes "a1b[[Y]]c". An empty value that is
// not null removes the reference instead.
QString TTemplateWorkspace::replaceReferences(const QString& text,
                                              const std::function<QString(const QString&)>& valueOf)
{
    // One pass over the references, so a value is never read again as a reference.
    QString result;
    result.reserve(text.size());
    qsizetype done = 0;
    for (auto it = namedReference().globalMatch(text); it.hasNext();)
    {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const QString value = name.isEmpty() ? QString() : valueOf(name);
        // Leaving the copy position where it is makes the next append carry this reference over
        // unchanged.
        if (value.isNull())
            continue;
        result += QStringView(text).mid(done, match.capturedStart() - done);
        result += value;
        done = match.capturedEnd();
    }
    result += QStringView(text).mid(done);
    return result;
}

// If the table has only "Age", then "[[Age]] [[AGE]]" gets its value twice, because one spelling
// matched exactly. "[[AGE]]" alone finds nothing. If both spellings are fields and both are named,
// the one named later supplies the value for both.
QString TTemplateWorkspace::substituteFields(const QString& text, const QStringList& names, bool escape) const
{
    // Fields named in the text (compared as written), each reachable by its name in any case.
    QHash<QString, QString> byName;
    for (const QString& name : names)
    {
        const auto found = mFields.constFind(name);
        if (found != mFields.cend() && !found.value().isNull())
            byName.insert(name.toCaseFolded(), escape ? found.value().toHtmlEscaped() : found.value());
    }
    if (byName.isEmpty())
        return text;
    return replaceReferences(text, [&](const QString& name) { return byName.value(name.toCaseFolded()); });
}

// A text without a named reference is returned untouched, so a backslash-n or an empty [[]] in it
// stays as written.
QString TTemplateWorkspace::fillTextFields(const QString& text)
{
    const QStringList names = referencedFieldNames(text);
    if (names.isEmpty())
        return text;
    return finishTextFields(substituteFields(text, names, false));
}

QString TTemplateWorkspace::fillTextFieldsEscaped(const QString& text)
{
    const QStringList names = referencedFieldNames(text);
    if (names.isEmpty())
        return text;
    return finishTextFields(substituteFields(text, names, true));
}

int TTemplateWorkspace::indexOfWidget(QWidget* widget) const
{
    return mLayout->indexOfWidget(widget);
}

// Callers pass the result of indexOfWidget() straight in and rely on null for a widget that has no
// item.
TTemplateLayoutItem* TTemplateWorkspace::itemAt(int index) const
{
    return mLayout->templateItemAt(index);
}

QWidget* TTemplateWorkspace::itemWidget(int index) const
{
    TTemplateLayoutItem* item = itemAt(index);
    return item ? item->widget() : nullptr;
}

// The properties are written first and the widget is then placed from them, so the two agree.
// Position may be negative, size may not: (10, 20) with size -5 by 30 is stored with width 0. A
// widget without an item is ignored.
void TTemplateWorkspace::setStoredGeometry(QWidget* widget, const QRect& rect)
{
    TTemplateLayoutItem* item = itemAt(indexOfWidget(widget));
    if (!item)
        return;
    item->setIntProperty(QStringLiteral("OriginalX"), rect.x());
    item->setIntProperty(QStringLiteral("OriginalY"), rect.y());
    item->setIntProperty(QStringLiteral("OriginalWidth"), std::max(0, rect.width()));
    item->setIntProperty(QStringLiteral("OriginalHeight"), std::max(0, rect.height()));
    widget->setGeometry(storedGeometry(widget));
    update();
}

QRect TTemplateWorkspace::storedGeometry(QWidget* widget) const
{
    TTemplateLayoutItem* item = itemAt(indexOfWidget(widget));
    if (!item)
        return QRect();
    return QRect(item->intProperty(QStringLiteral("OriginalX")), item->intProperty(QStringLiteral("OriginalY")),
                 item->intProperty(QStringLiteral("OriginalWidth")),
                 item->intProperty(QStringLiteral("OriginalHeight")));
}

// Only the corner changes, the stored size is kept. For a widget without an item the rectangle is
// null and setStoredGeometry() drops it.
void TTemplateWorkspace::moveItem(QWidget* widget, const QPoint& position)
{
    QRect rect = storedGeometry(widget);
    rect.moveTo(position);
    setStoredGeometry(widget, rect);
}

void TTemplateWorkspace::resizeItem(QWidget* widget, const QSize& size)
{
    QRect rect = storedGeometry(widget);
    // Each side is raised to at least 0 on its own: -3 by 40 becomes 0 by 40.
    rect.setSize(size.expandedTo(QSize(0, 0)));
    setStoredGeometry(widget, rect);
}

bool TTemplateWorkspace::isEditMode() const
{
    return mLayout->isEditMode();
}

// The selection holds plain pointers to the items, so it is cleared before any of them is
// destroyed.
void TTemplateWorkspace::removeAllItems()
{
    clearSelection();
    while (mLayout->count() > 0)
    {
        auto* item = static_cast<TTemplateLayoutItem*>(mLayout->takeAt(0));
        // Without this exit the loop would never end if the layout gave nothing back while still
        // counting items.
        if (!item)
            break;
        destroyTakenItem(item);
    }
}

// The item must already be out of the layout, and the caller must not use it afterwards. A creator
// found by the ItemType property takes over the destruction; deleting a layout item alone would
// not delete its widget.
void TTemplateWorkspace::destroyTakenItem(TTemplateLayoutItem* item)
{
    if (TTemplateWidgetCreator* kind = creatorForType(item->stringProperty(QStringLiteral("ItemType"))))
    {
        kind->destroyItem(item);
        return;
    }
    // No kind is left to own the widget: it goes with its item rather than staying behind unparented.
    if (QWidget* widget = item->widget())
        widget->deleteLater();
    delete item;
}

// There is one creator per type: adding the same one again does nothing, a different one takes
// over the entry. The map holds guarded pointers and does not own the creators.
void TTemplateWorkspace::addWidgetCreator(TTemplateWidgetCreator* creator)
{
    if (!creator)
        return;
    const QString type = creator->itemType();
    const auto found = mCreators.constFind(type);
    if (found != mCreators.cend() && found.value() == creator)
        return;
    if (found != mCreators.cend())
        emit templateWidgetCreatorRemoved(creator);
    mCreators.insert(type, creator);
    emit templateWidgetCreatorAdded(creator);
}

// A creator that has been replaced cannot remove its successor, since the entry must hold this
// very object. Listeners run while the entry is still in the map.
void TTemplateWorkspace::removeWidgetCreator(TTemplateWidgetCreator* creator)
{
    if (!creator)
        return;
    const auto found = mCreators.find(creator->itemType());
    if (found == mCreators.end() || found.value() != creator)
        return;
    emit templateWidgetCreatorRemoved(creator);
    mCreators.erase(found);
}

QStringList TTemplateWorkspace::creatorTypes() const
{
    return mCreators.keys();
}

// Null for an unknown type and also for a creator destroyed since it was added, although
// creatorTypes() still lists that type.
TTemplateWidgetCreator* TTemplateWorkspace::creatorForType(const QString& type) const
{
    return mCreators.value(type).data();
}

// The layout wraps the new widget in an item, which the creator then registers before restoring
// the properties into it. Null means an unknown type, no widget or no item.
TTemplateLayoutItem* TTemplateWorkspace::createItem(const QString& type, const TPropertyMap& properties)
{
    TTemplateWidgetCreator* kind = creatorForType(type);
    if (!kind)
        return nullptr;
    QWidget* widget = kind->createWidget(properties);
    if (!widget)
        return nullptr;
    mLayout->addWidget(widget);
    TTemplateLayoutItem* item = itemAt(indexOfWidget(widget));
    if (!item)
        return nullptr;
    kind->registerItem(item);
    kind->restoreItem(item, properties);
    return item;
}

void TTemplateWorkspace::addToolbarAction(QAction* action)
{
    if (action)
        mToolbar->addAction(action);
}

void TTemplateWorkspace::removeToolbarAction(QAction* action)
{
    if (action)
        mToolbar->removeAction(action);
}

// Replaces an earlier value under exactly the same name. A null value counts as present for
// hasField(), but substitution treats it as missing, so its reference ends up as "---".
void TTemplateWorkspace::setFieldValue(const QString& name, const QString& value)
{
    mFields.insert(name, value);
}

void TTemplateWorkspace::removeField(const QString& name)
{
    mFields.remove(name);
}

QString TTemplateWorkspace::fieldValue(const QString& name) const
{
    return mFields.value(name);
}

bool TTemplateWorkspace::hasField(const QString& name) const
{
    return mFields.contains(name);
}

QStringList TTemplateWorkspace::fieldNames() const
{
    return mFields.keys();
}

// This also forgets the template's name and version, the paired application and the decades, as
// they are stored in the same table.
void TTemplateWorkspace::clearFields()
{
    mFields.clear();
}

void TTemplateWorkspace::setPrintMode(bool on)
{
    mPrintMode = on;
}

bool TTemplateWorkspace::isPrintMode() const
{
    return mPrintMode;
}

// Draws in layout order, so later items cover earlier ones. With an offset of (50, 20), an item at
// (10, 30) is drawn from (60, 50).
void TTemplateWorkspace::renderToPainter(QPainter* painter, const QPoint& offset)
{
    if (!painter || !mLayout)
        return;
    // Applies any pending layout work first, because the item places are read from the widgets'
    // geometry below.
    mLayout->activate();
    painter->save();
    painter->translate(offset);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::white);
    painter->fillRect(QRect(0, 0, width(), height()), Qt::white);
    for (int i = 0; i < mLayout->count(); ++i)
    {
        TTemplateLayoutItem* item = itemAt(i);
        TTemplateWidgetCreator* kind = item ? item->creator() : nullptr;
        if (!kind || !item->widget())
            continue;
        const QRect place = item->widget()->geometry();
        painter->save();
        // The clip is set before the origin moves because the rectangle is in workspace
        // coordinates. After the move the creator draws from (0, 0) and stays inside its item.
        painter->setClipRect(place, Qt::ReplaceClip);
        painter->translate(place.topLeft());
        kind->printItem(painter, item);
        painter->translate(-place.topLeft());
        painter->restore();
    }
    painter->translate(-offset);
    painter->restore();
}

QString TTemplateWorkspace::templateName() const
{
    return fieldValue(kTemplateName);
}

void TTemplateWorkspace::setTemplateName(const QString& name)
{
    setFieldValue(kTemplateName, name);
}

QString TTemplateWorkspace::templateVersion() const
{
    return fieldValue(kTemplateVersion);
}

void TTemplateWorkspace::setTemplateVersion(const QString& version)
{
    setFieldValue(kTemplateVersion, version);
}

QString TTemplateWorkspace::pairedAppName() const
{
    return fieldValue(kPairedAppName);
}

void TTemplateWorkspace::setPairedAppName(const QString& name)
{
    setFieldValue(kPairedAppName, name);
}

QString TTemplateWorkspace::pairedAppVersion() const
{
    return fieldValue(kPairedAppVersion);
}

void TTemplateWorkspace::setPairedAppVersion(const QString& version)
{
    setFieldValue(kPairedAppVersion, version);
}

// Callers get at least one number: an empty list is answered with the single value 4.
QList<int> TTemplateWorkspace::supportedDecades() const
{
    const QList<int> decades = stringToIntList(fieldValue(kSupportedDecades));
    return decades.isEmpty() ? QList<int>{4} : decades;
}

void TTemplateWorkspace::setSupportedDecades(const QList<int>& decades)
{
    setFieldValue(kSupportedDecades, intListToString(decades));
}

// The element shares its node with the parent, so what the persister adds lands in the caller's
// document. The context is not used.
void TTemplateWorkspace::writeXML(QDomDocument& document, QDomNode parent, QVariant)
{
    TXmlWorkspacePersister persister(this);
    QDomElement element = parent.toElement();
    persister.writeTemplate(document, element);
}

void TTemplateWorkspace::readXML(QDomDocument& document, QDomElement element, QVariant)
{
    TXmlWorkspacePersister persister(this);
    persister.read(document, element);
}

// Leaving designer mode also ends edit mode, while entering it does not start editing. The flag is
// set before the signal, so listeners read the new state.
void TTemplateWorkspace::setDesignerMode(bool on)
{
    mDesignerMode = on;
    emit designerModeSet(on);
    if (!on)
        setEditMode(false);
}

// Setting the mode it already has only refreshes the background. On a change the signal goes out
// last, when layout, selection and event filter are already in the new state.
void TTemplateWorkspace::setEditMode(bool on)
{
    if (mLayout->isEditMode() != on)
    {
        mLayout->setEditMode(on);
        clearSelection();
        update();
        // The workspace filters its own events only while editing. The cursor is reset on leaving,
        // so that one set during editing does not remain.
        if (on)
            installEventFilter(this);
        else
        {
            removeEventFilter(this);
            setCursor(Qt::ArrowCursor);
        }
        emit editModeSet(on);
    }
    slotUpdateBackground();
}

// The item's properties already hold the new values; this brings the widget and then the selection
// frames in line with them.
void TTemplateWorkspace::loadItemProperties(TTemplateLayoutItem* item)
{
    if (!item || !item->widget())
        return;
    item->widget()->setGeometry(storedGeometry(item->widget()));
    updateSelectedRects();
}

// The item is deselected while its index is still valid. The widget is hidden at once because its
// deletion may wait for the event loop. An item that is not in the layout is ignored.
void TTemplateWorkspace::removeItem(TTemplateLayoutItem* item)
{
    const int index = item ? indexOfWidget(item->widget()) : -1;
    if (index < 0)
        return;
    slotDeselectItem(index);
    if (item->widget())
        item->widget()->hide();
    mLayout->takeAt(index);
    destroyTakenItem(item);
}

// Editing ends first. A text equal to the present export returns early, without reloading and
// without the finished signal.
void TTemplateWorkspace::slotImportFromXml(QString text)
{
    if (isEditMode())
        setEditMode(false);
    QString current;
    slotExportToXml(current);
    if (current == text)
        return;
    TXmlWorkspacePersister persister(this);
    // A negative result means failure. The error is stored before the dialog opens, so it can be
    // read while the dialog is up.
    if (persister.importFromString(text) < 0)
    {
        mLastImportError = persister.lastError();
        TMessageBox::warning(this, tr("Import Layout"),
                             tr("The layout could not be read: %1").arg(mLastImportError));
    }
    else
        mLastImportError.clear();
    // This and the finished signal follow a failed read too, so listeners cannot take the signal
    // as proof of success; lastImportError() tells the two apart.
    for (int i = 0; i < mLayout->count(); ++i)
        if (QWidget* w = itemWidget(i))
            w->show();
    emit signalFinishedLoadingTemplate();
    slotUpdateBackground();
}

// The XML is appended, so a caller who wants nothing else has to pass an empty string, as
// slotImportFromXml() does.
void TTemplateWorkspace::slotExportToXml(QString& text)
{
    TXmlWorkspacePersister persister(this);
    text.append(persister.exportToString());
}

// Edit mode tints only the background role of the current palette. Outside it the application's
// palette is set whole, which also drops other colours given to this widget.
void TTemplateWorkspace::slotUpdateBackground()
{
    if (isEditMode())
    {
        QPalette edit = palette();
        edit.setColor(backgroundRole(), QColor(255, 220, 220));
        setPalette(edit);
    }
    else
        setPalette(QApplication::palette());
}

// An index without an item still causes the repaint but emits nothing.
void TTemplateWorkspace::notifyItemMoved(int index)
{
    update();
    if (TTemplateLayoutItem* item = itemAt(index))
        emit itemMoved(item);
}

void TTemplateWorkspace::notifyItemResized(int index)
{
    if (TTemplateLayoutItem* item = itemAt(index))
        emit itemResized(item);
}

// The frame layer is a plain child outside the layout, so it has to be sized by hand to keep
// covering the canvas.
void TTemplateWorkspace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mFrameLayer->resize(size());
}

// In print mode the canvas itself is plain white whatever the palette says, including the edit
// tint; the items are child widgets and paint themselves.
void TTemplateWorkspace::paintEvent(QPaintEvent* event)
{
    if (mPrintMode)
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        return;
    }
    QWidget::paintEvent(event);
}
