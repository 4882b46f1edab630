// The "Instrument Settings" panel: following the analysis tree's current group, the CSV file of three runs
// read back by Python's csv module, refused targets, the clipboard text, and the printout read by pdfinfo.
#include "SettingsTableFixtures.h"

#include "../stats/PanelFixtures.h"

#include "acq/TInstrumentSettingsPanel.h"
#include "acq/TInstrumentSettingsTableView.h"
#include "kit/TGeometrySettingsPersisterList.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroupModel.h"
#include "model/TInstrumentSettingsModel.h"
#include "model/TSession.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace
{
// An unopenable file and an empty one both come back as an empty array, so callers compare with
// contents that are not empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failure ends only
// this helper: the calling test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The output and exit code of a tool, or a null text when it is not installed.
QString runTool(const QString& name, const QStringList& arguments, int* exitCode)
{
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty())
        return QString();
    QProcess process;
    process.start(tool, arguments);
    // After 20 seconds the text is not null, so a caller does not take a hanging tool for one that
    // is not installed. exitCode is not written on this path, so a caller that started it at -1
    // still sees -1 and fails its check for 0.
    if (!process.waitForFinished(20000))
        return QStringLiteral("<%1 did not finish>").arg(name);
    *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// Three runs of a plate in the analysis tree: gains 1, 2 and 1024 on FSC, a sample ID with a comma, one
// with a Latin-1 letter and one with a letter outside Latin-1.
class SettingsPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The preamble of the CSV file is expected to end with "Version Number: 3.1", which comes
        // from here.
        QCoreApplication::setApplicationVersion(QStringLiteral("3.1"));
        ASSERT_TRUE(folder.isValid());
        source = new TGroup;
        source->setName(0, QStringLiteral("Plate 7"));
        tree.appendTopLevelItem(source);
        const QStringList ids = {QStringLiteral("Smith, J."), QStringLiteral("Zo\u00eb 3"), QStringLiteral("\u03b1-Donor")};
        // The values are settings, not gains. The CSV test expects 0 to give gain 1 and 80 to give
        // 32, while 16 and 32 on the other detectors give 2 and 4, which fits a doubling for each
        // 16. By that rule 200 would give about 5793, but the expected cell is 1024.
        const double fscGains[] = {0, 80, 200};
        for (int k = 0; k < 3; ++k)
        {
            auto* run = new TSettingsRun(
                {{"FSC-HLin", fscGains[k]}, {"SSC-HLin", 16}, {"GRN-B-HLin", 32}, {"YEL-B-HLin", 48}});
            run->setSampleNumberQuietly(QString::number(k + 1));
            run->setSampleIdQuietly(ids[k]);
            // With the volume of 10 below, 1000, 2000 and 3000 events should show as 100, 200 and
            // 300 cells per microlitre.
            run->setCounts(1000 * (k + 1), 5000);
            run->setVolume(10.0);
            // For the third run this is 0.1 * 3 in doubles, 0.30000000000000004, and the CSV test
            // expects that number with all its digits.
            run->setDilutionFactor(0.1 * (k + 1));
            run->setSerialNumber(QStringLiteral("QX-%1").arg(4711 + k));
            run->setThreshold(QStringLiteral("FSC-HLin"), 120);
            // The indexes follow the parameter list above: 2 is GRN-B and 3 is YEL-B. The entry
            // 0.125 is expected in the column "YEL-B - %GRN-B" as -12.5, so sign and percent scale
            // both change. The third is a float, and the expected cell widens the same float to
            // double so that the digits agree.
            run->setEventTransform(makeTransform(&analysed, 4, {{3, 2, 0.125f}, {2, 3, 1.0f / 3.0f}}));
            source->appendChild(run);
            runs.append(run);
        }
        // The runs have serial numbers QX-4711 to QX-4713. Making the second one current is what
        // puts QX-4712 in the preamble, so a panel that took the first or last run would be
        // noticed.
        source->setCurrentItem(runs[1]);
        analysed.setName(0, QStringLiteral("Donors, week 3"));
        analysed.setGroup(source);
        tree.appendTopLevelItem(&analysed);
        panel = std::make_unique<TInstrumentSettingsPanel>(mainWindow.window());
        // Connected before the current group is set, since the panel learns of the group through
        // this signal.
        QObject::connect(&tree, &TGroupModel::currentGroupChanged, panel.get(),
                         &TInstrumentSettingsPanel::slotCurrentGroupChanged);
        tree.setCurrentGroup(&analysed);
        settle();
    }
    void TearDown() override
    {
        // The panel goes first, while the group and model it shows still exist. The analysed group
        // is a value member declared after the tree, so it is destroyed before it; taking it out
        // of the tree here leaves the tree no pointer to a dead item. Index 1 is its place because
        // the sample group was appended first.
        panel.reset();
        tree.takeTopLevelItem(1);
        analysed.setGroup(nullptr);
    }
    // More than one pass, so that work queued while one pass runs still gets its turn.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Runs the export with the file dialog answered by path. The lambda stays in the log after
    // this function returns, so it holds its own copy of path. Any message box that follows is
    // answered with 1 as well and remains in log.requests, where the tests count it.
    void exportTo(const QString& path, TDialogLog& log)
    {
        log.answer = [path](TDialogRunner::Request& request) {
            if (request.kind == TDialogRunner::Kind::SaveFile)
                request.answer = path;
            return 1;
        };
        // Called by name through the meta-object, so the slot need not be public. Within one
        // thread the call is direct: the export is over when this returns. If no such slot is
        // found nothing is logged, and the request counts in the tests fail.
        QMetaObject::invokeMethod(panel.get(), "slotExportCSV");
    }
    // Asks the view anew each time, because the view changes its model along with the group.
    TInstrumentSettingsModel* shown() const { return panel->tableView()->instrumentModel(); }

    QTemporaryDir folder;
    TPrintingMainWindow mainWindow;
    TGroupModel tree;
    TGroup* source = nullptr;
    QList<TSettingsRun*> runs;
    TAnalysedGroup analysed;
    std::unique_ptr<TInstrumentSettingsPanel> panel;
};

