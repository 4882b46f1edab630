// The text window that shows the diagnostic trace, one paragraph per line.
#pragma once

#include "model/TEventLog.h"

#include <QFrame>

class QTextEdit;

class TEventLogger : public QFrame, public TEventLogSink
{
public:
    // Older paragraphs are dropped beyond this count, so a long session does not exhaust memory.
    static constexpr int kMaxParagraphs = 10000;

    explicit TEventLogger(QWidget* parent = nullptr);

    virtual void appendLine(const char* line);
    void appendLine(const QString& line) override;

    QTextEdit* textEdit() const { return mTextEdit; }

private:
    QTextEdit* mTextEdit = nullptr;
};
