// The protein-expression window and its report: the instrument types it runs on, the gain-and-voltage
// call-back and its withdrawal at hide, the report's pages without a band limit, its slices of a results
// grid, and a print that ends done or failed.
#include "UFormSallowmarPrint.h"
#include "USallowmar.h"
#include "TSallowmarCore.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace
{
// What the stubs below saw and what they are to answer. The engine's function tables hold plain
// function pointers, so a stub cannot capture the fixture and has to reach its state through a
// global.
struct Recorded
{
    std::vector<std::pair<int32_t, std::string>> log;
    // Each registration in order, a null included, so that a withdrawal can be told from no call
    // at all.
    std::vector<void*> callbacks;
    int gainReads = 0;
    // Filled only by the stub of the control-page test; the fixture's own stub appends to
    // callbacks and leaves this null.
    void (*registered)() = nullptr;
    int32_t pdGain = 48;
    // Indexed by channel from 0, so entry 4 belongs to PM5.
    std::array<int32_t, 8> voltages{};
};
Recorded recorded;

// Builds the engine once for the whole process, on the first call, and hands the same one to each
// test. The Qt application is created in the same step, which is why SetUp calls this before it
// makes any widget.
ZarvoHandle SharedEngine()
{
    using Factory = ZarvoHandle (*)(ZarvoHandle, int*);
    static ZarvoHandle engine = [] {
        TZarvoCore& core = TZarvoCore::Instance();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(core.Resolve());
        core.Table().CreateQtApplication("test_solvanepro_window");
        // The driver has to be stored before the factory runs, as the factory is given this
        // handle.
        InstrumentDriver() = core.Table().CreateZarvoInstrumentDriverDetached();
        // The lookup searches the libraries already loaded into the process. If the symbol is not
        // found, the handle stays 0 and the ASSERT_NE in SetUp reports it.
        auto factory = reinterpret_cast<Factory>(dlsym(RTLD_DEFAULT, "CreateZarvoSallowmarAssayEngine"));
        int status = 0;
        return factory ? factory(InstrumentDriver(), &status) : ZarvoHandle(0);
    }();
    return engine;
}

// The real window with two changes: the show and hide handlers can be called directly, without a
// window manager, and the results grids come from the test and not from the engine.
class TProbeSallowmar : public TASallowmar
{
public:
    using TASallowmar::TASallowmar;
    void Show() { FormShow(); }
    void Hide() { FormHide(); }
    std::vector<QStringList> ResultsGrid(int n) const override
    {
        // A plot without an entry gets an empty grid, so a test needs to fill in only the plots it
        // is about.
        const auto found = Grids.find(n);
        return found == Grids.end() ? std::vector<QStringList>() : found->second;
    }
    // Keyed by plot number, counted from 1 like the window's Plots.
    std::map<int, TReportGrid> Grids;
};

// Each test gets a fresh window over the shared engine. The function tables are global, so SetUp
// copies them before it puts stubs in, and TearDown writes the copies back; otherwise one test's
// stubs would still answer in the next.
struct SallowmarTest : ::testing::Test
{
    TZarvoCore::Functions saved;
    ZarvoSallowmarTable::Functions savedBuild;
    std::unique_ptr<TACommonZarvo> common;
    // Title and text of every dialog shown through the fixture's handler, for tests that check
    // what the user was told.
    std::vector<QString> asked;
    // The file name given to the print dialog. It is read when the dialog opens, so a test can
    // change it between two prints.
    QString printAnswer;
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TProbeSallowmar> form;

    void SetUp() override
    {
        const ZarvoHandle engine = SharedEngine();
        ASSERT_NE(engine, 0);
        ASSERT_TRUE(ResolveSallowmarCore());
        // The copies have to be taken before the first stub goes in, or TearDown would restore a
        // stub.
        saved = TZarvoCore::Instance().Table();
        savedBuild = SallowmarCore();
        recorded = Recorded();
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo SolvanePro");
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        // Stands in for the user: each dialog is noted and answered with 1, the OK answer, so no
        // test waits for a click. The print dialog also needs a file name in its answer.
        handler = std::make_unique<TScopedDialogHandler>([this](TDialogRunner::Request& request) {
            asked.push_back(request.title + QStringLiteral(" | ") + request.text);
            if (request.title == QLatin1String("Print"))
            {
                request.answer = printAnswer;
                return 1;
            }
            return 1;
        });
        auto& t = TZarvoCore::Instance().Table();
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t type, const char* text) {
            recorded.log.emplace_back(type, text);
            return int32_t(0);
        };
        // Gives a fixed gain of 48 and counts the reads. The count lets a test tell a call-back
        // that did nothing from one that read the same value again.
        t.ZarvoRunDriverDriverTivan_GetPDGain = [](ZarvoHandle, int32_t, int32_t* g) {
            ++recorded.gainReads;
            *g = 48;
            return int32_t(0);
        };
        SallowmarCore().ZarvoSallowmarAssayEngine_RegisterUpdateGainAndVoltageCallback = [](void (*callback)()) {
            recorded.callbacks.push_back(reinterpret_cast<void*>(callback));
        };
        // The window is created only after the stubs are in place, so whatever it calls while it
        // is built already reaches them.
        form = std::make_unique<TProbeSallowmar>(*common);
        // Most tests never show the window, so they get their engine here instead of from the
        // start at show.
        form->EngineHandle = engine;
        form->ProcessMessages = nullptr;
        form->LoadParameterInfo();
    }

    void TearDown() override
    {
        // The window goes first, while the stubs and the dialog handler still stand, so nothing
        // its destruction calls reaches the real engine or opens a dialog. It also holds a
        // reference to common, which is released after it.
        form.reset();
        handler.reset();
        TZarvoCore::Instance().Table() = saved;
        SallowmarCore() = savedBuild;
    }

    std::vector<QString> Captions(const TQRBand* band) const
    {
        std::vector<QString> captions;
        // Bands hold labels, images and other controls alike; the cast keeps the labels and passes
        // over the rest.
        for (const auto& control : band->Controls())
            if (auto* label = dynamic_cast<const TQRLabel*>(control.get()))
                captions.push_back(label->Caption());
        return captions;
    }

    std::vector<QString> PlotLabels() const
    {
        std::vector<QString> labels;
        const TQuickRep& report = form->FormSallowmarPrint->Report;
        for (const auto& band : report.Bands())
        {
            // A band that is no longer used stays in the report and is only disabled. Counting it
            // would bring back labels from an earlier layout.
            if (!band->Enabled)
                continue;
            for (const auto& control : band->Controls())
                if (auto* label = dynamic_cast<const TQRLabel*>(control.get()))
                    if (label->Caption().startsWith(QLatin1String("Plot ")))
                        labels.push_back(label->Caption());
        }
        return labels;
    }
};
} // namespace

