// The five-parameter window over the program's build: the marker components sent to the engine's named
// regions (decades on logarithmic axes, the whole plot for "None", the quadrant lines' intercepts), the
// stored regions read back into the components, an axis whose parameter does not resolve, the gating
// choices a plot without a region refuses, and the results of a gate the engine does not know.
#include "TSolvanePlusCore.h"
#include "U5ParamSolvanePlus.h"
#include "U5ParamSolvanePlusPrint.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "plot/ZRVEllipseCursor.h"

#include <QButtonGroup>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QComboBox>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QRadioButton>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace SolvanePlus;

namespace
{
ZarvoHandle NewEngine()
{
    using Factory = ZarvoHandle (*)(ZarvoHandle, int*);
    static const bool ready = [] {
        TZarvoCore& core = TZarvoCore::Instance();
        EXPECT_TRUE(core.Resolve());
        core.Table().CreateQtApplication("test_solvaneplus_window");
        InstrumentDriver() = core.Table().CreateZarvoInstrumentDriverDetached();
        return true;
    }();
    (void)ready;
    auto factory = reinterpret_cast<Factory>(dlsym(RTLD_DEFAULT, "CreateZarvo5ParamSolvanePlusAssayEngine"));
    int status = 0;
    return factory ? factory(InstrumentDriver(), &status) : ZarvoHandle(0);
}

struct SolvanePlusWindow : ::testing::Test
{
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TA5ParamSolvanePlus> form;
    ZarvoHandle engine = 0;
    QStringList messages;
    std::vector<int> replies;

    void SetUp() override
    {
        engine = NewEngine();
        ASSERT_NE(engine, 0);
        ASSERT_TRUE(ResolveSolvanePlusCore());
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo SolvanePlus");
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        handler = std::make_unique<TScopedDialogHandler>([this](TDialogRunner::Request& r) {
            messages << r.text;
            // The buttons chosen in turn (from 1); the first one once none are left.
            if (replies.empty())
                return 1;
            const int reply = replies.front();
            replies.erase(replies.begin());
            return reply;
        });
        form = std::make_unique<TA5ParamSolvanePlus>(*common);
        form->EngineHandle = engine;
        form->LastParameter = Core().ZarvoAssayEngine_GetNumParameters(engine) - 1;
        form->SetupChannels(Core().ZarvoAssayEngine_GetInstrumentType(engine));
    }
    void TearDown() override
    {
        form.reset();
        Core().ShutdownZarvoAssayEngine(engine);
    }
    static ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }
    void Choose(int plot, TRegionOption option)
    {
        form->Plot(plot).RegionOption->setCurrentIndex(RegionOptionItem(plot, option));
        form->OnRegionOptionChanged(plot);
    }
    std::array<float, 4> Rect(int plot)
    {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        EXPECT_EQ(Core().ZarvoRegion_GetRect(engine, PlotNames(plot).Rectangle.toLatin1().constData(), &x1, &x2, &y1, &y2), 0);
        return {x1, x2, y1, y2};
    }
    std::pair<float, float> Line(const QString& name)
    {
        float intercept = 0, angle = 0;
        Core().ZarvoRegion_GetDotPlotParam(engine, name.toLatin1().constData(), &intercept, &angle);
        return {intercept, angle};
    }
};
} // namespace

TEST_F(SolvanePlusWindow, RectangleGoesToTheEngineInDecadesAndNoneSendsTheWholePlot)
{
    TA5ParamSolvanePlus::TPlot& p = form->Plot(3);
    ASSERT_TRUE(p.Dot.AxeX->Logarithmic());
    ASSERT_TRUE(p.Dot.AxeY->Logarithmic());
    Choose(3, TRegionOption::Rectangle);
    ASSERT_TRUE(form->SetMarkerGeometry(3, QStringLiteral("rectangle"), {10, 10, 1000, 1000}));
    const auto r = Rect(3);
    EXPECT_NEAR(r[0], 1.0, 1e-5);
    EXPECT_NEAR(r[1], 3.0, 1e-5);
    EXPECT_NEAR(r[2], 1.0, 1e-5);
    EXPECT_NEAR(r[3], 3.0, 1e-5);
    EXPECT_TRUE(Core().ZarvoAssayEngine_GetRegionState(engine, PlotNames(3).Rectangle.toLatin1().constData()));

    Choose(3, TRegionOption::None);
    const auto whole = Rect(3);
    EXPECT_NEAR(whole[0], SafeLog10(double(p.Dot.AxeX->LinMin)), 1e-5);
    EXPECT_NEAR(whole[1], std::log10(4095.0), 1e-4);
    EXPECT_NEAR(whole[3], std::log10(4095.0), 1e-4);
    EXPECT_FALSE(Core().ZarvoAssayEngine_GetRegionState(engine, PlotNames(3).Rectangle.toLatin1().constData()));
}