TEST_F(SettingsPanel, ThePanelAsBuilt)
{
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Instrument Settings"));
    EXPECT_EQ(panel->minimumSize(), QSize(400, 250));
    EXPECT_EQ(panel->maximumSize(), mainWindow.window()->size());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->showHideAction()->text(), QStringLiteral("Show Instrument Settings"));
    EXPECT_EQ(panel->findChild<QPushButton*>(QStringLiteral("exportCsvButton"))->text(), QStringLiteral(" Export To CSV "));
    EXPECT_EQ(panel->findChild<QPushButton*>(QStringLiteral("printStatsButton"))->text(), QStringLiteral(" Print Stats "));

    // The main window keeps its place under the panel's class name.
    TGeometrySettingsPersisterList persisters;
    panel->registerGeometry(persisters);
    // The file does not exist yet, so restoreAll finds no stored position and (300, 200) is the
    // default. The later move to another point makes sure that the saved value is the panel's real
    // position and not that default again.
    QSettings settings(folder.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
    persisters.restoreAll(settings);
    EXPECT_EQ(panel->pos(), QPoint(300, 200));
    panel->move(320, 210);
    persisters.saveAll(settings);
    EXPECT_EQ(settings.value(QStringLiteral("TInstrumentSettingsPanelPos")).toPoint(), QPoint(320, 210));
    EXPECT_TRUE(settings.contains(QStringLiteral("TInstrumentSettingsPanelVisible")));

    // A context menu asked from the keyboard is left to others.
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
    // Set to accepted first, so that the false below can only come from the handling of the event.
    keyboard.accept();
    QCoreApplication::sendEvent(panel.get(), &keyboard);
    EXPECT_FALSE(keyboard.isAccepted());
}

