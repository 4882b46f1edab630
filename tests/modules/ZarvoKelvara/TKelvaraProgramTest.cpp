// The quantitation program's constants: its build and version, the message of a wrong library, the
// switches it reads, and what its start installs (the worklist fields and the worklist report's fill).
#include "app/TModuleStart.h"
#include "editor/UTrovlanePrint.h"
#include "older/TOlderFramework.h"
#include "worklist/TWorklistFields.h"

#include <gtest/gtest.h>

const TModuleProgram& ZarvoModuleProgram();

TEST(KelvaraProgram, BuildVersionAndMessage)
{
    const TModuleProgram& program = ZarvoModuleProgram();
    EXPECT_EQ(program.title, QString::fromUtf8("Zarvo Kelvara\u2122"));
    EXPECT_EQ(program.libraryFile, QStringLiteral("libZarvoKelvara.so"));
    EXPECT_EQ((std::array<uint16_t, 4>{program.libraryVersion[0], program.libraryVersion[1], program.libraryVersion[2],
                                       program.libraryVersion[3]}),
              (std::array<uint16_t, 4>{5, 2, 0, 2}));
    // 5.2.0.1 and 5.2.1.2 differ from it, so the start refuses them with this message.
    EXPECT_EQ(ModuleVersionMessage(program),
              QStringLiteral("Please use libZarvoKelvara.so version 5.2.0.2 with this executable."));
}

TEST(KelvaraProgram, SwitchesItReads)
{
    const TModuleProgram& program = ZarvoModuleProgram();
    for (const char* option : {"-d", "-w", "-s", "-channels"})
        EXPECT_FALSE(program.Reads(QLatin1String(option))) << option;
    EXPECT_TRUE(program.Reads(QStringLiteral("-demo")));
    EXPECT_FALSE(program.defaultChannels);
}

TEST(KelvaraProgram, StartInstallsTheOlderWorklistFieldsAndTheReportFill)
{
    const TModuleProgram& program = ZarvoModuleProgram();
    ASSERT_TRUE(program.createStartForms);
    program.createStartForms();
    EXPECT_EQ(&WorklistVersionTable(), &OlderFramework::WorklistVersionTable());
    EXPECT_TRUE(bool(TFormTrovlanePrint::ProgramFill()));
    SetWorklistVersionTable(nullptr);
    TFormTrovlanePrint::ProgramFill() = nullptr;
}
