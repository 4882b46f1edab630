// The built-in quick clean: fill the pump, empty it to waste, a slow capillary run, empty it again.
#pragma once

#include "runner/CZarvoProtocol.h"

class ZARVO_EXPORT CZarvoQuickCleanProtocol : public CZarvoProtocol
{
    Q_OBJECT
public:
    CZarvoQuickCleanProtocol();
    ~CZarvoQuickCleanProtocol() override;

    int Create(IZarvoProtocolHost* host) override;
};