TEST_F(SettingsPanel, FollowsTheAnalysisTreesCurrentGroup)
{
    EXPECT_EQ(panel->currentGroup(), &analysed);
    EXPECT_EQ(shown(), analysed.settingsModel());
    // Row 0 is the Show row with the check boxes; the three runs follow in rows 1 to 3.
    ASSERT_EQ(shown()->rowCount(), 4);
    // Kept to compare addresses: the same item object after a repeated call means the table was
    // not filled anew.
    const QStandardItem* first = shown()->item(1, 0);
    // The same group again: no rebuild.
    panel->slotCurrentGroupChanged(&analysed);
    EXPECT_EQ(shown()->item(1, 0), first);

    // A sample group is no analysed group: the empty default table.
    tree.setCurrentGroup(source);
    EXPECT_EQ(panel->currentGroup(), nullptr);
    EXPECT_EQ(shown(), panel->tableView()->defaultModel());
    EXPECT_EQ(shown()->columnCount(), 133);
    EXPECT_EQ(shown()->rowCount(), 0);

    // Back, then the shown group goes: the view and the panel forget it.
    tree.setCurrentGroup(&analysed);
    EXPECT_EQ(shown(), analysed.settingsModel());
    // On the heap and outside the tree, so the test can delete it while it is on show. The slot is
    // called directly because the tree does not know this group.
    auto* doomed = new TAnalysedGroup;
    doomed->setGroup(source);
    panel->slotCurrentGroupChanged(doomed);
    EXPECT_EQ(shown(), doomed->settingsModel());
    // From here on, a pointer still held by the panel or the view would dangle. The checks below
    // go through the places that read the group: the current group, the model, the preamble and
    // the print header.
    delete doomed;
    EXPECT_EQ(panel->currentGroup(), nullptr);
    EXPECT_EQ(shown(), panel->tableView()->defaultModel());
    // The preamble and the print header read the group no more.
    EXPECT_TRUE(panel->csvBytes().contains("Instrument Serial Number: \r\n"));
    mainWindow.mPrinter.setOutputFileName(folder.filePath(QStringLiteral("none.pdf")));
    QMetaObject::invokeMethod(panel.get(), "slotPrintPreviewRequested", Q_ARG(QPrinter*, &mainWindow.mPrinter));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("none.pdf"))));
}