TEST(SallowmarInstrument, OnlyTheEightChannelInstrumentRuns)
{
    // The range goes one past both ends of the known types 1 to 8, so 0 and 9 are checked as
    // refused too.
    for (int type = 0; type <= 9; ++type)
        EXPECT_EQ(TASallowmar::AcceptsInstrument(type), type == 7) << type;
}

TEST_F(SallowmarTest, GainCallbackReachesTheWindowUntilItIsHidden)
{
    // The call-back is static and gets no argument, so it has to find the window by itself. Gain
    // 48 then shows as 2^(48 / 16) = 8.0. The count of exactly 1 also proves that building the
    // window read no gain.
    TASallowmar::OnUpdateGainAndVoltage();
    EXPECT_EQ(recorded.gainReads, 1);
    EXPECT_EQ(form->LbFSCGain->text(), QStringLiteral("x 8.0"));
    form->EngineStartFailed = true; // the framework's save step is not under test
    form->Hide();
    ASSERT_FALSE(recorded.callbacks.empty());
    EXPECT_EQ(recorded.callbacks.back(), nullptr) << "the hide withdraws the process-wide call-back";
    form.reset();
    // The engine may still hold the pointer when the window is gone, so a late call has to return
    // before it touches any window or driver.
    TASallowmar::OnUpdateGainAndVoltage();
    EXPECT_EQ(recorded.gainReads, 1) << "without the window the call-back reads nothing";
}

// The engine's check of the shared control page, as the build runs it: a gain and a voltage another
// process wrote reach the driver, and the registered call-back, if any, is called.
void ApplyControlPage(int32_t gain, int32_t pm5Voltage)
{
    // The values are stored before the call, because the call-back takes no arguments and reads
    // them back through the driver's stubs.
    recorded.pdGain = gain;
    recorded.voltages[4] = pm5Voltage;
    if (recorded.registered)
        recorded.registered();
}

