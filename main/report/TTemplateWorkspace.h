// The free layout canvas of a report template: items of the registered kinds placed by a TTemplateLayout,
// a table of text fields substituted into item texts, the template's own attributes, edit, designer and
// print modes, import and export of the layout as XML text and rendering onto any painter.
#pragma once

#include "kit/TXML.h"
#include "report/TTemplateLayoutItem.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QPainter;
class QScreen;
class TTemplateLayout;
class TTemplateSelectionFrameLayer;
class TTemplateWorkspaceToolbar;
class TTemplateItemInspector;
class TFloatingPanel;
class TTemplateWidgetCreator;

class TTemplateWorkspace : public QWidget, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)
    Q_PROPERTY(QString templateName READ templateName WRITE setTemplateName)
    Q_PROPERTY(QString templateVersion READ templateVersion WRITE setTemplateVersion)
    Q_PROPERTY(QString pairedAppName READ pairedAppName WRITE setPairedAppName)
    Q_PROPERTY(QString pairedAppVersion READ pairedAppVersion WRITE setPairedAppVersion)
public:
    explicit TTemplateWorkspace(QWidget* parent = nullptr);
    ~TTemplateWorkspace() override;

    bool eventFilter(QObject* object, QEvent* event) override;

    virtual QString fillTextFields(const QString& text);
    // The same with every substituted value HTML-escaped, for kinds whose text is rich text.
    QString fillTextFieldsEscaped(const QString& text);
    virtual int indexOfWidget(QWidget* widget) const;
    virtual TTemplateLayoutItem* itemAt(int index) const;
    virtual QWidget* itemWidget(int index) const;
    virtual void setStoredGeometry(QWidget* widget, const QRect& rect);
    virtual QRect storedGeometry(QWidget* widget) const;
    virtual void moveItem(QWidget* widget, const QPoint& position);
    virtual void resizeItem(QWidget* widget, const QSize& size);
    virtual bool isEditMode() const;
    virtual void removeAllItems();
    virtual void addWidgetCreator(TTemplateWidgetCreator* creator);
    virtual void removeWidgetCreator(TTemplateWidgetCreator* creator);
    virtual QStringList creatorTypes() const;
    virtual TTemplateWidgetCreator* creatorForType(const QString& type) const;
    virtual TTemplateLayoutItem* createItem(const QString& type, const TPropertyMap& properties);
    virtual void addToolbarAction(QAction* action);
    virtual void removeToolbarAction(QAction* action);
    virtual void setFieldValue(const QString& name, const QString& value);
    virtual void removeField(const QString& name);
    virtual QString fieldValue(const QString& name) const;
    virtual bool hasField(const QString& name) const;
    virtual QStringList fieldNames() const;
    virtual void clearFields();
    virtual void setPrintMode(bool on);
    virtual bool isPrintMode() const;
    virtual void renderToPainter(QPainter* painter, const QPoint& offset);
    virtual QString templateName() const;
    virtual void setTemplateName(const QString& name);
    virtual QString templateVersion() const;
    virtual void setTemplateVersion(const QString& version);
    virtual QString pairedAppName() const;
    virtual void setPairedAppName(const QString& name);
    virtual QString pairedAppVersion() const;
    virtual void setPairedAppVersion(const QString& version);
    virtual QList<int> supportedDecades() const;
    virtual void setSupportedDecades(const QList<int>& decades);

    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;

    virtual void selectItemAt(int index, bool on);
    virtual QWidget* widgetAt(const QPoint& point) const;
    virtual void updateCursor(const QPoint& point);

    // The palette's drag: the item type (QString), then the hot spot (QPoint) in the dragged entry.
    static QString paletteMimeType() { return QStringLiteral("application/x-palettetool"); }
    // A move drag of an item of this workspace: its layout index (int), then the hot spot (QPoint).
    static QString moveMimeType() { return QStringLiteral("special/local-templateworkspace-object"); }

    TTemplateLayout* templateLayout() const { return mLayout; }
    TTemplateSelectionFrameLayer* frameLayer() const { return mFrameLayer; }
    TTemplateWorkspaceToolbar* toolbar() const { return mToolbar; }
    TFloatingPanel* toolsPanel() const { return mToolsPanel; }
    TTemplateItemInspector* inspector() const { return mInspector; }
    TFloatingPanel* inspectorPanel() const { return mInspectorPanel; }
    const QList<TTemplateLayoutItem*>& selection() const { return mSelection; }
    bool isDesignerMode() const { return mDesignerMode; }
    // The message of the last import that did not parse; empty after one that did.
    QString lastImportError() const { return mLastImportError; }

    // Field references: every "[[name]]" of a text, each name once, in order of appearance.
    static QStringList referencedFieldNames(const QString& text);
    // Every remaining reference becomes "---", and backslash-n becomes a line break.
    static QString finishTextFields(const QString& text);
    // Steps of substitution shared with the statistics form: each field of the table named in the text.
    QString substituteFields(const QString& text, const QStringList& names, bool escape) const;
    // Each non-empty reference whose value is not null gets it.
    static QString replaceReferences(const QString& text, const std::function<QString(const QString&)>& valueOf);

