// The group statistics CSV export: read back by Python's csv module, with the runs in the set-up order,
// the shown columns only, Latin-1 bytes and CR LF line ends; read-only and unwritable targets.
#include "PanelFixtures.h"
#include "support/TFileSizeLimit.h"

#include "stats/TStatRunItemPanel.h"
#include "stats/TStatRunItemSetupDialog.h"
#include "stats/TStatRunItemTableView.h"

#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace
{
// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// with text that is not empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Python's csv with skipinitialspace drops the blanks that start a cell.
QString leadingBlanksRemoved(QString text)
{
    while (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    return text;
}

// Returns void because ASSERT_TRUE needs that. A failed open ends this helper only, and the
// calling test goes on. The bytes reach the file when it closes at the end of the scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Adds a temporary folder, a target path and a panel showing the group to the base fixture. The
// base SetUp has to run first, as the panel is built from its window and group. Being a member of
// the derived class, the panel is destroyed before the base's members.
class GroupStatsCsv : public EightRunGroup
{
protected:
    void SetUp() override
    {
        EightRunGroup::SetUp();
        ASSERT_TRUE(folder.isValid());
        target = folder.filePath(QStringLiteral("stats.csv"));
        panel = std::make_unique<TStatRunItemPanel>(mainWindow.window());
        panel->slotCurrentGroupChanged(&group);
        panel->view()->applyShowFlags(true);
    }
    // Exports with the save question answered by the target; the other questions keep their default.
    void exportTo(const QString& path, TDialogLog& log)
    {
        // The path is captured by value because the handler stays in the log after this call
        // returns.
        log.answer = [path](TDialogRunner::Request& request) {
            if (request.kind == TDialogRunner::Kind::SaveFile)
                request.answer = path;
            return 1;
        };
        panel->slotExportCSV();
    }

    QTemporaryDir folder;
    QString target;
    std::unique_ptr<TStatRunItemPanel> panel;
};

TEST_F(GroupStatsCsv, PythonReadsTheRunsInSetupOrderWithTheShownColumns)
{
    // The set-up dialog moves run 6 above run 1 and clears the Date flag; a move above the Show row
    // snaps back.
    TDialogLog log;
    log.answer = [](TDialogRunner::Request& request) {
        auto* dialog = qobject_cast<TStatRunItemSetupDialog*>(request.dialog);
        if (!dialog)
            return 0;
        QHeaderView* header = dialog->view()->verticalHeader();
        EXPECT_TRUE(header->sectionsMovable());
        // Row 0 is the Show row, so run 6 is row 6 and lands just below it. The second move tries
        // to put run 2, by then third below Show, on top; it must leave no trace in the order
        // expected later.
        header->moveSection(6, 1);
        header->moveSection(3, 0);
        dialog->view()->statModel()->item(0, 2)->setCheckState(Qt::Unchecked);
        return 1;
    };
    panel->slotShowSetup();
    ASSERT_EQ(log.requests.size(), 1);
    EXPECT_EQ(log.requests[0].title, QStringLiteral("Group Stats Setup"));
    EXPECT_TRUE(panel->view()->isColumnHidden(2));
    EXPECT_FALSE(panel->view()->isColumnHidden(4));

    TDialogLog saveLog;
    exportTo(target, saveLog);
    // value(0) yields an empty request if none was logged, so a missing question fails the check
    // instead of reading out of range.
    EXPECT_EQ(saveLog.requests.value(0).title, QStringLiteral("Export CSV"));
    EXPECT_EQ(saveLog.requests.value(0).filter, QStringLiteral("CSV Files (*.csv)"));
    EXPECT_EQ(mainWindow.lastDirectory(), folder.path());

    // What Python must read, from the model's values by run, independent of the rows' positions.
    const QStringList statNames = {QStringLiteral("Live"), QStringLiteral("MeanFSC"), QStringLiteral("Events")};
    // The file has "  Well " with two leading blanks; Python drops those but keeps the one at the
    // end. Date is left out because its column is hidden.
    QJsonArray columns = {QStringLiteral("Well "), QStringLiteral("Sample ID ")};
    // Statistics start at column 4, after well, sample, date and the Run Stats flag. Line breaks
    // in a header count as blanks.
    for (int c = 4; c < table->columnCount(); ++c)
        columns.append(leadingBlanksRemoved(table->headerData(c, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QLatin1Char(' '))));
    QJsonArray rows;
    // Zero-based run indices: 5 is run 6, now ahead of run 1.
    const QList<int> order = {5, 0, 1, 2, 3, 4, 6, 7};
    for (int k : order)
    {
        QString sample = sampleIds()[k];
        // The Greek alpha has no Latin-1 code, so the export has to write a question mark for it.
        sample.replace(QChar(0x03b1), QLatin1Char('?'));
        QJsonArray row = {QStringLiteral("A0%1").arg(k + 1), sample};
        for (const QString& stat : statNames)
        {
            const QVariant value = table->valueAt(items[k], stat);
            EXPECT_TRUE(value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int) << stat.toStdString();
            row.append(value.toDouble());
        }
        rows.append(row);
    }
    const QJsonObject expected{
        {QStringLiteral("header"),
         QJsonArray{QStringLiteral("Current Date: ") + QDate::currentDate().toString(QStringLiteral("dd-MMM-yyyy")),
                    QStringLiteral("Instrument Serial Number: QX-4713"), QStringLiteral("Software Name: Quorla"),
                    QStringLiteral("Version Number: 3.1")}},
        {QStringLiteral("columns"), columns},
        {QStringLiteral("rows"), rows}};
    const QString expectedPath = folder.filePath(QStringLiteral("expected.json"));
    writeFile(expectedPath, QJsonDocument(expected).toJson());

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUORLA_GROUP_CSV_CHECK), target, expectedPath});
    // Also false when the interpreter cannot be started, so the exit code is read only after a
    // finished run.
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardOutput().toStdString()
                                    << python.readAllStandardError().toStdString();

    const QByteArray bytes = readAll(target);
    // Checks the raw bytes, since a parser hides the quoting. The name with a comma is quoted
    // after its leading blank, and the e with diaeresis is the single byte EB, where UTF-8 would
    // use two.
    EXPECT_TRUE(bytes.contains(" \"Smith, J.\","));
    EXPECT_TRUE(bytes.contains(" Zo\xeb 3,"));
    // "Current Date: " cannot match here, as a colon follows the word and not a blank and a comma.
    EXPECT_FALSE(bytes.contains("Date ,"));
}

