// The cytotoxicity report's copy of the window: the result cells by name, empty where the window's label is
// hidden, the second picture only while the analysis plot is shown, the sixth row empty and no histogram
// block.
#include "UFynlore.h"

#include "TFynloreTables.h"
#include "UFynlorePrint.h"
#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "tests/modules/reduced/ReducedWindowFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
constexpr ZarvoHandle kEngine = 0x7ff00021;

struct FynlorePrintTest : ReducedWindowFixture
{
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpSeam(QStringLiteral("Zarvo Fynlore")));
        // The report reads the window and the user's rights only.
        TZarvoCore::Functions& t = TZarvoCore::Instance().Table();
        t.ZarvoAssayEngine_PrintSampleInformation = nullptr;
        t.ZarvoAssayEngine_GetUserLoginName = nullptr;
        t.ZarvoAssayEngine_GetUserFullName = nullptr;
        t.ZarvoAssayEngine_GetWorklistFileName = nullptr;
        t.GetAccessRights = [] { return 2; };
        t.GetUserAttributePermission = [](int, unsigned) { return false; };
    }

};

// The window on no engine, not shown, its cells holding their own names.
struct Window : TAFynlore
{
    explicit Window(TACommonZarvo& common) : TAFynlore(common, EngineFactory{})
    {
        for (int col = 1; col <= 5; ++col)
            for (int row = 1; row <= 6; ++row)
                findChild<QLabel*>(Fynlore::CellName(col, row))->setText(Fynlore::CellName(col, row));
        L50->setText(QStringLiteral(" 37.50 %"));
        LTFSC->setText(QStringLiteral("3000"));
    }
};
} // namespace

TEST_F(FynlorePrintTest, CopiesTheCellsByNameAndLeavesHiddenOnesEmpty)
{
    struct Case
    {
        const char* what;
        QString hidden;  // a window cell hidden before the print; empty: none
        bool plotShown;
        int pictures;
    } cases[] = {
        {"every cell shown, both plots", QString(), true, 2},
        {"a hidden cell prints empty", QStringLiteral("L23"), true, 2},
        {"the analysis plot hidden: its picture dropped, the cells kept", QStringLiteral("L51"), false, 1},
    };
    for (const Case& c : cases)
    {
        Window w(*common);
        if (!c.hidden.isEmpty())
            w.findChild<QLabel*>(c.hidden)->hide();
        if (!c.plotShown)
            w.GBAnalysis->hide();
        TFormFynlorePrint report(w);
        report.BuildReport();
        EXPECT_EQ(report.PictureCount(), c.pictures) << c.what;
        for (int col = 1; col <= 5; ++col)
            for (int row = 1; row <= 6; ++row)
            {
                const QString cell = Fynlore::CellName(col, row);
                // The window's sixth row is hidden: it prints empty as every hidden cell does.
                const bool shown = row <= 5 && cell != c.hidden;
                EXPECT_EQ(report.Caption(Fynlore::ReportCellName(col, row)), shown ? cell : QString())
                    << c.what << " " << cell.toStdString();
            }
        EXPECT_EQ(report.Caption(QStringLiteral("Fynlore_top")), QStringLiteral("37.50 %")) << c.what;
        EXPECT_EQ(report.Caption(QStringLiteral("Fynlore_PC_1")), QStringLiteral("Particles Count : 3000")) << c.what;
        EXPECT_EQ(report.Caption(QStringLiteral("Fynlore_0_3")), QStringLiteral("Live Target Cells")) << c.what;
        EXPECT_EQ(report.Caption(QStringLiteral("Fynlore_0_7")), QString()) << c.what;
        EXPECT_EQ(report.Caption(QStringLiteral("Fynlore_5_0")), w.LbMFIHeader->text()) << c.what;
        EXPECT_EQ(report.Caption(QStringLiteral("Histo_Label_1")), QString()) << c.what;
    }
}