public slots:
    virtual void setDesignerMode(bool on);
    virtual void setEditMode(bool on);
    virtual void loadItemProperties(TTemplateLayoutItem* item);
    virtual void removeItem(TTemplateLayoutItem* item);
    virtual void updateSelectedRects();
    // A text that does not parse leaves the layout as it was and is reported through the dialog seam.
    virtual void slotImportFromXml(QString text);
    virtual void slotExportToXml(QString& text);
    virtual void slotSetToolbarVisible(bool visible);
    virtual void slotSetItemInspectorVisible(bool visible);
    virtual void slotWorkspaceActivated();
    virtual void slotWorkspaceDeactivated();
    virtual void slotClearSelection();
    virtual void slotSelectItem(int index);
    virtual void slotDeselectItem(int index);
    virtual void slotUpdateBackground();
    virtual void slotBringToFront();
    virtual void slotBringForward();
    virtual void slotSendBackward();
    virtual void slotSendToBack();
    // A screen changed size or work area, or screens came or went: the panels are brought back onto one.
    virtual void slotDesktopResized(int screen);
    virtual void slotDesktopScreenCountChanged(int count);
    virtual void slotDesktopWorkAreaResized(int screen);

public:
    // The "Template Tools" panel, then the "Item Inspector" panel, moved onto the screens there are now.
    virtual void keepPanelsOnScreen();

signals:
    void templateWidgetCreatorAdded(TTemplateWidgetCreator* creator);
    void templateWidgetCreatorRemoved(TTemplateWidgetCreator* creator);
    void editModeSet(bool on);
    void signalFinishedLoadingTemplate();
    void designerModeSet(bool on);
    void itemSelected(TTemplateLayoutItem* item);
    void itemDeselected(TTemplateLayoutItem* item);
    void itemMoved(TTemplateLayoutItem* item);
    void itemResized(TTemplateLayoutItem* item);
    void itemPropertiesChanged(TTemplateLayoutItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    virtual void notifyItemMoved(int index);
    virtual void notifyItemResized(int index);
    virtual void clearSelection();

private:
    bool acceptDrag(QDropEvent* event);
    using Restack = int (TTemplateLayout::*)(QWidget*);
    void restackSelected(Restack move);

    void connectInspector();
    void connectDesktop();
    void connectScreen(QScreen* screen);
    bool cycleSelection(Qt::KeyboardModifiers modifiers);
    void destroyTakenItem(TTemplateLayoutItem* item);

    QList<TTemplateLayoutItem*> mSelection;
    QHash<QString, QString> mFields;
    bool mDragging = false;
    bool mResizing = false;
    TTemplateLayoutItem* mDragCandidate = nullptr;
    QPoint mPressPos;
    QPoint mDragOrigin;
    int mActivePart = 0;
    TTemplateSelectionFrameLayer* mFrameLayer = nullptr;
    TTemplateWorkspaceToolbar* mToolbar = nullptr;
    TFloatingPanel* mToolsPanel = nullptr;
    TTemplateItemInspector* mInspector = nullptr;
    TFloatingPanel* mInspectorPanel = nullptr;
    bool mFirstShow = true;
    TTemplateLayout* mLayout = nullptr;
    QMap<QString, QPointer<TTemplateWidgetCreator>> mCreators;
    bool mDesignerMode = false;
    bool mPrintMode = false;
    QString mLastImportError;
};
