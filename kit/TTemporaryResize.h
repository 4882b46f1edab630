// Resizes a widget for a while (printing, pictures) and puts the old size back on request.
#pragma once

#include <QSize>

class QWidget;

class TTemporaryResize
{
public:
    TTemporaryResize(QWidget* widget, const QSize& size);
    // Destroying does not restore: callers restore once they are done with the new size.
    void restore();

private:
    QWidget* mWidget;
    QSize mOldSize;
};