TEST_F(GroupStatsCsv, HeaderTextsWithCommasAreQuotedAndStatsFollowTheirShowFlags)
{
    stats().addStat(QStringLiteral("CD4, CD8"), nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false,
                    QString(), -1);
    settle();
    panel->view()->applyShowFlags(true);
    const QByteArray withStats = panel->csvBytes();
    EXPECT_TRUE(withStats.contains(" \"CD4, CD8 Count")) << withStats.toStdString();
    // The Run Stats flag off: no stat column remains.
    table->item(0, 3)->setCheckState(Qt::Unchecked);
    panel->view()->applyShowFlags(true);
    const QList<QByteArray> lines = panel->csvBytes().split('\n');
    ASSERT_GT(lines.size(), 7);
    EXPECT_EQ(lines[6], QByteArray("  Well ,  Sample ID ,  Date ,\r"));
    EXPECT_EQ(lines[7], QByteArray(" A01, Donor 1, ,\r")) << "a run without $DATE has no date";
}

TEST_F(GroupStatsCsv, ANonAnalysedGroupExportsTheHeaderBlockAndAnEmptyHeaderLine)
{
    TGroup plain;
    panel->slotCurrentGroupChanged(&plain);
    // The panel does not keep a group that is not analysed: its current group is null and the view
    // falls back to the default model.
    EXPECT_EQ(panel->currentGroup(), nullptr);
    EXPECT_EQ(panel->view()->statModel(), panel->view()->defaultModel());
    const QByteArray bytes = panel->csvBytes();
    // The date is matched by its prefix only; the rest of the block is compared exactly. Of the
    // four closing line ends, the first ends the version line, two are the empty lines and the
    // last ends the empty column line.
    EXPECT_TRUE(bytes.startsWith("Current Date: "));
    EXPECT_TRUE(bytes.endsWith("Instrument Serial Number: \r\nSoftware Name: Quorla\r\nVersion Number: 3.1"
                               "\r\n\r\n\r\n\r\n"))
        << bytes.toStdString();
}

TEST_F(GroupStatsCsv, AReadOnlyTargetIsMadeWritableAndOverwritten)
{
    writeFile(target, "old contents\r\n");
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    TDialogLog log;
    exportTo(target, log);
    // One request means that only the save question appeared, with no warning after it. On failure
    // the logged texts are printed.
    EXPECT_EQ(log.requests.size(), 1) << log.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(readAll(target).startsWith("Current Date: "));
    EXPECT_TRUE(QFileInfo(target).permissions() & QFileDevice::WriteOwner);
}

TEST_F(GroupStatsCsv, ATargetThatCannotBeWrittenKeepsTheOldFileAndWarns)
{
    writeFile(target, "old contents\r\n");
    // Files may grow to 64 bytes only: the export's writes fail.
    TDialogLog log;
    {
        // The old 14 bytes fit into the limit, but the export does not: its first three lines
        // alone take at least 27 + 28 + 23 = 78 bytes. The inner scope ends the limit before the
        // results are read.
        const TFileSizeLimit small(64);
        ASSERT_TRUE(small.isSet());
        exportTo(target, log);
    }

    EXPECT_EQ(readAll(target), QByteArray("old contents\r\n"));
    ASSERT_EQ(log.requests.size(), 2);
    EXPECT_EQ(log.requests[1].kind, TDialogRunner::Kind::Message);
    EXPECT_EQ(log.requests[1].title, QStringLiteral("Quorla - Plate 7"));
    EXPECT_EQ(log.requests[1].text, QStringLiteral("Selected CSV file could not be written."));
    // The failed export may leave no temporary or partial file beside the target.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("stats.csv")});
}

TEST_F(GroupStatsCsv, ATargetInAMissingFolderCannotBeOpened)
{
    TDialogLog log;
    exportTo(folder.filePath(QStringLiteral("missing/stats.csv")), log);
    ASSERT_EQ(log.requests.size(), 2);
    // A failure to open has its own message, distinct from the one for a failed write, and the
    // missing folder is not created for the export.
    EXPECT_EQ(log.requests[1].text, QStringLiteral("Selected CSV file could not be opened."));
}
} // namespace