TEST_F(SallowmarTest, ControlPageWritesReachTheShownWindowAndNoneAfterItsHide)
{
    auto& t = TZarvoCore::Instance().Table();
    // Replaces the fixed gain of SetUp by one that ApplyControlPage can change; the count goes on
    // as before.
    t.ZarvoRunDriverDriverTivan_GetPDGain = [](ZarvoHandle, int32_t, int32_t* g) {
        ++recorded.gainReads;
        *g = recorded.pdGain;
        return int32_t(0);
    };
    // The driver counts channels from 0 and the window's PMDisplay from 1, so the voltage stored
    // in entry 4 is expected in PMDisplay[5].
    t.ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t pmt, int32_t* v) {
        *v = recorded.voltages[size_t(pmt)];
        return int32_t(0);
    };
    SallowmarCore().ZarvoSallowmarAssayEngine_RegisterUpdateGainAndVoltageCallback = [](void (*callback)()) {
        recorded.callbacks.push_back(reinterpret_cast<void*>(callback));
        // Keeps only the latest registration, like an engine with a single slot. The null passed
        // at hide thus clears it, and ApplyControlPage then calls nothing.
        recorded.registered = callback;
    };
    // The show starts the window over the shared engine, which its hide leaves running.
    static ZarvoHandle shared = 0;
    // The stub below cannot capture a local variable, so the handle goes through a static one.
    shared = SharedEngine();
    SallowmarCore().CreateZarvoSallowmarAssayEngine = [](ZarvoHandle, int* status) {
        *status = 0;
        return shared;
    };
    SallowmarCore().ZarvoSallowmarAssayEngine_CanAcquire = [](ZarvoHandle) { return true; };
    // Type 7 is the only one the window accepts; with another answer the start would not go
    // through.
    t.ZarvoAssayEngine_GetInstrumentType = [](ZarvoHandle) { return int16_t(7); };
    // The engine is shared by all tests, so a shutdown is turned into nothing; the tests that
    // follow still need it.
    t.ShutdownZarvoAssayEngine = [](ZarvoHandle) {};
    // SetUp had put the shared engine in. Cleared, the window starts the way it does for a user,
    // without an engine yet.
    form->EngineHandle = 0;
    form->Show();
    // On a failed start the last dialog's text goes into the message, as it usually says why.
    ASSERT_FALSE(form->EngineStartFailed) << (asked.empty() ? std::string() : asked.back().toStdString());
    ASSERT_NE(recorded.registered, nullptr) << "the show registers the window's call-back";
    // 64 is four steps of 16, so the window has to show 2^4 = 16.0.
    ApplyControlPage(64, 612);
    EXPECT_EQ(form->LbFSCGain->text(), QStringLiteral("x 16.0"));
    EXPECT_EQ(form->PMDisplay[5]->value(), 612);

    form->EngineStartFailed = true; // the framework's save step is not under test
    form->Hide();
    EXPECT_EQ(recorded.registered, nullptr) << "the hide withdraws the process-wide call-back";
    const int reads = recorded.gainReads;
    // Values that differ from the first ones on purpose: if the hidden window still listened, it
    // would show x 32.0 and 700. With equal values an unwanted update would go unnoticed.
    ApplyControlPage(80, 700);
    EXPECT_EQ(recorded.gainReads, reads);
    EXPECT_EQ(form->LbFSCGain->text(), QStringLiteral("x 16.0"));
    EXPECT_EQ(form->PMDisplay[5]->value(), 612);
}

// On the small-tube instrument the acquisition button says what comes next; on the plate instrument it
// keeps its own text.
TEST_F(SallowmarTest, SmallTubeAcquisitionButtonFollowsTheNextSample)
{
    struct Row
    {
        bool smallTube;
        bool ready;
        QString button;
    };
    // The plate text is taken from the new window, not written out here, so the test holds
    // whatever the button says there.
    const QString plate = form->ActionStart->text();
    const Row rows[] = {{true, true, QStringLiteral("Acquire Next Sample")},
                        {true, false, QStringLiteral("Save and Close\rCurrent Sample")},
                        {false, true, plate},
                        {false, false, plate}};
    for (const Row& row : rows)
    {
        // One window serves all four rows, so button and title are reset each time. Otherwise a
        // plate row, which changes neither, would show what the small-tube row before it left.
        form->ActionStart->setText(plate);
        form->LAutoTitle->setText(QString());
        form->Vimo2Instrument = row.smallTube;
        // The flag starts at the opposite value, so each call is a real change and not a repeat of
        // the state already set.
        form->ReadyForNextSample = !row.ready;
        form->SetReadyForNextSample(row.ready);
        EXPECT_EQ(form->ActionStart->text(), row.button) << row.smallTube << row.ready;
        // The title appears only for a small tube that is ready; in the three other cases it has
        // to stay empty.
        EXPECT_EQ(form->LAutoTitle->text(), row.smallTube && row.ready ? QStringLiteral("Ready for Next Sample") : QString())
            << row.smallTube << row.ready;
    }
}

// The small-tube instrument adjusts settings without the sequencer: Adjust Settings enters adjust mode at
// once, and Abort ends the run as aborted with its log line.
TEST_F(SallowmarTest, SmallTubeAdjustSettingsAndAbort)
{
    // Static because the stubs cannot capture it. It therefore keeps its content if the test is
    // repeated in one process and has to be cleared first.
    static std::vector<std::string> calls;
    calls.clear();
    auto& t = TZarvoCore::Instance().Table();
    t.ZarvoAssayEngine_FindProtocol = [](ZarvoHandle, const char* name, ZarvoHandle* protocol) {
        calls.push_back(std::string("FindProtocol ") + name);
        *protocol = 0;
        return int32_t(0);
    };
    t.ZarvoProtocolEngine_AbortProtocol = [](ZarvoHandle, ZarvoHandle protocol) {
        calls.push_back("AbortProtocol " + std::to_string(protocol));
        return int32_t(0);
    };
    t.ZarvoAssayEngine_ClearEventRepository = [](ZarvoHandle) { calls.push_back("ClearEventRepository"); };
    form->Vimo2Instrument = true;
    // Ticked beforehand so that the check below can see adjust mode untick it.
    form->CBAutoLoader->setChecked(true);
    form->ActionThresholdExecute(nullptr);
    EXPECT_TRUE(form->Adjusting);
    EXPECT_FALSE(form->CBAutoLoader->isChecked());
    EXPECT_EQ(form->PhaseAfterRun, QStringLiteral("Begin a New Data Set"));
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "FindProtocol Adjust Settings Protocol") != calls.end());

    // The calls of entering adjust mode are dropped, so the abort's own calls start at index 0.
    calls.clear();
    // A made-up handle that is easy to recognise: it has to turn up in the AbortProtocol call, and
    // afterwards the window has to have forgotten it.
    form->CurrentProtocol = 77;
    form->ActionEscapeExecute();
    // The run's events go, and again as adjust mode is left.
    ASSERT_GE(calls.size(), 2u);
    // The protocol is stopped before its events are cleared; the other way round a running
    // protocol could add events to an emptied store. Only the first two calls are compared because
    // leaving adjust mode adds more.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 2),
              (std::vector<std::string>{"AbortProtocol 77", "ClearEventRepository"}));
    EXPECT_EQ(form->CurrentProtocol, 0);
    EXPECT_TRUE(form->Aborted);
    EXPECT_FALSE(form->Adjusting) << "the aborted protocol's end leaves adjust mode";
    EXPECT_EQ(form->LAutoTitle->text(), QStringLiteral("Run Aborted"));
    // The whole log is searched, not just its end, since leaving adjust mode may write lines of
    // its own after this one.
    EXPECT_TRUE(std::find(recorded.log.begin(), recorded.log.end(),
                          std::make_pair(int32_t(1), std::string("Abort button Clicked"))) != recorded.log.end());
}

