/*
 * Stores log lines in the string list the class itself is; the Log methods add a prefix and pass
 * through AddEntry, which checks Enabled.
 */
#include "app/TEventLog.h"

void TEventLog::AddEntry(const QString& text)
{
    if (Enabled)
        append(text);
}

void TEventLog::LogError(const QString& text)
{
    AddEntry(QStringLiteral("*** ERROR: ") + text);
    ++ErrorCount;
}

void TEventLog::LogWarning(const QString& text)
{
    AddEntry(QStringLiteral("*** WARNING: ") + text);
    ++WarningCount;
}

void TEventLog::LogMessage(const QString& text)
{
    AddEntry(QStringLiteral("*** MESSAGE: ") + text);
    ++MessageCount;
}

void TEventLog::LogDebug(const QString& text)
{
    AddEntry(QStringLiteral("*** DEBUG: ") + text);
    // Debug lines share the message counter.
    ++MessageCount;
}

void TEventLog::Clear()
{
    // The inherited clear empties the lines alone, so the counters are zeroed separately.
    clear();
    ErrorCount = WarningCount = MessageCount = 0;
}

void TEventLog::Reset()
{
    Clear();
    AddEntry(QStringLiteral("Event log started."));
}
