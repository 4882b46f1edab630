// The plate loader's tray controller runs the table of wire exchanges that the early plate's runs too.
#include "drivers/plate/CZarvoLoadDriverTivan96.h"

#include "core/legacy/TrayWireExchanges.h"

#include <gtest/gtest.h>

TEST(TrayExchange, TheSharedTableOfWireExchangesRunsOnThePlateLoadersController)
{
    CZarvoLoadDriverTivan96 loader;
    TrayWireExchanges::RunAll(loader.GetTrayController());
}
