// Records the lines written to the main program's diagnostic trace while it lives.
#pragma once

#include "model/TEventLog.h"

#include <QStringList>

class TTraceRecorder : public TEventLogSink
{
public:
    TTraceRecorder() { mLog.setLogger(this); }
    ~TTraceRecorder() override { mLog.setLogger(nullptr); }

    void appendLine(const QString& line) override { lines.append(line); }

    QStringList lines;

private:
    TEventLog mLog;
};
