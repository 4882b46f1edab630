// The test build's "Sampling Protocol": acquires for a second, stops, tells the host through the
// sampling-run-complete call-back and ends the host's event loop.
#pragma once

#include "runner/CZarvoProtocol.h"

class CZarvoTestBuildSamplingProtocol : public CZarvoProtocol
{
public:
    CZarvoTestBuildSamplingProtocol();
    int OnComplete() override;
};