TEST_F(SallowmarTest, ReportKeepsEveryPlotOnAsManyPagesAsItTakes)
{
    form->FormSallowmarPrint->BuildReport();
    std::vector<QString> expected;
    for (int n = 1; n <= 8; ++n)
        expected.push_back(QStringLiteral("Plot %1").arg(n));
    // The order is compared too, so the plots have to be spread over the pages in the order of
    // their numbers.
    EXPECT_EQ(PlotLabels(), expected);
    const int pages = form->FormSallowmarPrint->Report.PageCount();
    EXPECT_GE(pages, 2);
    // A narrow screen's window has no plots 4 and 8.
    form->Plots[4].Minimised = true;
    // Plots is indexed from 1, so entry 8 is plot 8.
    form->Plots[8].Minimised = true;
    form->FormSallowmarPrint->BuildReport();
    // The plots that remain keep their own numbers: 5 follows 3, and nothing is renumbered to fill
    // the gap.
    EXPECT_EQ(PlotLabels(), (std::vector<QString>{"Plot 1", "Plot 2", "Plot 3", "Plot 5", "Plot 6", "Plot 7"}));
    // A second layout reuses the bands: nothing of the first stays.
    form->FormSallowmarPrint->BuildReport();
    // Labels added to bands that were not emptied would make twelve here.
    EXPECT_EQ(PlotLabels().size(), 6u);
}

// The user's rights and the worklist decide three lines of the report: the full name (attribute 32), the
// review line (attribute 64) and the worklist's file name (only when the engine has one).
TEST_F(SallowmarTest, ReportLinesFollowTheUsersRightsAndTheWorklist)
{
    static int role = 0;
    static std::string worklist;
    auto& t = TZarvoCore::Instance().Table();
    t.GetAccessRights = [] { return role; };
    // Each attribute is one bit of the role, so role 96 = 32 + 64 has both rights, and role 2 has
    // neither.
    t.GetUserAttributePermission = [](int r, unsigned mask) { return (unsigned(r) & mask) != 0; };
    t.ZarvoAssayEngine_GetUserFullName = [](ZarvoHandle, char* buffer, int32_t size) {
        qstrncpy(buffer, "Dana Example", size_t(size));
    };
    t.ZarvoAssayEngine_GetWorklistFileName = [](ZarvoHandle, char* buffer, int32_t size) {
        // The engine's answer: 0 with the name copied, -1 without one.
        qstrncpy(buffer, worklist.c_str(), size_t(size));
        // The report has to go by this return value, since the buffer is filled, if only with an
        // empty text, in either case.
        return worklist.empty() ? -1 : 0;
    };
    struct Row
    {
        int role;
        const char* worklist;
        bool fullName, review, worklistLine;
    };
    // Each condition appears alone and together with others, so a line tied to the wrong one shows
    // up. The last row comes after one with all three lines and expects none, which proves that a
    // rebuilt report drops the lines of the one before.
    const Row rows[] = {{0, "", false, false, false},
                        {32, "", true, false, false},
                        {64, "/data/plates/monday.zwl", false, true, true},
                        {96, "/data/plates/monday.zwl", true, true, true},
                        {2, "", false, false, false}};
    auto has = [](const std::vector<QString>& captions, const QString& text) {
        return std::find(captions.begin(), captions.end(), text) != captions.end();
    };
    for (const Row& row : rows)
    {
        role = row.role;
        worklist = row.worklist;
        form->FormSallowmarPrint->BuildReport();
        const TFormSallowmarPrint& report = *form->FormSallowmarPrint;
        const std::vector<QString> title = Captions(report.TitleBand);
        EXPECT_EQ(has(title, QStringLiteral("User Full Name: Dana Example")), row.fullName) << row.role;
        EXPECT_EQ(has(title, QStringLiteral("Worklist File Name: /data/plates/monday.zwl")), row.worklistLine) << row.role;
        // Counted over all enabled bands and not just the title, so a review line repeated on
        // every page would fail as well as a missing one.
        int reviews = 0;
        for (const auto& band : report.Report.Bands())
            if (band->Enabled)
                for (const QString& caption : Captions(band.get()))
                    reviews += caption == QLatin1String("Reviewed by:__________________________");
        EXPECT_EQ(reviews, row.review ? 1 : 0) << row.role;
    }
}

