/*
 * Shows trace lines in a read-only text box and registers itself as the trace's logger for as long
 * as it lives. Lines arrive through appendLine, which adds each at the end of the document.
 */
#include "acq/TEventLogger.h"

#include <QCoreApplication>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

TEventLogger::TEventLogger(QWidget* parent, TEventLog* trace) : QFrame(parent), mTrace(trace)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TEventLogClass"));
    resize(431, 414);
    setWindowTitle(QCoreApplication::translate("TEventLogClass", "TLog"));

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vboxLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    mTextEdit = new QTextEdit(this);
    mTextEdit->setObjectName(QStringLiteral("textEdit"));
    mTextEdit->setReadOnly(true);
    QFont font(QStringLiteral("Courier New"), 8, QFont::Normal);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    mTextEdit->setFont(font);
    // Once the limit is reached, the document drops blocks from its start as new ones come in; the
    // limit also turns off its undo history.
    mTextEdit->document()->setMaximumBlockCount(kMaxParagraphs);
    layout->addWidget(mTextEdit);
    if (trace)
        trace->setLogger(this);
}

TEventLogger::~TEventLogger()
{
    // The trace may have died first, which empties the guarded pointer, or may have been given
    // another logger since, which must stay in place.
    if (mTrace && mTrace->logger() == this)
        mTrace->setLogger(nullptr);
}

void TEventLogger::appendLine(const char* line)
{
    appendLine(QString::fromUtf8(line));
}

void TEventLogger::appendLine(const QString& line)
{
    // Plain text: a trace line holding "<" must not be read as markup.
    QTextDocument* document = mTextEdit->document();
    // A cursor of its own leaves the user's selection in the text box alone.
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, so the first line goes into it and no blank
    // paragraph stands on top.
    if (!document->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
}
