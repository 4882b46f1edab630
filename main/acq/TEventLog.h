// The program-wide diagnostic trace: free-text lines handed to a text window while the program runs.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

class QWidget;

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
    // Becomes the trace that gEventLog reaches.
    explicit TEventLog(QWidget* parent = nullptr);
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
};

// The last trace constructed, or null before the main window made one.
extern TEventLog* gEventLog;

// Writes a line to the trace when there is one.
void traceLine(const QString& text);