// A results grid longer than the room left continues on the next pages with its header row repeated,
// until its last row is printed; a histogram's statistics picture is 278 wide and keeps columns 0 to 8, a
// dot plot's is 410 wide.
TEST_F(SallowmarTest, LongResultsGridContinuesOnFurtherPagesToItsLastRow)
{
    const QStringList header{"Marker", "Count", "% Gated", "% Total", "Mean X", "Mean Y", "Median X", "Median Y",
                             "CV X", "CV Y", "GeoMean X", "GeoMean Y"};
    TReportGrid dots{header};
    // Rows M1 to M89 and the closing All Events make 90 data rows under one header row, far more
    // than a page holds.
    for (int r = 1; r < 90; ++r)
        dots.push_back(QStringList{QStringLiteral("M%1").arg(r)} + QStringList(11, QStringLiteral("12.50")));
    dots.push_back(QStringList{QStringLiteral("All Events")} + QStringList(11, QStringLiteral("1.00")));
    TReportGrid bars{header, QStringList{QStringLiteral("All Events")} + QStringList(11, QStringLiteral("2.00"))};
    for (int n = 1; n <= 8; ++n)
        form->Plots[n].Minimised = n != 1 && n != 2;
    form->Plots[1].IsHistogram = false;
    form->Plots[2].IsHistogram = true;
    form->Plots[1].StatsShown = form->Plots[2].StatsShown = true;
    form->Grids = {{1, dots}, {2, bars}};
    form->FormSallowmarPrint->BuildReport();
    const TQuickRep& report = form->FormSallowmarPrint->Report;

    // Every statistics picture with the band it stands in, in order.
    std::vector<std::pair<const TQRBand*, const TQRImage*>> stats;
    std::vector<const TQRBand*> bands{form->FormSallowmarPrint->DetailBand};
    // The pages hang together as a chain of child bands behind the detail band. A disabled one is
    // left over from an earlier layout and ends the chain.
    for (const TQRBand* band = bands.front()->ChildBand(); band && band->Enabled; band = band->ChildBand())
        bands.push_back(band);
    for (const TQRBand* band : bands)
        for (const auto& control : band->Controls())
            if (auto* image = dynamic_cast<const TQRImage*>(control.get()); image && image->Width > 160)
                stats.emplace_back(band, image);
    // Two slices of the dot plot and one histogram are the least that proves a continuation. The
    // assertion also makes sure that stats is not empty when its last entry is read.
    ASSERT_GE(stats.size(), 3u) << "the dot plot's grid takes more than one page";
    // With a height this large nothing is cut, so this one slice gives the full width and the
    // header height against which the printed slices are measured.
    const TGridSlice whole = TEightPlotReport::FillPrintGrid(dots, false, 100000, 1);
    const int headerRow = whole.rowHeights[0];
    int rows = 0;
    // The last picture is the histogram's and is left for later. Writing i + 1 on the left avoids
    // size() - 1, which would wrap round for an empty list.
    for (size_t i = 0; i + 1 < stats.size(); ++i)
    {
        EXPECT_EQ(stats[i].second->Width, 410);
        EXPECT_EQ(stats[i].second->NaturalSize().width(), whole.width) << "every slice has all the columns";
        // Each slice repeats the header row; its data rows are 17 high and a grid line apart.
        const int height = int(stats[i].second->NaturalSize().height());
        // A picture is the header row, two more lines and 18 for each data row. With a 30 high
        // header and three rows that is 30 + 2 + 54 = 86, and (86 - 32) / 18 gives the three back.
        // A remainder would mean a row cut in half.
        EXPECT_EQ((height - headerRow - 2) % 18, 0) << i;
        rows += (height - headerRow - 2) / 18;
        if (i > 0) {
            EXPECT_NE(stats[i].first, stats[i - 1].first) << "each further slice starts a page of its own";
        }
    }
    // The sum over the slices has to match exactly: a row lost at a page break makes it too small,
    // and one printed on both sides of the break makes it too large.
    EXPECT_EQ(rows, int(dots.size()) - 1) << "all rows, the last (All Events) included";

    const TQRImage* histogram = stats.back().second;
    EXPECT_EQ(histogram->Width, 278);
    // The width is compared with a slice made for a histogram, so the expected value follows the
    // column rule and not a number written here.
    EXPECT_EQ(histogram->NaturalSize().width(), TEightPlotReport::FillPrintGrid(bars, true, 1000, 1).width);
    EXPECT_LT(histogram->NaturalSize().width(), whole.width) << "columns 0 to 8 only";

    // Each further page has the continuation header; no picture reaches below the page's printable end.
    const auto pages = report.Layout();
    EXPECT_EQ(size_t(report.PageCount()), bands.size());
    // Starts at 1 because the first page has the report's title and not the continuation header.
    for (size_t b = 1; b < bands.size(); ++b)
    {
        const std::vector<QString> captions = Captions(bands[b]);
        EXPECT_TRUE(std::find(captions.begin(), captions.end(), QStringLiteral("Sample: #0001")) != captions.end()) << b;
    }
    // The margin is in millimetres and is turned into the report's units, 96 to the inch of 25.4
    // mm, times the zoom. At a zoom of 1 a margin of 25.4 mm takes 96 units off the page. The
    // footer's height comes off as well.
    const double bottom = report.PageHeight() - report.MarginsMm.bottom() * 96 * report.Zoom / 25.4 -
                          form->FormSallowmarPrint->PageFooter->Height;
    for (const auto& page : pages)
        for (const TQRPlacedBand& placed : page)
            if (placed.band->Type() == TQRBandType::Detail || placed.band->Type() == TQRBandType::Child)
                for (const auto& control : placed.band->Controls())
                    if (dynamic_cast<const TQRImage*>(control.get())) {
                        // A control's top is measured from its band, so the band's place on the
                        // page is added. The half unit allows for rounding.
                        EXPECT_LE(placed.top + control->Top + control->Height, bottom + 0.5);
                    }
}

