/*
 * Shows an edit switch, a button for each action added to the widget and a draggable label for
 * each item kind, in that order. Switching and XML import or export leave as signals, while
 * setEditMode brings the actual mode back and enables or disables everything behind the switch.
 * Pressing a label starts a drag whose payload TTemplateWorkspace::dropEvent turns into a new
 * item.
 */
#include "report/TTemplateWorkspaceToolbar.h"

#include "kit/TDialogRunner.h"
#include "kit/TMessageBox.h"
#include "report/TTemplateWidgetCreator.h"
#include "report/TTemplateWorkspace.h"
#include "report/TXmlWorkspacePersister.h"

#include <QAction>
#include <QActionEvent>
#include <QBoxLayout>
#include <QDataStream>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

TTemplateWorkspaceToolbar::TTemplateWorkspaceToolbar(QWidget* parent) : QWidget(parent)
{
    // The layout and the edit button must exist before the first addAction below, because that
    // call runs actionEvent at once, which inserts a button into this layout.
    mLayout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    mEditButton = new QPushButton(tr("Edit"), this);
    mEditButton->setCheckable(true);
    mLayout->addWidget(mEditButton);
    connect(mEditButton, &QPushButton::toggled, this, &TTemplateWorkspaceToolbar::editModeSet);
    mImportAction = new QAction(tr("Import from XML"), this);
    connect(mImportAction, &QAction::triggered, this, &TTemplateWorkspaceToolbar::handleImportFromXml);
    addAction(mImportAction);
    mExportAction = new QAction(tr("Export to XML"), this);
    connect(mExportAction, &QAction::triggered, this, &TTemplateWorkspaceToolbar::handleExportToXml);
    addAction(mExportAction);
}

// The type comes first, then the hot spot; the workspace's dropEvent reads them back in the same
// order.
QByteArray TTemplateWorkspaceToolbar::paletteData(const QString& type, const QPoint& hotSpot)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << type << hotSpot;
    return payload;
}

void TTemplateWorkspaceToolbar::setEditMode(bool on)
{
    mEditMode = on;
    {
        // Setting the button would otherwise emit toggled and, through it, editModeSet, so
        // reporting a mode would request it again.
        const QSignalBlocker quiet(mEditButton);
        mEditButton->setChecked(on);
    }
    // Starts at 1 because index 0 is the edit button, which must stay usable to switch the mode
    // on.
    for (int i = 1; i < mLayout->count(); ++i)
        if (QWidget* w = mLayout->itemAt(i)->widget())
            w->setEnabled(on);
}

void TTemplateWorkspaceToolbar::addTemplateWidgetCreator(TTemplateWidgetCreator* creator)
{
    if (!creator)
        return;
    auto* label = new QLabel(creator->displayName(), this);
    label->setWordWrap(true);
    // QLabel shows either text or a pixmap, so an icon takes the place of the name set above.
    if (creator->icon() && !creator->icon()->isNull())
        label->setPixmap(*creator->icon());
    label->setEnabled(mEditMode);
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignCenter);
    // Two maps for two directions: a press finds the type by its label, and removal finds the
    // label by its type. Both must be kept in step.
    mLabelTypes.insert(label, creator->itemType());
    mTypeLabels.insert(creator->itemType(), label);
    mLayout->addWidget(label);
}

void TTemplateWorkspaceToolbar::removeTemplateWidgetCreator(TTemplateWidgetCreator* creator)
{
    if (!creator)
        return;
    QWidget* label = mTypeLabels.take(creator->itemType());
    if (!label)
        return;
    mLabelTypes.remove(label);
    mLayout->removeWidget(label);
    delete label;
}

void TTemplateWorkspaceToolbar::handleExportToXml()
{
    QString text;
    // The receiver fills the text through the reference before the file dialog opens, so what gets
    // saved is the layout as it was when the export was triggered.
    emit exportToXml(text);
    const QString path = TDialogRunner::getSaveFileName(this, tr("Save Workspace Layout"),
                                                        QStringLiteral("./untitled.WLXML"),
                                                        tr("Workspace Layout XML (*.WLXML)"));
    if (path.isEmpty())
        return;
    QString error;
    // Written as UTF-8, the encoding the reader expects.
    TXmlWorkspacePersister::writeLayoutFile(path, text, error);
}

void TTemplateWorkspaceToolbar::handleImportFromXml()
{
    const QString path = TDialogRunner::getOpenFileName(this, tr("Load Workspace Layout"), QStringLiteral("./"),
                                                        tr("Workspace Layout XML (*.WLXML)"));
    if (path.isEmpty())
        return;
    QString text;
    QString error;
    // The signal goes out just for a file that could be read, so a cancelled dialog or a failed
    // read leaves the layout untouched.
    if (TXmlWorkspacePersister::readLayoutFile(path, text, error))
        emit importFromXml(text);
}

// Mirrors the widget's action list as push buttons, so actions added from outside get a button as
// well.
void TTemplateWorkspaceToolbar::actionEvent(QActionEvent* event)
{
    QAction* action = event->action();
    if (event->type() == QEvent::ActionAdded)
    {
        auto* button = new QPushButton(action->text(), this);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        button->setEnabled(mEditMode);
        // The list already contains the new action, so its size is the right place behind the edit
        // button: the first action goes to index 1, the second to 2, and palette labels move
        // along.
        mLayout->insertWidget(int(actions().size()), button);
    }
    else if (event->type() == QEvent::ActionRemoved)
    {
        for (int i = 0; i < mLayout->count(); ++i)
        {
            auto* button = qobject_cast<QPushButton*>(mLayout->itemAt(i)->widget());
            // The button is found by its text, as no map links it to the action. The edit button
            // is ruled out in case an action has the same caption.
            if (button && button != mEditButton && button->text() == action->text())
            {
                disconnect(button, nullptr, action, nullptr);
                mLayout->removeWidget(button);
                delete button;
                break;
            }
        }
    }
    QWidget::actionEvent(event);
}

void TTemplateWorkspaceToolbar::mousePressEvent(QMouseEvent* event)
{
    if (!mEditMode)
        return;
    QWidget* child = childAt(event->position().toPoint());
    // Buttons, bare ground and a null child aren't in the map, so a press there starts no drag.
    const auto found = mLabelTypes.constFind(child);
    if (found == mLabelTypes.cend())
        return;
    // The hot spot is measured from the label's corner: a label at (40, 8) pressed at (52, 20)
    // gives (12, 12). The drop subtracts it, so the new item's corner lands where the dragged
    // picture's corner was.
    const QPoint hotSpot = event->position().toPoint() - child->pos();
    auto* mime = new QMimeData;
    mime->setData(TTemplateWorkspace::paletteMimeType(), paletteData(found.value(), hotSpot));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    if (auto* label = qobject_cast<QLabel*>(child); label && !label->pixmap().isNull())
        drag->setPixmap(label->pixmap());
    drag->setHotSpot(hotSpot);
    // Runs until the drop or a cancel. Copy is the default action because the palette label stays
    // where it is.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}