TEST_F(SettingsPanel, PythonReadsTheCsvOfThreeRuns)
{
    panel->show();
    const QString target = folder.filePath(QStringLiteral("settings.csv"));
    TDialogLog log;
    exportTo(target, log);
    // Exactly one request means that only the file dialog appeared and no error message came after
    // it.
    ASSERT_EQ(log.requests.size(), 1) << log.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(log.requests[0].title, QStringLiteral("Export CSV"));
    EXPECT_EQ(log.requests[0].filter, QStringLiteral("CSV Files (*.csv)"));
    EXPECT_EQ(mainWindow.lastDirectory(), folder.path());

    // What the runs were given, not what the table holds.
    const QJsonObject cells{
        {QStringLiteral("Sample Number"), QJsonArray{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {QStringLiteral("Sample ID"), QJsonArray{QStringLiteral("Smith, J."), QStringLiteral("Zo\u00eb 3"), QStringLiteral("?-Donor")}},
        {QStringLiteral("Number of Events"), QJsonArray{1000, 2000, 3000}},
        {QStringLiteral("Dilution Factor"), QJsonArray{0.1, 0.2, 0.30000000000000004}},
        {QStringLiteral("Cells/\u00b5L"), QJsonArray{100, 200, 300}},
        {QStringLiteral("FSC Gain"), QJsonArray{1, 32, 1024}},
        {QStringLiteral("SSC"), QJsonArray{2, 2, 2}},
        {QStringLiteral("GRN-B"), QJsonArray{4, 4, 4}},
        {QStringLiteral("RED-B"), QJsonArray{QStringLiteral("---"), QStringLiteral("---"), QStringLiteral("---")}},
        {QStringLiteral("YEL-B - %GRN-B"), QJsonArray{-12.5, -12.5, -12.5}},
        {QStringLiteral("GRN-B - %YEL-B"), QJsonArray{-100.0 * double(1.0f / 3.0f), -100.0 * double(1.0f / 3.0f), -100.0 * double(1.0f / 3.0f)}},
        {QStringLiteral("Threshold Parameter"), QJsonArray{QStringLiteral("FSC"), QStringLiteral("FSC"), QStringLiteral("FSC")}},
    };
    // The script compares the file with this JSON. The 3 rows are the runs alone, so the Show row
    // must not be exported. The letter outside Latin-1 is expected as a question mark, and a
    // detector that the runs do not have as "---".
    const QJsonObject expected{
        {QStringLiteral("preamble"),
         QJsonArray{QStringLiteral("Current Date: ") + QDate::currentDate().toString(QStringLiteral("dd-MMM-yyyy")),
                    QStringLiteral("Instrument Serial Number: QX-4712"), QStringLiteral("Software Name: Quorla"),
                    QStringLiteral("Version Number: 3.1")}},
        {QStringLiteral("columns"), 133},
        {QStringLiteral("rows"), 3},
        {QStringLiteral("high_calibration"),
         QJsonArray{"SSC", "BLU-V", "GRN-V", "YEL-V", "RED-V", "GRN-B", "YEL-B", "RED-B", "NIR-B", "RED-R", "NIR-R"}},
        {QStringLiteral("cells"), cells}};
    const QString expectedPath = folder.filePath(QStringLiteral("expected.json"));
    writeFile(expectedPath, QJsonDocument(expected).toJson());
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUORLA_SETTINGS_CSV_CHECK), target, expectedPath});
    // Python is required here: if it cannot be started, waitForFinished returns false and the test
    // fails, whereas an absent pdfinfo only skips its test.
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardOutput().toStdString()
                                    << python.readAllStandardError().toStdString();
    const QByteArray bytes = readAll(target);
    // Fields start with a space, so the opening quote comes after one. The quotes keep the comma
    // of the name from splitting the field.
    EXPECT_TRUE(bytes.contains(" \"Smith, J.\",")) << bytes.left(800).toStdString();
    // One byte, 0xEB, shows that the file is Latin-1; UTF-8 would have 0xC3 0xAB. The space after
    // the escape also matters to the compiler, as a hex escape runs on over all hex digits that
    // follow.
    EXPECT_TRUE(bytes.contains(" Zo\xeb 3,"));
}

TEST_F(SettingsPanel, HiddenColumnsStayOutOfTheCsv)
{
    panel->show();
    // Unchecking the box in the Show row does not suffice; slotShowSetup, called next, applies the
    // boxes to the view's columns.
    shown()->item(0, 5)->setCheckState(Qt::Unchecked);
    panel->slotShowSetup();
    EXPECT_TRUE(panel->tableView()->isColumnHidden(5));
    const QList<QByteArray> lines = panel->csvBytes().split('\n');
    ASSERT_GT(lines.size(), 8);
    EXPECT_FALSE(lines[7].contains("Dilution Factor"));
    EXPECT_TRUE(lines[7].startsWith(" Sample Number, Sample ID,"));
    // One of 133 columns is hidden, and the remaining 132 fields come with 132 commas, so the last
    // field has a comma after it too.
    EXPECT_EQ(lines[7].count(','), 132);
}

TEST_F(SettingsPanel, ReadOnlyAndUnopenableTargetsAreRefusedUntouched)
{
    const QString target = folder.filePath(QStringLiteral("kept.csv"));
    writeFile(target, "old contents\r\n");
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(target, readOnly));
    TDialogLog log;
    exportTo(target, log);
    // The file dialog and then the message. The refusal must leave both the contents and the
    // permissions as they were, which the checks below read back from the disk.
    ASSERT_EQ(log.requests.size(), 2);
    EXPECT_EQ(log.requests[1].text, QStringLiteral("Selected CSV file is readonly."));
    EXPECT_EQ(log.requests[1].title, QStringLiteral("Quorla - Plate 7"));
    EXPECT_EQ(readAll(target), QByteArray("old contents\r\n"));
    EXPECT_FALSE(QFileInfo(target).permissions() & QFileDevice::WriteOwner);

    TDialogLog missing;
    exportTo(folder.filePath(QStringLiteral("no/such/folder/settings.csv")), missing);
    ASSERT_EQ(missing.requests.size(), 2);
    EXPECT_EQ(missing.requests[1].text, QStringLiteral("Selected CSV file could not be opened."));

    // An empty answer ends the export silently.
    TDialogLog cancelled;
    exportTo(QString(), cancelled);
    EXPECT_EQ(cancelled.requests.size(), 1);
}

