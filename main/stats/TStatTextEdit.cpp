/*
 * Edits plain text in which "[[...]]" marks a field that is handled as a unit. fieldSpans()
 * searches the current text on every use and no positions are kept, so the handlers cannot work
 * with outdated ones. The cursor handler selects a field that is entered, the key handler removes
 * one that touches the cursor, and the context menu inserts new ones built from the words given to
 * setStatWords().
 */
#include "stats/TStatTextEdit.h"

#include "stats/mySyntaxHighLighter.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextCursor>

namespace
{
// Pads to two digits: a last number of 12 gives "01" to "12". Below 1 the list is empty.
QStringList twoDigitNumbers(int last)
{
    QStringList numbers;
    for (int n = 1; n <= last; ++n)
        numbers.append(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    return numbers;
}

QAction* addFieldAction(QMenu* menu, const QString& field)
{
    QAction* action = menu->addAction(field);
    // The context menu reads the field back from this data after the choice; an action without
    // data inserts nothing.
    action->setData(field);
    return action;
}
} // namespace

TStatTextEdit::TStatTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
    , mWellRows({"A", "B", "C", "D", "E", "F", "G", "H"})
    , mWellColumns(twoDigitNumbers(12))
    , mTubeNumbers(twoDigitNumbers(9))
{
    QFont plain = font();
    plain.setBold(false);
    setFont(plain);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TStatTextEdit::slotCursorPositionChangeHandler);
    mHighlighter = new mySyntaxHighLighter(document());
}

// If the highlighter has already gone with its document, the QPointer is null and the delete does
// nothing.
TStatTextEdit::~TStatTextEdit()
{
    // The highlighter must not outlive the editor, whatever becomes of the document.
    delete mHighlighter.data();
}

// One character at a time in both states: a second "[[" inside a field starts nothing, and "]]" outside
// one is ignored.
QList<TStatTextEdit::Span> TStatTextEdit::fieldSpans(const QString& text, int startState)
{
    QList<Span> spans;
    // A value below 0 means outside a field, otherwise it is the field's start. "a[[x]]b" opens at
    // 1, closes at 4 and gives the span 1 to 6. A field that is never closed gives no span.
    int begin = startState;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
    {
        const QChar a = text.at(i);
        const QChar b = text.at(i + 1);
        if (begin < 0)
        {
            if (a == QLatin1Char('[') && b == QLatin1Char('['))
                begin = int(i);
        }
        else if (a == QLatin1Char(']') && b == QLatin1Char(']'))
        {
            spans.append(Span(begin, int(i) + 2));
            begin = -1;
        }
    }
    return spans;
}

// Entering a field selects all of it, leaving the cursor on its edge so this runs only once.
void TStatTextEdit::slotCursorPositionChangeHandler()
{
    QTextCursor cursor = textCursor();
    const int p = cursor.position();
    for (const Span& span : fieldSpans(toPlainText()))
    {
        // Spans come in ascending order, so the search can stop here. A cursor exactly at a
        // field's start is still outside it.
        if (span.first >= p)
            break;
        if (p < span.second)
        {
            // One step in from the left puts the cursor on the far edge, so the next step leaves
            // the field. Any other entry puts it on the left edge. For a field from 1 to 6,
            // position 2 ends at 6 and position 5 ends at 1.
            if (p == span.first + 1)
            {
                cursor.setPosition(span.first);
                cursor.setPosition(span.second, QTextCursor::KeepAnchor);
            }
            else
            {
                cursor.setPosition(span.second);
                cursor.setPosition(span.first, QTextCursor::KeepAnchor);
            }
            setTextCursor(cursor);
            return;
        }
    }
}

void TStatTextEdit::keyPressEvent(QKeyEvent* event)
{
    const bool backspace = event->key() == Qt::Key_Backspace;
    const bool del = event->key() == Qt::Key_Delete;
    // With a selection (a field entered by a click is one) the key removes the selection, not the field
    // that happens to touch it.
    if ((backspace || del) && !textCursor().hasSelection())
    {
        QTextCursor cursor = textCursor();
        const int p = cursor.position();
        for (const Span& span : fieldSpans(toPlainText()))
        {
            // Unlike in the cursor handler, a field starting right at the cursor must still be
            // looked at, for Delete.
            if (span.first > p)
                break;
            // In "[[a]][[b]]" with the cursor at 5, Backspace removes the first field and Delete
            // the second.
            if ((del && p == span.first) || (backspace && p == span.second))
            {
                cursor.setPosition(span.first);
                cursor.setPosition(span.second, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                setTextCursor(cursor);
                event->accept();
                // Going on to the base class would delete a further character.
                return;
            }
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool TStatTextEdit::fillStatMenu(QMenu* menu, bool wellSpecific) const
{
    if (mStatWords.isEmpty())
        return false;
    for (const QString& word : mStatWords)
    {
        if (!wellSpecific)
        {
            addFieldAction(menu, word);
            continue;
        }
        // Each word gets 9 tube and 8 times 12 well entries, from "TUBE01:word" and "A01:word" to
        // "H12:word". All arguments go into one arg() call, so a "%1" within a word is not
        // replaced.
        QMenu* wordMenu = menu->addMenu(word);
        QMenu* tubes = wordMenu->addMenu(tr("Tubes"));
        for (const QString& tube : mTubeNumbers)
            addFieldAction(tubes, QStringLiteral("%1%2:%3").arg(QStringLiteral("TUBE"), tube, word));
        for (const QString& row : mWellRows)
        {
            QMenu* rowMenu = wordMenu->addMenu(tr("Row %1").arg(row));
            for (const QString& column : mWellColumns)
                addFieldAction(rowMenu, QStringLiteral("%1%2:%3").arg(row, column, word));
        }
    }
    return true;
}

void TStatTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setTitle(QStringLiteral("Stats"));
    // Holding Ctrl asks for the tube and well fields. Without words no menu opens.
    if (!fillStatMenu(&menu, event->modifiers().testFlag(Qt::ControlModifier)))
        return;
    const QAction* chosen = menu.exec(event->globalPos());
    // The choice is null when the menu was dismissed. Inserting replaces a selection, so a
    // selected field is exchanged for the new one.
    if (chosen && chosen->data().isValid())
        insertPlainText(QStringLiteral("[[%1]]").arg(chosen->data().toString()));
}
