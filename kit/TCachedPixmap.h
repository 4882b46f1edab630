// One pre-rendered picture of the widget style, and the process-wide cache that holds them by key.
#pragma once

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QString>

class TCachedPixmap : public QObject
{
    Q_OBJECT
public:
    QPixmap pixmap;

    // Shared by every style instance; least recently used entries go first, each costs 1. GUI thread only.
    static QCache<QString, TCachedPixmap>& cache();
};
