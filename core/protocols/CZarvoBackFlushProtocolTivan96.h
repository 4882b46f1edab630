// The backflush on the plate instrument: the tray brings a well or tube to the capillary first, then the
// backflush steps run; the host hears of start and completion.
#pragma once

#include "protocols/CZarvoTrayProtocol.h"

class ZARVO_EXPORT CZarvoBackFlushProtocolTivan96 : public CZarvoTrayProtocol<CZarvoBackFlushProtocol>
{
    Q_OBJECT
public:
    CZarvoBackFlushProtocolTivan96();
    ~CZarvoBackFlushProtocolTivan96() override;

    bool IsBackFlushTivan96() override { return true; }
};