TEST_F(SettingsPanel, ClipboardHoldsEveryColumnWithQuotedHeaders)
{
    // Column 5 is hidden as in the CSV test, yet its header is expected in the clipboard text:
    // copying ignores the hiding.
    shown()->item(0, 5)->setCheckState(Qt::Unchecked);
    panel->slotShowSetup();
    panel->slotCopy();
    const QString text = QApplication::clipboard()->text();
    // Unlike the CSV header, the clipboard keeps the line breaks inside the header cells, and
    // these are what makes the quotes necessary.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\"Sample\nNumber\"\tSample ID\t\"Number\nof\nEvents\"\t")))
        << text.left(200).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\t\"Dilution\nFactor\"\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("\tYEL-B - %GRN-B\t")));
    // After the header: the Show row's empty fields, then the runs, a comma quoted.
    const QString afterHeader = text.mid(text.indexOf(QStringLiteral("\tWorkList\n")) + 10);
    // 133 empty fields have 132 tabs between them.
    EXPECT_TRUE(afterHeader.startsWith(QString(132, QLatin1Char('\t')) + QLatin1Char('\n')));
    EXPECT_TRUE(afterHeader.contains(QStringLiteral("\n1\t\"Smith, J.\"\t1000\t")));
    // One line feed each for the Show row and the three runs, so the last row is ended as well.
    EXPECT_EQ(afterHeader.count(QLatin1Char('\n')), 4);
}

TEST_F(SettingsPanel, PrintoutIsAPdfWithTheGroupInItsHeader)
{
    const QString pdf = folder.filePath(QStringLiteral("settings.pdf"));
    mainWindow.mPrinter.setOutputFileName(pdf);
    TDialogLog log;
    // No preview is shown. The signal that the dialog would send to have its pages painted is
    // emitted by hand with the fixture's printer, whose output goes to the PDF file.
    log.answer = [this](TDialogRunner::Request& request) {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(request.dialog))
            emit preview->paintRequested(&mainWindow.mPrinter);
        return 1;
    };
    QMetaObject::invokeMethod(panel.get(), "slotPrintStats");
    ASSERT_EQ(log.requests.size(), 1);
    ASSERT_TRUE(QFile::exists(pdf));
    // Not 0, so that a pdfinfo that does not finish fails the check below.
    int code = -1;
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf}, &code);
    if (info.isNull())
        GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(code, 0) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:"))) << info.toStdString();
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &code);
    // A plain return and not a skip: the checks made with pdfinfo have already run and their
    // result should stand.
    if (text.isNull())
        return;
    // With -layout the header may be padded or broken over lines; simplified() turns each run of
    // white space into one space before the search.
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("Group Stats for Donors, week 3"))) << text.left(600).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Quorla - Plate 7")));
    EXPECT_TRUE(text.contains(QStringLiteral("Smith, J.")));
}

TEST_F(SettingsPanel, PaperUnder300By400DevicePixelsPrintsNothing)
{
    const QString pdf = folder.filePath(QStringLiteral("small.pdf"));
    mainWindow.mPrinter.setOutputFileName(pdf);
    // At 30 dots per inch an A4 page is only about 248 by 351 pixels, below both limits.
    mainWindow.mPrinter.setResolution(30);
    TDialogLog log;
    QMetaObject::invokeMethod(panel.get(), "slotPrintPreviewRequested", Q_ARG(QPrinter*, &mainWindow.mPrinter));
    ASSERT_EQ(log.requests.size(), 1);
    EXPECT_EQ(log.requests[0].text, QStringLiteral("Paper is too small to print."));
    // The size must be checked before painting on the printer starts, as that is what would create
    // the file.
    EXPECT_FALSE(QFile::exists(pdf));
}
} // namespace
