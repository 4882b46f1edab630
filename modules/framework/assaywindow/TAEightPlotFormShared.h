// What the eight-plot window's own source files and its panels share: the core's table, texts of the engine
// and the guard of the handlers that let messages run. Nothing outside this folder includes it.
#pragma once

#include "app/TZarvoCore.h"

#include <QString>

namespace EightPlotForm
{
inline ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }

inline QString CText(const char* text) { return QString::fromLatin1(text); }

// Re-entry guard of the handlers that let messages run.
class TReentry
{
public:
    explicit TReentry(bool& flag) : mFlag(flag), mEntered(!flag) { mFlag = true; }
    ~TReentry()
    {
        if (mEntered)
            mFlag = false;
    }
    bool Entered() const { return mEntered; }
    // The window went away while messages ran: its flag is gone with it.
    void Forget() { mEntered = false; }

private:
    bool& mFlag;
    bool mEntered;
};
} // namespace EightPlotForm
