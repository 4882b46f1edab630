// Runs a protocol script on the stand-in instrument and a test clock and writes down what happens:
// every step and element, the driver calls, the log entries, dialogs, the operator's actions and the
// protocol's signals, each with its time since the start of the run.
#pragma once

#include "CZarvoProtocolScript.h"

#include <QStringList>

class CZarvoProtocolTracer
{
public:
    static QStringList Run(const CZarvoProtocolScript& script);
};
