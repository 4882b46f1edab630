// The older generation's factory hands out its own drivers, sequencer and plate cleaning, in the form the
// library context names, so the builds of this generation never make the core's forms by mistake.
#include "base/ZarvoGeneration.h"
#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"
#include "generations/older/CZarvoLoadDriverTivan96Older.h"
#include "generations/older/CZarvoRunDriverDetachedOlder.h"
#include "generations/older/CZarvoRunDriverTivan96Older.h"
#include "generations/older/CZarvoSequencerProtocolOlder.h"
#include "generations/older/CZarvoTrayProtocolsOlder.h"

#include <gtest/gtest.h>

#include <memory>

// Asks the generation for each driver and protocol in both forms and checks the concrete type by
// dynamic_cast, which gives null for any other class and so fails the expectation. The form is set
// before the generation is fetched and the objects are made, and each object is destroyed at the
// end of its round by its unique_ptr.
TEST(OlderFactory, HandsOutTheOlderDriversAndProtocolsInEachForm)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::Quantitation, EZarvoOlderForm::FiveParameter})
    {
        SetZarvoOlderForm(form);
        const IZarvoGeneration& generation = ZarvoGeneration();
        EXPECT_STREQ(generation.GetName(), "older");

        std::unique_ptr<CZarvoInstrumentDriver> detached(generation.CreateDetachedDriver());
        ASSERT_TRUE(detached);
        EXPECT_TRUE(dynamic_cast<CZarvoRunDriverDetachedOlder*>(detached->GetRunDriver()));
        EXPECT_TRUE(detached->GetLoadDriver());

        std::unique_ptr<CZarvoInstrumentDriver> plate(generation.CreatePlateDriver());
        // A null plate driver fails here too, before it is dereferenced below.
        ASSERT_TRUE(dynamic_cast<CZarvoInstrumentDriverTivan96*>(plate.get()));
        // The unique_ptr holds only the instrument driver; this pointer is borrowed from it and
        // used while plate is alive.
        auto* run = dynamic_cast<CZarvoRunDriverTivan96Older*>(plate->GetRunDriver());
        ASSERT_TRUE(run);
        // The class is the same in both forms, so only the stored form shows that the setting
        // reached the run driver.
        EXPECT_EQ(run->GetForm(), form);
        EXPECT_TRUE(dynamic_cast<CZarvoLoadDriverTivan96Older*>(plate->GetLoadDriver()));

        std::unique_ptr<CZarvoProtocol> sequencer(generation.CreateSequencerProtocol());
        EXPECT_TRUE(dynamic_cast<CZarvoSequencerProtocolOlder*>(sequencer.get()));
        std::unique_ptr<CZarvoProtocol> clean(generation.CreatePlateQuickCleanProtocol());
        EXPECT_TRUE(dynamic_cast<CZarvoQuickCleanProtocolTivan96Older*>(clean.get()));
        std::unique_ptr<CZarvoProtocol> flush(generation.CreatePlateBackFlushProtocol());
        EXPECT_TRUE(dynamic_cast<CZarvoBackFlushProtocolTivan96Older*>(flush.get()));
    }
    // The setting outlives this test, so the loop's last value, FiveParameter, is replaced before
    // other tests in the same process run.
    SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
}