TEST_F(SallowmarTest, PrintEndsDoneWithTheLogLineOrFailedWithAnError)
{
    QTemporaryDir dir;
    form->EditSampleNo->setValue(2);
    printAnswer = dir.filePath(QStringLiteral("sample.pdf"));
    // Without the preview the print goes straight to the dialog, which the fixture's handler
    // answers with the file name.
    form->PrintPreview = false;
    form->PrintResults();
    EXPECT_TRUE(QFile::exists(printAnswer));
    ASSERT_FALSE(recorded.log.empty());
    // The line ends in a blank because the sample has no ID; type 1 is the ordinary kind of entry,
    // against 8 for the failure below.
    EXPECT_EQ(recorded.log.back(), (std::pair<int32_t, std::string>{1, "Print Sample: SampleNo:2 Sample ID: "}));

    // Both records are emptied so that the checks below cannot be met by what the first print
    // left.
    recorded.log.clear();
    asked.clear();
    // The folder does not exist, so the file cannot be created and the print has to fail.
    printAnswer = QStringLiteral("/nonexistent-folder/sample.pdf");
    form->PrintResults();
    ASSERT_FALSE(recorded.log.empty());
    EXPECT_EQ(recorded.log.back().first, 8) << "a failed print is an error in the log";
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                            [](const QString& a) { return a.contains(QLatin1String("could not be printed")); }));
}

TEST(SallowmarReportGrid, SlicesFitTheirHeight)
{
    TReportGrid grid{{"Marker", "Count", "% Gated", "% Total", "Mean X", "Mean Y", "Median X", "Median Y", "CV X",
                      "CV Y", "GeoMean X", "GeoMean Y"}};
    for (int r = 1; r <= 30; ++r)
        grid.push_back(QStringList{QStringLiteral("M%1").arg(r)} + QStringList(11, QStringLiteral("1.0")));
    // The wrapped headers ("GeoMean X") make the header row 30 + 1; each row is 17 + 1; the rows fit within
    // round(h x 1.48).
    const std::pair<int, int> rows[] = {{100, 7}, {40, 2}, {26, 1}, {400, 31}, {1000, 31}};
    for (const auto& [h, next] : rows)
    {
        const TGridSlice slice = TEightPlotReport::FillPrintGrid(grid, false, h, 1);
        // nextRow is the first row not copied, with the header as row 0. At h 26 it stays at 1,
        // the row asked for, so a caller that loops until the grid is done has to move to a page
        // with more room or it would never end.
        EXPECT_EQ(slice.nextRow, next) << "h " << h;
        EXPECT_EQ(slice.rowHeights[0], 30);
        if (next > 1) {
            EXPECT_LE(slice.height - 1, int(std::lround(h * 1.48))) << "h " << h;
        }
        // The header takes one place in the slice and the copied rows 1 to next - 1 the others, so
        // the two counts agree only for a slice that starts at row 1.
        EXPECT_EQ(slice.rows.size(), size_t(next)) << "header and the rows copied";
    }
    // The next slice goes on from where the last stopped, to the last row.
    const TGridSlice second = TEightPlotReport::FillPrintGrid(grid, false, 100, 8);
    // Row 0 of each slice is the repeated header, so the first data row stands at index 1.
    EXPECT_EQ(second.rows[1][0], QStringLiteral("M8"));
    EXPECT_EQ(second.nextRow, 14);
    const TGridSlice last = TEightPlotReport::FillPrintGrid(grid, false, 100, 29);
    EXPECT_EQ(last.rows.back()[0], QStringLiteral("M30"));
    // 31 is the size of the grid, header included; a nextRow equal to it means that no row is
    // left.
    EXPECT_EQ(last.nextRow, 31);
    // A histogram keeps columns 0 to 8; a long row name takes two lines and a taller row.
    grid[3][0] = QStringLiteral("A rather long marker name here");
    const TGridSlice histogram = TEightPlotReport::FillPrintGrid(grid, true, 1000, 1);
    // Nine of the twelve columns are left: CV Y and the two GeoMean columns are dropped.
    EXPECT_EQ(histogram.rows[0].size(), 9);
    EXPECT_EQ(histogram.widths.size(), 9u);
    // The slice starts at row 1, so its row indices match those of the grid, and the renamed
    // marker is row 3 in both. Its two lines need the same 30 as the wrapped header.
    EXPECT_EQ(histogram.rowHeights[3], 30);
    EXPECT_EQ(histogram.widths[0], 68);
}