TEST_F(SolvanePlusWindow, QuadrantLinesOnLogAxesCrossAtTheCentreInDecadesAndReadBack)
{
    Choose(2, TRegionOption::Quadrant);
    ASSERT_TRUE(form->SetMarkerGeometry(2, QStringLiteral("quadrant"), {100, 100, 0, 0}));
    // The marker stands on a pixel: the engine gets the decade of the centre it shows, within a pixel
    // (under 0.015 decade on this panel) of log10(100).
    TKrelObliqueCrossCursor& marker = *form->Plot(2).Quadrant;
    const double shownX = marker.Posx(), shownY = marker.Posy();
    EXPECT_NEAR(Line(PlotNames(2).QuadrantX).first, std::log10(shownX), 1e-5);
    EXPECT_NEAR(Line(PlotNames(2).QuadrantY).first, std::log10(shownY), 1e-5);
    EXPECT_NEAR(Line(PlotNames(2).QuadrantX).first, 2.0, 0.015);
    EXPECT_NEAR(Line(PlotNames(2).QuadrantY).first, 2.0, 0.015);
    for (const QString& q : PlotNames(2).Quadrants)
        EXPECT_TRUE(Core().Zarvo13_GetGateState(engine, q.toLatin1().constData())) << q.toStdString();

    // Read back from the engine: the marker crosses where the lines do.
    form->Plot(2).Quadrant->SetPosx(1000);
    form->Plot(2).Quadrant->SetPosy(1000);
    form->ReadPlotSettings(2, false);
    EXPECT_EQ(form->Plot(2).Option(), TRegionOption::Quadrant);
    EXPECT_NEAR(std::log10(marker.Posx()), std::log10(shownX), 0.015);
    EXPECT_NEAR(std::log10(marker.Posy()), std::log10(shownY), 0.015);
    EXPECT_GT(std::abs(marker.Posx() - 1000), 500);
}

TEST_F(SolvanePlusWindow, AnAxisWhoseParameterDoesNotResolveKeepsItsParameter)
{
    TA5ParamSolvanePlus::TPlot& p = form->Plot(2);
    const int x = p.XParam;
    const QString title = p.Dot.XLabel->text();
    for (int bad : {-1, form->LastParameter + 1, 1000})
    {
        form->SetAxisParameter(2, 0, bad);
        EXPECT_EQ(p.XParam, x) << bad;
        EXPECT_EQ(p.Dot.XLabel->text(), title) << bad;
    }
}

TEST_F(SolvanePlusWindow, GatingOnAPlotWithoutARegionIsRefused)
{
    Choose(1, TRegionOption::None);
    form->RadGrp2->button(1)->setChecked(true);
    form->OnGatedOnChanged(2, 1);
    EXPECT_EQ(form->Gating.Plot2, 0);
    EXPECT_TRUE(form->RadGrp2->button(0)->isChecked());

    Choose(1, TRegionOption::Rectangle);
    form->OnGatedOnChanged(2, 1);
    EXPECT_EQ(form->Gating.Plot2, 1);
    // Plot 1's region removed: plot 2 falls back to all events.
    Choose(1, TRegionOption::None);
    EXPECT_EQ(form->Gating.Plot2, 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(SolvanePlusWindow, ResultsOfAnEmptyRepositoryAreZeroGuarded)
{
    Choose(2, TRegionOption::Quadrant);
    form->UpdateDisplays();
    const QStringList lines = form->ResultsText(2).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6);
    for (int k = 1; k <= 4; ++k)
    {
        const QStringList cells = lines[k].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 6) << lines[k].toStdString();
        EXPECT_EQ(cells[1].trimmed(), QStringLiteral("0"));
        EXPECT_EQ(cells[4], QStringLiteral("0.00e00")) << lines[k].toStdString();
        EXPECT_EQ(cells[5].trimmed(), QStringLiteral("0.00%"));
    }
}

