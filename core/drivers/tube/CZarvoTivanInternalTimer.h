// The syringe position timer of the single-tube instrument: each tick updates the modelled position.
#pragma once

#include "platform/ZarvoExport.h"

#include <QObject>

class ZARVO_EXPORT CZarvoTivanInternalTimer : public QObject
{
    Q_OBJECT
public:
    explicit CZarvoTivanInternalTimer(QObject* parent = nullptr);
    ~CZarvoTivanInternalTimer() override;

protected:
    void timerEvent(QTimerEvent* event) override;
};