TEST(SallowmarReportGrid, HeadersWrapAtBlanksAndHyphens)
{
    // The limit is 7 characters. A blank at the break is dropped, while a hyphen stays at the end
    // of its line, as "Per-Gated" shows below.
    EXPECT_EQ(TEightPlotReport::WrapHeader(QStringLiteral("GeoMean X"), 7), (QStringList{"GeoMean", "X"}));
    EXPECT_EQ(TEightPlotReport::WrapHeader(QStringLiteral("Count"), 7), (QStringList{"Count"}));
    EXPECT_EQ(TEightPlotReport::WrapHeader(QStringLiteral("Per-Gated"), 7), (QStringList{"Per-", "Gated"}));
    // Only the first line is broken off here: the rest, "Fluor X", has exactly 7 characters and
    // fits.
    EXPECT_EQ(TEightPlotReport::WrapHeader(QStringLiteral("Mean Fluor X"), 7), (QStringList{"Mean", "Fluor X"}));
    // No blank or hyphen within the line: the word stays whole.
    EXPECT_EQ(TEightPlotReport::WrapHeader(QStringLiteral("Percentage-Gated"), 7), (QStringList{"Percentage-Gated"}));
    // The number is filled up with zeros to four digits.
    EXPECT_EQ(TEightPlotReport::SampleText(7), QStringLiteral("Sample: #0007"));
    EXPECT_EQ(TEightPlotReport::ReportDateTime(QDateTime(QDate(2026, 12, 29), QTime(13, 5, 9))),
              QStringLiteral("29-DEC-2026 13:05:09"));
}

TEST_F(SallowmarTest, CleanAndRinseStartsOnlyAfterTheTrayMessageIsAnsweredOk)
{
    static std::vector<std::string> calls;
    calls.clear();
    auto& t = TZarvoCore::Instance().Table();
    t.ZarvoLoadDriver_LoadEjectTray = [](ZarvoHandle, bool load) {
        calls.push_back(load ? "LoadTray" : "EjectTray");
        return int32_t(0);
    };
    t.ZarvoAssayEngine_FindProtocol = [](ZarvoHandle, const char* name, ZarvoHandle* protocol) {
        calls.push_back(std::string("FindProtocol ") + name);
        *protocol = 0;
        return int32_t(1);
    };
    int answer = 2;
    // This handler takes over from the fixture's for the rest of the test. It holds answer by
    // reference, so changing the variable changes what the next dialog gets: 2 cancels, 1 is OK.
    TScopedDialogHandler cancel([&answer](TDialogRunner::Request&) { return answer; });
    form->AutoLoaderBtMaybeCleanClick();
    // The tray comes out before the question is asked, so it is out in both cases; only the
    // protocol depends on the answer.
    EXPECT_EQ(calls, (std::vector<std::string>{"EjectTray"})) << "cancelled: the tray is out, nothing starts";
    EXPECT_FALSE(form->QuickCleanRunning);
    calls.clear();
    answer = 1;
    form->AutoLoaderBtMaybeCleanClick();
    // The records were cleared in between, so this is the whole second click: the tray again, then
    // the protocol, and no call that loads the tray.
    EXPECT_EQ(calls, (std::vector<std::string>{"EjectTray", "FindProtocol MaybeClean Protocol"}));
    EXPECT_TRUE(form->QuickCleanRunning);
}

TEST_F(SallowmarTest, BaselinesOfNamedChannelsOnceAdjustedOrStored)
{
    // Hides the fixture's member of the same name, which holds dialog texts. Here it holds the
    // channel asked for and whether the stored value was wanted.
    static std::vector<std::pair<int, bool>> asked;
    asked.clear();
    SallowmarCore().ZarvoSallowmarAssayEngine_GetChannelBaseline = [](ZarvoHandle, int32_t c, bool stored) {
        asked.emplace_back(c, stored);
        // The answer carries the channel number, so a value written to the wrong field can be
        // recognised: 103 can only come from channel 3.
        return int32_t(100 + c);
    };
    // Clears all names first; a channel with an empty name counts as not in use.
    form->ChannelNames = {};
    form->ChannelNames[0] = QStringLiteral("YEL");
    form->ChannelNames[3] = QStringLiteral("SSC");
    form->SettingsAdjusted = false;
    form->UpdateChannelBaseline();
    EXPECT_EQ(form->txtBaselineCh[0]->text(), QStringLiteral("0")) << "not adjusted, nothing stored";
    // The engine must not even be asked, since a zero alone could also be its answer.
    EXPECT_TRUE(asked.empty());
    form->SettingsAdjusted = true;
    form->UpdateChannelBaseline();
    EXPECT_EQ(form->LbChannel[0]->text(), QStringLiteral("YEL"));
    EXPECT_EQ(form->txtBaselineCh[0]->text(), QStringLiteral("100"));
    EXPECT_EQ(form->txtBaselineCh[3]->text(), QStringLiteral("103"));
    // A channel without a name shows a dash, and its field is disabled so that an old number does
    // not pass for a reading.
    EXPECT_EQ(form->LbChannel[1]->text(), QStringLiteral(" - "));
    EXPECT_FALSE(form->txtBaselineCh[1]->isEnabled());
    // Exactly one question for each named channel and none for the others. The false asks for the
    // live value and not the stored one.
    EXPECT_EQ(asked, (std::vector<std::pair<int, bool>>{{0, false}, {3, false}})) << "the live values";
}

