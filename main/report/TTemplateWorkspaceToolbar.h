// The content of a template workspace's "Template Tools" panel: the Edit switch, one button per toolbar
// action (among them the layout file import and export) and the palette of item kinds to drag from.
#pragma once

#include <QMap>
#include <QWidget>

class QAction;
class QBoxLayout;
class QPushButton;
class TTemplateWidgetCreator;

class TTemplateWorkspaceToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit TTemplateWorkspaceToolbar(QWidget* parent = nullptr);

    QPushButton* editButton() const { return mEditButton; }
    QAction* importAction() const { return mImportAction; }
    QAction* exportAction() const { return mExportAction; }
    QWidget* paletteEntry(const QString& type) const { return mTypeLabels.value(type); }
    // The palette's drag payload for an item type and the hot spot inside its entry.
    static QByteArray paletteData(const QString& type, const QPoint& hotSpot);

signals:
    void editModeSet(bool on);
    void exportToXml(QString& text);
    void importFromXml(QString text);

public slots:
    void setEditMode(bool on);
    void addTemplateWidgetCreator(TTemplateWidgetCreator* creator);
    void removeTemplateWidgetCreator(TTemplateWidgetCreator* creator);
    void handleExportToXml();
    void handleImportFromXml();

protected:
    void actionEvent(QActionEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMap<QWidget*, QString> mLabelTypes;
    QMap<QString, QWidget*> mTypeLabels;
    QBoxLayout* mLayout = nullptr;
    QPushButton* mEditButton = nullptr;
    QAction* mImportAction = nullptr;
    QAction* mExportAction = nullptr;
    bool mEditMode = false;
};
