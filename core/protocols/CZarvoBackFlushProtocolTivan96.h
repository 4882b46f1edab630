// The backflush on the plate instrument: the tray brings a well or tube to the capillary first, then the
// backflush steps run; the host hears of start and completion.
#pragma once

#include "protocols/CZarvoBackFlushProtocol.h"
#include "protocols/CZarvoTrayPositioning.h"

class ZARVO_EXPORT CZarvoBackFlushProtocolTivan96 : public CZarvoBackFlushProtocol,
                                                    public CZarvoTrayPositioning
{
    Q_OBJECT
public:
    CZarvoBackFlushProtocolTivan96();
    ~CZarvoBackFlushProtocolTivan96() override;

    int Create(IZarvoProtocolHost* host) override;
    bool IsBackFlushTivan96() override { return true; }
    int OnStart() override;
    int OnService() override;
    int OnAbort() override;
    int OnComplete() override;
    void ReinitializeProtocolState() override;

    int HandleAssayBackflush(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleAssayBackflushComplete(const QString& name, const QXmlStreamAttributes& attributes);

private:
    Context PositioningContext();
    bool m_bAborting = false;
};