namespace
{
int gFcsResult = 0, gCsvResult = 0;
std::vector<std::string> gCalls;
} // namespace

TEST_F(SolvanePlusWindow, ASampleGoesToTheDataFileFirstAndAFailedAppendSaysWhereItIs)
{
    struct Case
    {
        int fcs, csv;
        std::vector<std::string> calls;
        bool saved;
        const char* says;
    };
    const Case cases[] = {
        {0, 0, {"fcs", "csv"}, true, nullptr},
        {5, 0, {"fcs"}, false, "could not be written to the data file"},
        {0, 5, {"fcs", "csv"}, false, "is saved in the data file"},
    };
    const ZarvoCoreTable::Functions saved = Core();
    for (const Case& c : cases)
    {
        gFcsResult = c.fcs;
        gCsvResult = c.csv;
        gCalls.clear();
        messages.clear();
        Core().ZarvoAssayEngine_AppendFCSDataset = [](ZarvoHandle, ZarvoHandle) {
            gCalls.push_back("fcs");
            return int32_t(gFcsResult);
        };
        Core().ZarvoAssayEngine_AppendCSVDataset = [](ZarvoHandle, ZarvoHandle) {
            gCalls.push_back("csv");
            return int32_t(gCsvResult);
        };
        Core().ZarvoAssayEngine_CloseFCSSession = [](ZarvoHandle, ZarvoHandle, const char*) { return int32_t(0); };
        Core().ZarvoAssayEngine_CloseCSVFile = [](ZarvoHandle, ZarvoHandle) { return int32_t(0); };
        form->SessionHandle = 7;
        form->CSVHandle = 8;
        form->SamplePending = true;
        form->Aborted = false;
        form->DataFileName = QStringLiteral("/data/run1");
        EXPECT_EQ(form->SaveCurrentSample(), c.saved) << c.fcs << " " << c.csv;
        EXPECT_EQ(gCalls, c.calls) << c.fcs << " " << c.csv;
        EXPECT_FALSE(form->SamplePending);
        if (c.says)
        {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QLatin1String(c.says))) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(QLatin1String("/data/run1.FCS"))) << messages[0].toStdString();
            // The files are closed: nothing more goes to them.
            EXPECT_EQ(form->SessionHandle, 0);
            EXPECT_EQ(form->CSVHandle, 0);
        }
        else
            EXPECT_TRUE(messages.isEmpty());
        Core() = saved;
    }
    form->SessionHandle = form->CSVHandle = 0;
}

TEST_F(SolvanePlusWindow, AnExaminedSampleThatCannotBeStoredKeepsAnalysisMode)
{
    const ZarvoCoreTable::Functions saved = Core();
    Core().ZarvoAssayEngine_IsDataModified = [](ZarvoHandle, ZarvoHandle) { return true; };
    Core().ZarvoAssayEngine_UpdateFCSDataset = [](ZarvoHandle, ZarvoHandle) { return int32_t(4); };
    form->InstrumentAvailable = true;
    form->SetAnalysisMode(true);
    form->SessionOpen = true;
    form->SessionHandle = 7;
    form->AnalysisFileOpen = true;
    form->CurrentDataset = 0;
    messages.clear();
    form->BtnAcqAnalysisClick();
    EXPECT_TRUE(form->AnalysisMode);
    EXPECT_TRUE(form->AnalysisFileOpen);
    EXPECT_EQ(form->SessionHandle, 7); // the acquisition file is not closed
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error occurred while trying to update dataset no. 1. The window stays "
                                                   "in analysis mode so that the changes are not lost.")});
    Core() = saved;
    form->SessionOpen = form->AnalysisFileOpen = false;
    form->SessionHandle = 0;
}

