// The program-wide diagnostic trace: free-text lines handed to a text window while the program runs.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

// Receives the trace's lines; the window that hosts it owns it.
class TEventLogSink
{
public:
    virtual ~TEventLogSink() = default;
    virtual void appendLine(const QString& line) = 0;
};

class TEventLog : public QObject
{
public:
    // Becomes the trace that gEventLog reaches; its lines go nowhere until a logger is set.
    TEventLog();
    // gEventLog falls back to the trace it replaced, or to the one that exists from program start.
    ~TEventLog() override;

    void setLogger(TEventLogSink* logger) { mLogger = logger; }
    TEventLogSink* logger() const { return mLogger; }

    virtual void log(const char* text, const QSizeF& value);
    virtual void log(const QString& text, const QSizeF& value);
    virtual void log(const char* text, const QSize& value);
    virtual void log(const QString& text, const QSize& value);
    virtual void log(const char* text, const QPointF& value);
    virtual void log(const QString& text, const QPointF& value);
    virtual void log(const char* text, const QPoint& value);
    virtual void log(const QString& text, const QPoint& value);
    virtual void log(const char* text, const QRectF& value);
    virtual void log(const QString& text, const QRectF& value);
    virtual void log(const char* text, const QRect& value);
    virtual void log(const QString& text, const QRect& value);
    virtual void log(const char* text);
    virtual void log(const QString& text);

private:
    TEventLogSink* mLogger = nullptr;
    QPointer<TEventLog> mPrevious;
};

// The last trace constructed. Never null while the program runs: a trace without logger exists from
// program start, so lines written before the main window made its own are dropped.
extern TEventLog* gEventLog;

// Writes a line to the trace.
void traceLine(const QString& text);
