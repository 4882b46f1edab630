// The apoptosis-enzyme program's constants: its build and version, the message of a wrong library and the
// worklist fields and wash-tube pairs its start installs.
#include "app/TModuleStart.h"
#include "editor/ITrovlaneHost.h"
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
    // The worklist page offers five wash-tube pairs.
    std::vector<int> codes;
    for (const TTextCode& pair : TrovlaneBuildPolicy().WashTubes)
        codes.push_back(pair.Code);
    EXPECT_EQ(codes, (std::vector<int>{0, 6, 9, 10, 15}));
    EXPECT_STREQ(TrovlaneBuildPolicy().WashTubes.front().Text, "Default Tubes");
    SetWorklistVersionTable(nullptr);
    SetTrovlaneBuildPolicy(TTrovlaneBuildPolicy());
}