// Six plots of ten markers each with their boxes open: the grids do not fit one page, and the page they
// continue on starts with the sample's number and file name, every grid printed to its last row.
TEST_F(SallowmarTest, GridsThatDoNotFitOnePageContinueOnTheNextUnderTheSampleLine)
{
    const QStringList header{"", "Count", "%Total", "%Gated", "x-Geo. Mean", "x-Mean", "x-Median", "x-%CV", "Cells/mL"};
    form->Plots[4].Minimised = true;
    form->Plots[8].Minimised = true;
    for (int n : {1, 2, 3, 5, 6, 7})
    {
        TReportGrid grid{header};
        // With the header and the All Events row each grid comes to twelve rows, 72 over the six
        // plots.
        for (int k = 1; k <= 10; ++k)
            grid.push_back(QStringList{QStringLiteral("M%1").arg(k), QStringLiteral("   120"), QStringLiteral("2.40%"),
                                       QStringLiteral("---"), QStringLiteral("250.00"), QStringLiteral("250.00"),
                                       QStringLiteral("250.00"), QStringLiteral(" 12.00"), QStringLiteral("1.20e05")});
        grid.push_back(QStringList{QStringLiteral("All Events"), QStringLiteral("  5000"), QStringLiteral("100.00%"),
                                   QStringLiteral("---"), QStringLiteral("250.00"), QStringLiteral("250.00"),
                                   QStringLiteral("250.00"), QStringLiteral(" 12.00"), QStringLiteral("5.00e06")});
        form->Grids[n] = grid;
        form->Plots[n].IsHistogram = true;
        form->Plots[n].StatsShown = true;
    }
    QTemporaryDir dir;
    form->EditSampleNo->setValue(2);
    printAnswer = dir.filePath(QStringLiteral("sample.pdf"));
    form->PrintPreview = false;
    form->PrintResults();
    ASSERT_TRUE(QFile::exists(printAnswer));

    auto text = [this](int page) {
        // Reads one page of the printed file back as text, with the program pdftotext, which has
        // to be installed. If it cannot run, the text is empty and the test fails at the first
        // continuation page.
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                       QString::number(page), printAnswer, QStringLiteral("-")});
        pdftotext.waitForFinished(20000);
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    };
    const int pages = form->FormSallowmarPrint->Report.PageCount();
    ASSERT_GE(pages, 2);
    int allEvents = 0, lastRows = 0;
    for (int page = 1; page <= pages; ++page)
    {
        const QStringList lines = text(page).split(QLatin1Char('\n'));
        // Laid out as printed: a grid row is a line that starts with its name.
        const auto at = [&lines](const QString& start) {
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].trimmed().startsWith(start))
                    return i;
            // A text that is not found counts as standing after the last line. It then never wins
            // the minimum below, and a missing sample line is caught by the comparison with the
            // line count.
            return int(lines.size());
        };
        for (const QString& line : lines)
        {
            allEvents += line.trimmed().startsWith(QLatin1String("All Events")) ? 1 : 0;
            // The blank after M10 makes sure that the name is the whole first cell and that
            // another column follows it.
            lastRows += line.trimmed().startsWith(QLatin1String("M10 ")) ? 1 : 0;
        }
        if (page == 1)
            continue;
        // The continuation line, sample and file name side by side, comes before any plot or grid row.
        const int sample = at(QStringLiteral("Sample: #0002"));
        // Fatal, because the next check uses this index and would read past the end of the list.
        ASSERT_LT(sample, lines.size()) << "page " << page;
        EXPECT_TRUE(lines[sample].contains(QLatin1String("Filename:"))) << "page " << page << ": " << lines.mid(0, 12).join(QLatin1Char('|')).toStdString();
        // The earliest of the three kinds of line. The plain "M" also matches a marker row of any
        // number, so a grid that starts above the sample line is found whichever row it continues
        // with.
        const int first = std::min({at(QStringLiteral("Plot ")), at(QStringLiteral("M")), at(QStringLiteral("All Events"))});
        EXPECT_LT(sample, first) << "page " << page;
    }
    // Six grids with one such row each. Fewer would mean a grid cut off at a page break, more a
    // row printed twice.
    EXPECT_EQ(allEvents, 6) << "every grid printed to its last row";
    EXPECT_EQ(lastRows, 6);
}
