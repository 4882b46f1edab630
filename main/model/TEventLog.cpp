/*
 * Formats values as trace lines and passes them to the most recently constructed trace still in
 * place. The char pointer overloads convert from UTF-8 and call their QString counterparts, which
 * append the formatted value and end in the plain QString overload, where the sink is reached.
 * Constructing a trace makes it current and destroying the current one restores an earlier one, so
 * traceLine needs no trace object from its caller.
 */
#include "model/TEventLog.h"

namespace
{
// The trace from program start: it has no logger, so early lines are dropped harmlessly.
TEventLog sStartLog;

QString number(double value)
{
    // Six significant digits in the shorter notation: 0.5 stays 0.5, while 1234567 becomes
    // 1.23457e+06.
    return QString::number(value, 'g', 6);
}
} // namespace

// An address constant: set before any constructor runs, so even static initialisers reach a trace.
TEventLog* gEventLog = &sStartLog;

TEventLog::TEventLog()
{
    // gEventLog already holds the address of sStartLog when that object is constructed, so without
    // this test it would become its own predecessor.
    if (gEventLog != this)
        mPrevious = gEventLog;
    gEventLog = this;
}

TEventLog::~TEventLog()
{
    // A trace that is no longer current leaves gEventLog alone. mPrevious reads as null once the
    // replaced trace is gone, and the start trace then takes over.
    if (gEventLog == this)
        gEventLog = mPrevious ? mPrevious.data() : (this == &sStartLog ? nullptr : &sStartLog);
}

void TEventLog::log(const char* text, const QSizeF& value)
{
    log(QString::fromUtf8(text), value);
}

void TEventLog::log(const QString& text, const QSizeF& value)
{
    // The label is joined without a separator, so "plot " with 3 by 4 gives "plot wh 3 4". It is
    // added after the formatting, so a percent sign in it is not taken for a place marker.
    log(text + QStringLiteral("wh %1 %2").arg(number(value.width()), number(value.height())));
}

void TEventLog::log(const char* text, const QSize& value)
{
    log(QString::fromUtf8(text), value);
}

void TEventLog::log(const QString& text, const QSize& value)
{
    log(text + QStringLiteral("wh %1 %2").arg(value.width()).arg(value.height()));
}

void TEventLog::log(const char* text, const QPointF& value)
{
    log(QString::fromUtf8(text), value);
}

void TEventLog::log(const QString& text, const QPointF& value)
{
    log(text + QStringLiteral("xy %1 %2").arg(number(value.x()), number(value.y())));
}

void TEventLog::log(const char* text, const QPoint& value)
{
    log(QString::fromUtf8(text), value);
}

void TEventLog::log(const QString& text, const QPoint& value)
{
    log(text + QStringLiteral("xy %1 %2").arg(value.x()).arg(value.y()));
}

void TEventLog::log(const char* text, const QRectF& value)
{
    log(QString::fromUtf8(text), value);
}

void TEventLog::log(const QString& text, const QRectF& value)
{
    log(text + QStringLiteral("xywhrb %1 %2 %3 %4 %5 %6")
                   .arg(number(value.x()), number(value.y()), number(value.width()), number(value.height()),
                        number(value.right()), number(value.bottom())));
}

void TEventLog::log(const char* text, const QRect& value)
{
    log(QString::fromUtf8(text), value);
}

void TEventLog::log(const QString& text, const QRect& value)
{
    // In whole numbers right and bottom are the last covered pixel: a rectangle at 0 0 of 10 by 5
    // ends in 9 4, where the QRectF overload writes 10 5.
    log(text + QStringLiteral("xywhrb %1 %2 %3 %4 %5 %6")
                   .arg(value.x())
                   .arg(value.y())
                   .arg(value.width())
                   .arg(value.height())
                   .arg(value.right())
                   .arg(value.bottom()));
}

void TEventLog::log(const char* text)
{
    log(QString::fromUtf8(text));
}

void TEventLog::log(const QString& text)
{
    if (mLogger)
        mLogger->appendLine(text);
}

void traceLine(const QString& text)
{
    // Null only while static objects are destroyed after the program ended.
    if (gEventLog)
        gEventLog->log(text);
}