TEST_F(SolvanePlusWindow, HistogramBarsAreDrawnInTheirBinsColours)
{
    form->ShowClick(1);
    TA5ParamSolvanePlus::TPlot& p = form->Plot(1);
    ASSERT_TRUE(p.HistogramShown());
    form->resize(1280, 800);
    form->show();
    QApplication::processEvents();
    TDataXY& data = p.Histo.Curve->Data();
    ASSERT_EQ(data.Count(), kBins);
    for (int i = 120; i < 140; ++i)
    {
        data.SetY(i, 20);
        data.SetTag(i, int32_t(Colours::Blue));
    }
    p.Histo.Panel->RedrawAll();
    const QImage image = p.Histo.Panel->grab().toImage();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += image.pixelColor(x, y) == QColor(0, 0, 255);
    EXPECT_GT(blue, 20 * 20);
}


TEST_F(SolvanePlusWindow, RegionGatesNameTheirPlotsRegionsThroughTheInterface)
{
    // The library's gate functions count regions from 1: each plot's region gate reads as its region's number
    // in the engine plus one, for the rectangle and for the ellipse.
    for (TRegionOption option : {TRegionOption::Rectangle, TRegionOption::Ellipse})
        for (int plot = 1; plot <= 3; ++plot)
        {
            Choose(plot, option);
            const TPlotNames& names = PlotNames(plot);
            const QString region = option == TRegionOption::Rectangle ? names.Rectangle : names.Ellipse;
            char text[256] = {};
            Core().ZarvoAssayEngine_GetGateDefinition(engine, names.Rectangle.toLatin1().constData(), text, 255);
            const int number = Core().ZarvoAssayEngine_FindRegionNumber(engine, region.toLatin1().constData());
            EXPECT_EQ(QString::fromLatin1(text), QStringLiteral("R%1").arg(number + 1)) << region.toStdString();
        }
}

// Typing outside the limits shows the nearer limit at once; leaving limits the value, fills an empty edit
// with the minimum and sends the value shown when it differs from the engine's by a hundredth or more.
TEST_F(SolvanePlusWindow, DilutionAndVolumeAreCorrectedWhileTypingAndOnLeaving)
{
    struct Case
    {
        bool dilution;
        const char* typed;
        const char* whileTyping;
        const char* left;
        float engine; // the engine's value afterwards, from 1 and 10
    } cases[] = {
        {true, "250000", "100000", "100000", 100000},
        {true, "", "", "0.01", 0.01f},
        {true, "1.004", "1.004", "1", 1},
        {true, "1.006", "1.006", "1.01", 1.01f},
        {false, "20000000", "10000000", "10000000", 10000000},
        {false, "", "", "0.1", 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        Core().ZarvoAssayEngine_SetDilutionFactor(engine, 1);
        Core().ZarvoAssayEngine_SetOriginalVolume(engine, 10);
        QLineEdit* edit = c.dilution ? form->EDilution : form->ETotalVolume;
        edit->setText(QString::fromLatin1(c.typed));
        c.dilution ? form->OnDilutionFactorTextChange() : form->OnTotalVolumeTextChange();
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.whileTyping));
        c.dilution ? form->EDilutionChange() : form->ETotalVolumeChange();
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.left));
        EXPECT_FLOAT_EQ(c.dilution ? Core().ZarvoAssayEngine_GetDilutionFactor(engine)
                                   : Core().ZarvoAssayEngine_GetOriginalVolume(engine),
                        c.engine);
    }
    EXPECT_TRUE(messages.isEmpty());
}

namespace
{
bool WriteOldFile(const QString& path, const QStringList& more = {})
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(ZARVO_PLUS10_FILES_SCRIPT), path, QStringLiteral("4"), QStringLiteral("--marker"),
                             QStringLiteral("5PARAM"), QStringLiteral("--plot-regions")} +
                     more);
    return python.waitForFinished(60000) && python.exitCode() == 0;
}

QByteArray Sha256(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}
} // namespace

