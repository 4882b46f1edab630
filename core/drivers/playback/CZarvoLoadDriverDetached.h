// The simulated instrument's tray: the plate loader's command machinery over a link without hardware
// that takes every command and answers each read with the dummy line.
#pragma once

#include "drivers/plate/CZarvoLoadDriverTivan96.h"

class ZARVO_EXPORT CZarvoLoadDriverDetached : public CZarvoLoadDriverTivan96
{
    Q_OBJECT
public:
    explicit CZarvoLoadDriverDetached(QObject* parent = nullptr);
    ~CZarvoLoadDriverDetached() override;

    int Connect() override;
    bool CanPerformParking() override { return true; }
};
