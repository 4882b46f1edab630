// The instrument data module of the reduced programs: the blue-laser plate instrument, or the simulated one
// in demo mode or when no instrument answers (laser line 0 as the demo flag says, demo type 3), the first
// "-channels" only (3 to 5), and the library's message box.
#pragma once

#include "app/THard.h"

class TReducedHard : public THard
{
public:
    TReducedHard(const QString& title, const QStringList& arguments);

    // Connects and initialises the driver when it can connect; the can-connect answer (false without a
    // driver or when the connection is refused).
    static bool ConnectInstrument();
    // The library's texts, in the message form with "OK".
    static void ShowLibraryMessage(const char* text);

    // The driver factory (1: the plate instrument of the blue form) and the simulated instrument's demo type.
    static constexpr int kInstrumentKind = 1;
    static constexpr int kDemoType = 3;
    bool CanConnect = false;

private:
    void DataModuleCreate(const QStringList& arguments);
    static void DiscardDriver();
};
