// The text window that shows the diagnostic trace, one paragraph per line.
#pragma once

#include "model/TEventLog.h"

#include <QFrame>
#include <QPointer>

class QTextEdit;

class TEventLogger : public QFrame, public TEventLogSink
{
public:
    // Older paragraphs are dropped beyond this count, so a long session does not exhaust memory.
    static constexpr int kMaxParagraphs = 10000;

    // With a trace, the window becomes its logger until the window goes (its host may delete it without
    // clearing the logger first).
    explicit TEventLogger(QWidget* parent = nullptr, TEventLog* trace = nullptr);
    ~TEventLogger() override;

    virtual void appendLine(const char* line);
    void appendLine(const QString& line) override;

    QTextEdit* textEdit() const { return mTextEdit; }

private:
    QTextEdit* mTextEdit = nullptr;
    QPointer<TEventLog> mTrace;
};