// An old file, told by its name's own suffix in any case, is converted after a "Yes" into a new file
// beside it; the old one never changes, an existing converted file is replaced only after a second "Yes",
// and a file the engine cannot convert says so.
TEST_F(SolvanePlusWindow, OldFilesAreConvertedBesideThemAfterAYes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("run.SP5x")));
    struct Case
    {
        const char* name;
        bool old;       // a version-1.0 file (else a few bytes of no file)
        std::vector<int> replies;
        const char* converted; // the name it opens as; none: false
        QStringList asked;
    } cases[] = {
        {"a.ZSP", true, {2}, nullptr, {kOldFileQuestion}},
        {"a.ZSP", true, {1}, "a_SolvanePlus20.SP5.FCS", {kOldFileQuestion, kConversionDone}},
        // Converted before: kept after a "No" to replacing it, replaced after a "Yes".
        {"a.ZSP", true, {1, 2}, nullptr, {kOldFileQuestion, ReplaceConvertedQuestion("a_SolvanePlus20.SP5.FCS")}},
        {"a.ZSP", true, {1, 1}, "a_SolvanePlus20.SP5.FCS",
         {kOldFileQuestion, ReplaceConvertedQuestion("a_SolvanePlus20.SP5.FCS"), kConversionDone}},
        {"old.sp5", true, {1}, "old_SolvanePlus20.SP5.FCS", {kOldFileQuestion, kConversionDone}},
        {"run.SP5x/b.ZSP", true, {1}, "run.SP5x/b_SolvanePlus20.SP5.FCS", {kOldFileQuestion, kConversionDone}},
        {"run.SP5x/c.FCS", true, {}, nullptr, {}},
        {"junk.SP5", false, {1}, nullptr, {kOldFileQuestion, kConversionFailed}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.old)
            ASSERT_TRUE(WriteOldFile(path));
        else
        {
            QFile junk(path);
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            junk.write("not a data file");
        }
        const QByteArray before = Sha256(path);
        messages.clear();
        replies = c.replies;
        QString name = path;
        const bool converted = form->ConvertOldDataFile(name);
        EXPECT_EQ(converted, c.converted != nullptr);
        EXPECT_EQ(name, c.converted ? dir.filePath(QString::fromLatin1(c.converted)) : path);
        if (c.converted)
        {
            EXPECT_TRUE(QFile::exists(name));
        }
        EXPECT_EQ(messages, c.asked);
        EXPECT_EQ(Sha256(path), before);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("junk_SolvanePlus20.SP5.FCS"))));
}

// Opening an old file the engine refuses asks, converts it after a "Yes" and opens the converted file.
TEST_F(SolvanePlusWindow, AnOldFileOpensAsItsConvertedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.ZSP"));
    ASSERT_TRUE(WriteOldFile(path));
    // The window as the last data set left it: plot 2's quadrants, plot 3's rectangle; the converted data set
    // keeps the regions and gates they work on.
    Choose(2, TRegionOption::Quadrant);
    Choose(3, TRegionOption::Rectangle);
    EXPECT_TRUE(form->OpenAnalysisFile(path)) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->DataFileName, dir.filePath(QStringLiteral("old_SolvanePlus20.SP5.FCS")));
    EXPECT_EQ(messages, (QStringList{kOldFileQuestion, kConversionDone}));
    EXPECT_EQ(form->SampleListBox->count(), 2);
}

