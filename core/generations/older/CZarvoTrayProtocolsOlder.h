// The plate quick clean and backflush of the quantitation and five-parameter builds: the core's step
// tables, positioning and handlers, but the host hears of a run through its call-backs only (no start or
// end signal of their own, a declined selection or failed load calls the complete call-back without the
// status text), and there is no specified-tube mode.
#pragma once

#include "protocols/CZarvoBackFlushProtocolTivan96.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"

class ZARVO_EXPORT CZarvoQuickCleanProtocolTivan96Older : public CZarvoQuickCleanProtocolTivan96
{
public:
    CZarvoQuickCleanProtocolTivan96Older() { SetCallbacksOnly(true); }

private:
    using CZarvoQuickCleanProtocolTivan96::UseSpecifiedTube;
};

class ZARVO_EXPORT CZarvoBackFlushProtocolTivan96Older : public CZarvoBackFlushProtocolTivan96
{
public:
    CZarvoBackFlushProtocolTivan96Older() { SetCallbacksOnly(true); }

private:
    using CZarvoBackFlushProtocolTivan96::UseSpecifiedTube;
};
