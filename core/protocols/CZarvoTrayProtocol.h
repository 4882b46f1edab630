// A plate fluidics protocol: the tray brings a well or tube to the capillary, then the generic protocol's
// steps for the plate run; the host hears of start and completion.
#pragma once

#include "protocols/CZarvoBackFlushProtocol.h"
#include "protocols/CZarvoQuickCleanProtocol.h"
#include "protocols/CZarvoTrayPositioning.h"

#include <vector>

template <class Generic> class CZarvoTrayProtocol : public Generic, public CZarvoTrayPositioning
{
public:
    // What the plate form adds to its generic protocol besides the positioning.
    struct Steps
    {
        std::vector<CZarvoProtocol::ProtocolStep> (*list)();
        const char* startElement;
        const char* completeElement;
        // The end signal's text from the complete element or an abort; none: only the steps' own end.
        const char* endText;
        // Whether the start element signals the start again, after the positioning has.
        bool startSignalled;
    };

    CZarvoTrayProtocol(const Form& form, const Steps& steps);

    int Create(IZarvoProtocolHost* host) override;
    int OnStart() override;
    int OnService() override;
    int OnAbort() override;
    int OnComplete() override;
    void ReinitializeProtocolState() override;

    int HandleAssayStart(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleAssayComplete(const QString& name, const QXmlStreamAttributes& attributes);

protected:
    // Called on each step tick after the positioning, before the step is serviced.
    virtual void BeforeStep() {}

private:
    Context PositioningContext();

    Steps m_Steps;
    bool m_bAborting = false;
};

extern template class ZARVO_EXPORT CZarvoTrayProtocol<CZarvoBackFlushProtocol>;
extern template class ZARVO_EXPORT CZarvoTrayProtocol<CZarvoQuickCleanProtocol>;