// An old file whose conversion fails ends as any incompatible file, and nothing is left beside it.
TEST_F(SolvanePlusWindow, AFailedConversionEndsAsAnIncompatibleFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.SP5"));
    // Its second data set holds a parameter the configuration does not have.
    ASSERT_TRUE(WriteOldFile(path, {QStringLiteral("--bad-dataset"), QStringLiteral("2")}));
    const QByteArray before = Sha256(path);
    EXPECT_FALSE(form->OpenAnalysisFile(path));
    EXPECT_EQ(messages, (QStringList{kOldFileQuestion, kConversionFailed,
                                     QStringLiteral("This FCS file is incompatible with the current assay.")}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bad_SolvanePlus20.SP5.FCS"))));
    EXPECT_EQ(Sha256(path), before);
}

// The open operation asks nothing about an incompatible file whose name is no old file's: it tells it is
// incompatible.
TEST_F(SolvanePlusWindow, AnIncompatibleFcsFileAsksNoConversion)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.FCS"));
    ASSERT_TRUE(WriteOldFile(path));
    EXPECT_FALSE(form->OpenAnalysisFile(path));
    EXPECT_EQ(messages, QStringList{QStringLiteral("This FCS file is incompatible with the current assay.")});
}

TEST_F(SolvanePlusWindow, ParameterNamesStayDisabledInAnalysisWhileAnAcquisitionFileIsOpen)
{
    form->AnalysisMode = true;
    form->SessionOpen = true;
    form->UpdateControlStates();
    EXPECT_FALSE(form->BtnParamName->isEnabled());
    EXPECT_FALSE(form->BtSettingsOption->isEnabled());
    form->SessionOpen = false;
    form->UpdateControlStates();
    EXPECT_TRUE(form->BtnParamName->isEnabled());
    form->AnalysisMode = false;
    form->UpdateLoaderButtons();
    EXPECT_TRUE(form->BtnParamName->isEnabled());
    EXPECT_TRUE(form->BtSettingsOption->isEnabled());
}

// The report copies what the window shows: plot 2's gating with one ampersand and its table as a dot plot
// without a region, plot 3's as a histogram with its three markers; the acquisition time while acquiring,
// the reviewer's line only with its right; one page.
TEST_F(SolvanePlusWindow, TheReportCopiesTheWindowAsShown)
{
    Choose(1, TRegionOption::Rectangle);
    form->ShowClick(3);
    form->RadGrp2->button(3)->setChecked(true);
    form->OnGatedOnChanged(2, 3);
    ASSERT_EQ(form->Gating.Plot2, 3);
    form->EDilution->setText(QStringLiteral("2.5"));
    form->EDilutionChange();
    TForm5ParamSolvanePlusPrint& report = *form->FormPrint;
    auto& t = Core();
    const auto rights = t.GetAccessRights;
    const auto permission = t.GetUserAttributePermission;
    static int role = 0;
    t.GetAccessRights = [] { return role; };
    t.GetUserAttributePermission = [](int r, unsigned mask) { return (unsigned(r) & mask) != 0; };
    struct Case
    {
        bool acquiring;
        int role;
    } cases[] = {{false, 0}, {true, 64}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.acquiring);
        form->SessionOpen = c.acquiring;
        role = c.role;
        report.BuildReport();
        EXPECT_EQ(report.Caption("SolvanePlus_Gating1"), QString());
        EXPECT_EQ(report.Caption("SolvanePlus_Gating2"), QStringLiteral("Gated on Plots 1 & 3 "));
        EXPECT_EQ(report.Caption("SolvanePlus_Gating3"), QStringLiteral("All Events"));
        EXPECT_EQ(report.Caption("LbP2perTotalHeading"), QStringLiteral("% of Gated"));
        EXPECT_EQ(report.Caption("LbP2yMeanHeading"), QStringLiteral("y-Mean"));
        EXPECT_EQ(report.Caption("LbP2Heading1"), QStringLiteral("Rect"));
        EXPECT_EQ(report.Caption("LbP3perTotalHeading"), QStringLiteral("% of Total"));
        EXPECT_EQ(report.Caption("LbP3yMeanHeading"), QStringLiteral("% CV"));
        for (int r = 2; r <= 4; ++r)
            EXPECT_EQ(report.Caption(QStringLiteral("LbP2Heading%1").arg(r)), QString()) << r;
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(report.Caption(QStringLiteral("LbP3Heading%1").arg(r)), QStringLiteral("Marker %1").arg(r));
        EXPECT_EQ(report.Caption("LbP3Heading4"), QString());
        EXPECT_EQ(report.Caption("LbP3ResultsHeading"), form->ResultsCaption[1]->text());
        EXPECT_EQ(report.Caption("SolvanePlus_3_1"), QStringLiteral("Total Particles Count :"));
        EXPECT_EQ(report.Caption("SolvanePlus_3_3"), form->LTFSC->text());
        EXPECT_EQ(report.Caption("SolvanePlus_3_6"), QStringLiteral("2.5"));
        EXPECT_EQ(report.Item("Current_Acq_Date_Time") != nullptr, c.acquiring);
        EXPECT_EQ(report.Item("File_Acq_Date_Time") != nullptr, !c.acquiring);
        EXPECT_EQ(report.Caption("Instrument_ID"),
                  QStringLiteral("Instrument Serial Number: ") +
                      (c.acquiring && THard::Instance() ? THard::Instance()->SerialNumber.left(36) : QString()));
        EXPECT_EQ(report.Item("lbReviewBy") != nullptr, c.role == 64);
        EXPECT_EQ(report.Report.PageCount(), 1);
    }
    t.GetAccessRights = rights;
    t.GetUserAttributePermission = permission;
    form->SessionOpen = false;
}
