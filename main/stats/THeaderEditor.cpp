#include "stats/THeaderEditor.h"

#include <QKeyEvent>

THeaderEditor::THeaderEditor(QWidget* parent)
    : QLineEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QLineEdit::returnPressed, this, &THeaderEditor::slotHeaderValueChanged);
}

void THeaderEditor::setHeader(Qt::Orientation orientation, int section, const QString& text)
{
    setText(text);
    mOrientation = orientation;
    mSection = section;
    mFinished = false;
}

void THeaderEditor::slotHeaderValueChanged()
{
    if (mFinished)
        return;
    mFinished = true;
    emit signalUpdateHeader(text(), mSection, mOrientation);
}

// Escape keeps the old label: the edit is marked finished before hiding, so the focus that hiding moves
// away commits nothing.
void THeaderEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !mFinished)
    {
        mFinished = true;
        hide();
        emit signalEditingCancelled();
    }
    QLineEdit::keyPressEvent(event);
}

// Leaving the editor by clicking elsewhere commits the typed text.
void THeaderEditor::focusOutEvent(QFocusEvent* event)
{
    if (!mFinished && isVisible())
    {
        mFinished = true;
        emit signalUpdateHeader(text(), mSection, mOrientation);
    }
    hide();
    QLineEdit::focusOutEvent(event);
}
