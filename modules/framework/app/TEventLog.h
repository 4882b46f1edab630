// The program-wide event log: text lines with severity prefixes and their counters, in memory only.
#pragma once

#include <QStringList>

class TEventLog : public QStringList
{
public:
    TEventLog() = default;
    virtual ~TEventLog() = default;

    bool Enabled = true;
    int ErrorCount = 0;
    int WarningCount = 0;
    int MessageCount = 0;

    void SetEnabled(bool on) { Enabled = on; }
    void AddEntry(const QString& text);
    // The counters count even while the log is disabled.
    void LogError(const QString& text);
    void LogWarning(const QString& text);
    void LogMessage(const QString& text);
    void LogDebug(const QString& text);
    void LogText(const QString& text) { AddEntry(text); }
    void Clear();
    virtual void Reset();
};
