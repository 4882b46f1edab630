// The heat-map statistics CSV: the exact file of a plate, sectors, log display, quoting, replacing and
// failures that leave the old file.
#include "PlateFixture.h"

#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "kit/TDialogRunner.h"
#include "kit/TPlainMainWindow.h"

#include "../../support/TTraceRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}
}

class HeatmapCsv : public Plate
{
protected:
    QString path(const QString& name = QStringLiteral("heat.csv")) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(HeatmapCsv, PlateExportIsTheSeventeenLines)
{
    addWell("A01", 40, "S1");
    addWell("A02", 80, "S2");
    show();
    view.writeHeatmapCsv(path());
    // The whole file is compared as bytes, so the line order, the empty gate fields, the blank
    // separators and the final line feed all count. Max is the larger of the two wells, 80; 100 %
    // of it gives ThreshMax 80 and 0 % gives ThreshMin 0.
    EXPECT_EQ(readAll(path()), QByteArray("Heatmap Statistics\n"
                                          "\n"
                                          "Group Name,Plate1\n"
                                          "Stat Type,Percent\n"
                                          "Parameter,GRN-B-HLin\n"
                                          "Stat Gate,\n"
                                          "Control Gate,\n"
                                          "Log Display,0\n"
                                          "Max,80\n"
                                          "ThreshMax %,100\n"
                                          "ThreshMax,80\n"
                                          "ThreshMin %,0\n"
                                          "ThreshMin,0\n"
                                          "\n"
                                          "Well,Value,Units,Control Well,Sample ID,File\n"
                                          "A01,40,%,0,S1,Run1.fcs\n"
                                          "A02,80,%,0,S2,Run1.fcs\n"));
}

TEST_F(HeatmapCsv, LogDisplayCommasAndThresholds)
{
    method.setLogDisplay(true);
    // The sample ID holds a comma and double quotes, the characters that force a CSV field into
    // quotes.
    addWell("B03", 12.5, "Donor, 7 \"b\"");
    // The 50 is the maximum behind the thresholds expected below: 90 % of 50 is 45 and 20 % of 50
    // is 10, not shares of the well's own 12.5.
    show(50);
    group->setRangeTop(90);
    group->setRangeBottom(20);
    view.writeHeatmapCsv(path());
    const QList<QByteArray> lines = readAll(path()).split('\n');
    // Stops the test before the indexing up to lines[15] when the file is short or missing.
    ASSERT_GE(lines.size(), 16);
    EXPECT_EQ(lines[7], "Log Display,1");
    EXPECT_EQ(lines[9], "ThreshMax %,90");
    EXPECT_EQ(lines[10], "ThreshMax,45");
    EXPECT_EQ(lines[12], "ThreshMin,10");
    // Log display changes the column title but not the number, which is still written as 12.5 in
    // the next line.
    EXPECT_EQ(lines[14], "Well,log Value,Units,Control Well,Sample ID,File");
    // The field is enclosed in quotes and each quote inside it is doubled, so "b" becomes ""b"".
    EXPECT_EQ(lines[15], "B03,12.5,%,0,\"Donor, 7 \"\"b\"\"\",Run1.fcs");
}

TEST_F(HeatmapCsv, SectorExportWritesOnlyFlaggedSectorsInOrder)
{
    TAnalysisMethod methods[3];
    std::vector<std::unique_ptr<TPlateRun>> sectorRuns;
    auto* list = new THeatMapGroupList;
    groupModel.appendTopLevelItem(list);
    // The three sectors have to be there before the loop fetches them with heatMapGroupAt(0) to
    // heatMapGroupAt(2).
    list->setNumDisplayedGroups(3);
    QList<TAnalysedGroup*> groups;
    for (int i = 0; i < 3; ++i)
    {
        auto* g = new TAnalysedGroup;
        g->setName(0, QStringLiteral("G%1").arg(i + 1));
        groupModel.appendTopLevelItem(g);
        g->setAnalysisMethod(&methods[i]);
        sectorRuns.push_back(std::make_unique<TPlateRun>());
        sectorRuns.back()->setRow(0);
        sectorRuns.back()->setColumn(i);
        // Sector i has one well in column i with the response i + 1, so a row such as A03 with 3
        // tells by itself which sector it came from.
        g->addRun(sectorRuns.back().get())->setResponse(i + 1);
        list->heatMapGroupAt(i)->setAnalysedGroup(g);
        groups.append(g);
    }
    // Flagging the first and the last sector leaves a gap, so G2 must be skipped without ending
    // the export early.
    list->heatMapGroupAt(0)->setDisplayFlag(true);
    list->heatMapGroupAt(2)->setDisplayFlag(true);
    tableModel.slotSetRootGroup(list);
    view.writeHeatmapCsv(path());
    const QList<QByteArray> lines = readAll(path()).split('\n');
    QList<QByteArray> names, rows;
    for (const QByteArray& line : lines)
    {
        if (line.startsWith("Group Name,"))
            names.append(line);
        if (line.startsWith("A0"))
            rows.append(line);
    }
    EXPECT_EQ(names, QList<QByteArray>({"Group Name,G1", "Group Name,G3"}));
    // These runs were given neither a sample ID nor a file name: the first is written as "blank",
    // the second as an empty last field.
    EXPECT_EQ(rows, QList<QByteArray>({"A01,1,%,0,blank,", "A03,3,%,0,blank,"}));

    // No flagged sector: no file.
    list->heatMapGroupAt(0)->setDisplayFlag(false);
    list->heatMapGroupAt(2)->setDisplayFlag(false);
    view.writeHeatmapCsv(path("none.csv"));
    EXPECT_FALSE(QFile::exists(path("none.csv")));
    // The groups stay in the fixture's model, which outlives the local methods array, so they let
    // go of their methods first.
    for (TAnalysedGroup* g : groups)
        g->setAnalysisMethod(nullptr);
}

TEST_F(HeatmapCsv, RewritingReplacesAndAFailureWarnsAndKeepsTheOldFile)
{
    addWell("A01", 40, "S1");
    show();
    {
        // The block closes the file before the export replaces it. The 5000 bytes are more than
        // the new export needs, so a rewrite without truncation would leave x's at the end.
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    view.writeHeatmapCsv(path());
    EXPECT_TRUE(readAll(path()).startsWith("Heatmap Statistics\n\nGroup Name,Plate1\n"));
    EXPECT_FALSE(readAll(path()).contains("xxxx"));

    // A folder in the file's place cannot be written: it is told and the folder stays.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.csv"));
    QStringList asked;
    // The handler has to be in place before the export, because it answers the warning instead of
    // a user.
    TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
        asked.append(request.title + ": " + request.text);
        return 1;
    });
    TTraceRecorder trace;
    view.writeHeatmapCsv(path("taken.csv"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("Export CSV: Sorry, ")) << asked[0].toStdString();
    EXPECT_TRUE(trace.lines.contains("*** ERROR: export CSV had errors."));
    EXPECT_TRUE(QFileInfo(path("taken.csv")).isDir());
}

namespace
{
class TCsvMainWindow : public TPlainMainWindow
{
public:
    explicit TCsvMainWindow(const QString& answer)
        : mAnswer(answer)
    {
    }
    // Hands the prepared answer back through the reference; an empty one stands for no file
    // chosen.
    void askExportCsvFileName(QString& fileName) override
    {
        ++asked;
        fileName = mAnswer;
    }
    int asked = 0;

private:
    QString mAnswer;
};
}

TEST_F(HeatmapCsv, ExportActionAsksTheMainWindowForTheFile)
{
    addWell("A01", 40, "S1");
    show();
    {
        // The view is never handed a window, so the block ends this one's life before the next
        // takes its place. With an empty name the window must still be asked once.
        TCsvMainWindow window{QString()};
        view.exportCSV();
        EXPECT_EQ(window.asked, 1);
    }
    TCsvMainWindow window(path("asked.csv"));
    view.exportCSV();
    EXPECT_TRUE(readAll(path("asked.csv")).endsWith("A01,40,%,0,S1,Run1.fcs\n"));
}
