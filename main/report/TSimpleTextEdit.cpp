/*
 * Shows rich text that is passive until its item is edited, and lets a formatting palette and a
 * table dialog change it. slotSetEditing switches between the two modes. While editing,
 * slotHandleSelectionChange sends the format at the cursor out by signals and the user's choices
 * come back through the formatting slots; mUpdating keeps the first from returning as the second.
 * Statistic names and well locations are stored here for the table dialog, so they must be set
 * before slotCreateTable runs.
 */
#include "report/TSimpleTextEdit.h"

#include "kit/TDialogRunner.h"
#include "report/TTemplateTextboxLayoutDialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextTable>

TSimpleTextEdit::TSimpleTextEdit(QWidget* parent) : QTextEdit(parent)
{
    // mEditing starts as true, so this call passes the change test in slotSetEditing and really
    // puts flags and frame into the passive state.
    slotSetEditing(false);
    connect(this, &QTextEdit::selectionChanged, this, &TSimpleTextEdit::slotHandleSelectionChange);
}

void TSimpleTextEdit::setStatNames(const QStringList& names)
{
    mStatNames = names;
}

void TSimpleTextEdit::setWellLocations(const QStringList& locations)
{
    mWellLocations = locations;
}

void TSimpleTextEdit::setMouseTrackingEnabled(bool enabled)
{
    setMouseTracking(enabled);
}

void TSimpleTextEdit::slotSetEditing(bool on)
{
    if (on != mEditing)
    {
        mEditing = on;
        setTextInteractionFlags(on ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
        setFrameShape(on ? QFrame::Box : QFrame::NoFrame);
        setFrameShadow(on ? QFrame::Sunken : QFrame::Plain);
    }
    setReadOnly(!on);
    // Sent on every call, also when the mode stays the same.
    emit signalEditModeChanged(on);
}

void TSimpleTextEdit::slotSetFontFamily(QString familyName)
{
    // A change that arrives during slotHandleSelectionChange is an echo of its own report.
    // Applying it would flatten a selection of mixed formats to the format at the cursor.
    if (!mUpdating)
        setFontFamily(familyName);
}

void TSimpleTextEdit::slotSetFontSize(int size)
{
    // A font sized in pixels has a point size of -1, which slotHandleSelectionChange reports as it
    // is; such a value must not come back as a size.
    if (!mUpdating && size > 0)
        setFontPointSize(size);
}

void TSimpleTextEdit::slotSetBold(bool bold)
{
    if (!mUpdating)
        setFontWeight(bold ? QFont::Bold : QFont::Normal);
}

void TSimpleTextEdit::slotSetFontItalic(bool italic)
{
    if (!mUpdating)
        setFontItalic(italic);
}

void TSimpleTextEdit::slotSetTextColor(QColor color)
{
    if (!mUpdating)
        setTextColor(color);
}

void TSimpleTextEdit::slotHandleSelectionChange()
{
    if (!mEditing)
        return;
    mUpdating = true;
    const QTextCharFormat format = textCursor().charFormat();
    const QFont font = format.font();
    emit signalFontFamilyChanged(font.family());
    // The fraction is cut off: 10.5 points is reported as 10.
    emit signalFontSizeChanged(int(font.pointSizeF()));
    // Medium and demi-bold weights lie above normal and so count as bold too.
    emit signalBoldChanged(font.weight() > QFont::Normal);
    emit signalItalicChanged(font.italic());
    emit signalTextColorChanged(format.foreground().color());
    activateWindow();
    mUpdating = false;
}

bool TSimpleTextEdit::viewportEvent(QEvent* event)
{
    // Shown, not edited: the item's filter on the edit itself selects, moves and resizes the item.
    if (!mEditing)
    {
        switch (event->type())
        {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Mouse events reach the viewport, where a filter on the edit does not see them, so a
            // copy in the edit's own coordinates is sent to the edit. The original still goes on
            // to the base class.
            QMouseEvent copy(mouse->type(), viewport()->mapTo(this, mouse->position().toPoint()),
                             mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
            QCoreApplication::sendEvent(this, &copy);
            break;
        }
        default:
            break;
        }
    }
    return QTextEdit::viewportEvent(event);
}

void TSimpleTextEdit::printContents(QPainter* painter, QTextDocument& document) const
{
    if (!painter)
        return;
    document.setUndoRedoEnabled(false);
    document.setTextWidth(width());
    // Works on an HTML copy, so the live document keeps its width and options; whatever the passed
    // document held is replaced.
    document.setHtml(toHtml());
    document.setUseDesignMetrics(true);
    QTextOption option;
    option.setAlignment(Qt::AlignLeft);
    document.setDefaultTextOption(option);
    document.drawContents(painter);
}

void TSimpleTextEdit::insertCellTable(int rows, int columns, int padding, int spacing, int border,
                                      const std::function<QString(int, int)>& cellText)
{
    if (rows <= 0 || columns <= 0)
        return;
    QTextCursor cursor = textCursor();
    cursor.insertBlock();
    QTextTableFormat format;
    format.setAlignment(Qt::AlignHCenter);
    format.setCellPadding(padding);
    format.setCellSpacing(spacing);
    format.setBorder(border);
    QTextTable* table = cursor.insertTable(rows, columns, format);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
            cell.insertText(cellText ? cellText(r, c) : QString());
        }
}

void TSimpleTextEdit::slotCreateTable()
{
    TTemplateTextboxLayoutDialog dialog(parentWidget());
    dialog.setStatNames(mStatNames);
    dialog.setWellLocations(mWellLocations);
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Dialog;
    request.title = dialog.windowTitle();
    request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    request.defaultResult = 0;
    if (TDialogRunner::exec(dialog, request) != QDialog::Accepted)
        return;
    // The cells are built before counts and texts are read. The lambda borrows the local dialog,
    // which is still alive while insertCellTable calls it.
    dialog.buildCells();
    insertCellTable(dialog.rowCount(), dialog.columnCount(), dialog.cellPadding(), dialog.cellSpacing(),
                    dialog.borderWidth(), [&dialog](int r, int c) { return dialog.cellText(r, c); });
}
