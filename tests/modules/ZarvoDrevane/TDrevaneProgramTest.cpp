// The apoptosis-enzyme program's constants: its build and version, the message of a wrong library and the
// worklist fields its start installs.
#include "app/TModuleStart.h"
#include "older/TOlderFramework.h"
#include "worklist/TWorklistFields.h"

#include <gtest/gtest.h>

const TModuleProgram& ZarvoModuleProgram();

TEST(DrevaneProgram, BuildVersionAndMessage)
{
    const TModuleProgram& program = ZarvoModuleProgram();
    EXPECT_EQ(program.title, QStringLiteral("Zarvo Drevane"));
    EXPECT_EQ(program.libraryFile, QStringLiteral("libZarvoDrevane.so"));
    EXPECT_EQ((std::array<uint16_t, 4>{program.libraryVersion[0], program.libraryVersion[1], program.libraryVersion[2],
                                       program.libraryVersion[3]}),
              (std::array<uint16_t, 4>{1, 3, 1, 3}));
    // 1.3.1.2 differs from it, so the start refuses it with this message.
    EXPECT_EQ(ModuleVersionMessage(program),
              QStringLiteral("Please use libZarvoDrevane.so version 1.3.1.3 with this executable."));
    EXPECT_EQ(program.populations, QStringLiteral("apoptosis"));
    EXPECT_EQ(program.channels, 6);
}

TEST(DrevaneProgram, StartInstallsTheWorklistFieldsOfItsBuild)
{
    const TModuleProgram& program = ZarvoModuleProgram();
    ASSERT_TRUE(program.createStartForms);
    program.createStartForms();
    // Record version kept, no timeouts, no clean kind: the table the quantitation build uses too.
    EXPECT_EQ(&WorklistVersionTable(), &OlderFramework::WorklistVersionTable());
    SetWorklistVersionTable(nullptr);
}
