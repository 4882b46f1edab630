// The sample run's rules: single-sample positions and IDs, the termination count field, AutoSave names,
// the compensation cells pushed in link mode and the result CSV's statistics texts.
#include "TAcqManagerFixture.h"
#include "acq/TAcqManager.h"
#include "acq/TAcqPrepareDialog.h"
#include "acq/TAcqRunControls.h"
#include "kit/TSettings.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "model/TSession.h"

#include "CPlenwickAssayEngine.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "runner/CZarvoProtocol.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace
{
// Each parameter pairs a sample counter, counted from 1, with the plate position expected for it.
class SingleSamplePosition : public testing::TestWithParam<std::tuple<int, const char*>>
{
};

// The position follows from the counter less one, taken modulo 96 and split into rows of twelve.
// Counter 200 gives 199, which leaves 7 after two full plates: the eighth cell of row A, A08.
// Counter 96 gives 95, seven full rows and eleven, so H12.
TEST_P(SingleSamplePosition, CountsRowByRowAndStartsAgainAfterH12)
{
    const auto [counter, position] = GetParam();
    EXPECT_EQ(TAcqManager::singleSamplePosition(counter), QLatin1String(position));
}

// The values sit on the edges: the last column of a row and the first of the next (12, 13), and
// the last position of a plate and the first after it (96, 97).
INSTANTIATE_TEST_SUITE_P(Counters, SingleSamplePosition,
                         testing::Values(std::make_tuple(1, "A01"), std::make_tuple(12, "A12"),
                                         std::make_tuple(13, "B01"), std::make_tuple(96, "H12"),
                                         std::make_tuple(97, "A01"), std::make_tuple(200, "A08")));

// The parameters are the ID in the field, the counter of the coming sample and the ID expected to
// be used for it.
class SingleSampleId : public testing::TestWithParam<std::tuple<const char*, int, const char*>>
{
};

// With counter 5, a default that carries a lower number is stale and moves on to "Sample #5". A
// higher number, such as 7, cannot come from an earlier sample and is kept as the user's own text.
// An empty field gets the default.
TEST_P(SingleSampleId, ReplacesOnlyAnEarlierSamplesDefault)
{
    const auto [id, counter, expected] = GetParam();
    EXPECT_EQ(TAcqManager::singleSampleId(QLatin1String(id), counter), QLatin1String(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Ids, SingleSampleId,
    testing::Values(std::make_tuple("Sample #3", 5, "Sample #5"), std::make_tuple("Sample #7", 5, "Sample #7"),
                    std::make_tuple("Sample #5", 5, "Sample #5"), std::make_tuple("", 5, "Sample #5"),
                    // Only the program's own default is replaced; the rule is case-sensitive.
                    std::make_tuple("sample #3", 5, "sample #3"), std::make_tuple("Sample #B2", 5, "Sample #B2"),
                    std::make_tuple("Liver 4", 5, "Liver 4")));

class TerminationCountField : public testing::TestWithParam<std::tuple<int, int>>
{
};

// A value outside the range is not moved to the nearest bound: 99 becomes 5000, not 100, and
// 200001 becomes 5000, not 200000. The bounds 100 and 200000 themselves are accepted.
TEST_P(TerminationCountField, FallsBackTo5000OutsideTheRange)
{
    const auto [typed, count] = GetParam();
    EXPECT_EQ(TAcqManager::clampTerminationCount(typed), count);
}

INSTANTIATE_TEST_SUITE_P(Counts, TerminationCountField,
                         testing::Values(std::make_tuple(99, 5000), std::make_tuple(100, 100),
                                         std::make_tuple(1000, 1000), std::make_tuple(200000, 200000),
                                         std::make_tuple(200001, 5000), std::make_tuple(0, 5000),
                                         std::make_tuple(-100, 5000)));

class AutoSaveName : public testing::TestWithParam<std::tuple<const char*, int, const char*>>
{
};

// The temporary folder is new for each case, so every name is free and only the naming itself is
// compared. The folder is part of the expected path because the copy has to land beside the
// session file.
TEST_P(AutoSaveName, DropsOnlyAFinalFcsExtension)
{
    const auto [session, count, expected] = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(TAcqManager::autoSaveFileName(dir.filePath(QLatin1String(session)), count),
              dir.filePath(QLatin1String(expected)));
}

// The count is padded to at least three digits and never cut, so 1 becomes 001 and 1234 stays
// whole. The copy's extension is in capitals even when the session's is not. An ending such as
// .dat or .bak is not an FCS extension and stays in the name, even with .fcs before it.
INSTANTIATE_TEST_SUITE_P(Names, AutoSaveName,
                         testing::Values(std::make_tuple("session.FCS", 1, "session_001.FCS"),
                                         std::make_tuple("session.fcs", 10, "session_010.FCS"),
                                         std::make_tuple("session.dat", 1, "session.dat_001.FCS"),
                                         std::make_tuple("session.fcs.bak", 7, "session.fcs.bak_007.FCS"),
                                         std::make_tuple("session.FCS", 1234, "session_1234.FCS")));

// A taken name gets a second number that starts at 2. With session_001 and session_001_2 present,
// count 1 goes on to session_001_3, while count 2 has a free name of its own and needs no second
// number.
TEST(AutoSaveName, NeverNamesAFileThatExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString session = dir.filePath(QStringLiteral("session.FCS"));
    // The files stay empty, since their existence alone must block the name. Each is closed when
    // its pass through the loop ends.
    for (const char* taken : {"session_001.FCS", "session_001_2.FCS"})
    {
        QFile file(dir.filePath(QLatin1String(taken)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(TAcqManager::autoSaveFileName(session, 1), dir.filePath(QStringLiteral("session_001_3.FCS")));
    EXPECT_EQ(TAcqManager::autoSaveFileName(session, 2), dir.filePath(QStringLiteral("session_002.FCS")));
}

// The instrument settings table's compensation cells carry matrix roles: column role 34, row role 35.
TEST(LinkCompensationCells, WalksTheCompensationColumnsOfTheRow)
{
    // Cells before column 35 and after 124 carry roles too, as a test of the range: they are not pushed.
    QStandardItemModel model(2, 133);
    // Each entry is the table column, then the matrix column and the matrix row stored in that
    // cell.
    const QList<std::tuple<int, int, int>> cells = {{20, 7, 7}, {34, 1, 1}, {35, 1, 0}, {36, 2, 0},
                                                    {80, 3, 5},  {124, 8, 9}, {125, 4, 4}};
    for (const auto& [column, matrixColumn, matrixRow] : cells)
    {
        // setItem hands the item to the model, which deletes it, so nothing here frees it.
        auto* item = new QStandardItem;
        item->setData(matrixColumn, 34);
        item->setData(matrixRow, 35);
        model.setItem(1, column, item);
    }
    // In each point x is the matrix column and y the matrix row. Table columns 35 and 124 both
    // count as inside the range, and the points come in the order of the table columns.
    EXPECT_EQ(TAcqManager::compensationCells(&model, 1),
              (QList<QPoint>{QPoint(1, 0), QPoint(2, 0), QPoint(3, 5), QPoint(8, 9)}));
    // Another row has none.
    EXPECT_TRUE(TAcqManager::compensationCells(&model, 0).isEmpty());
}

TEST(LinkCompensationCells, SkipsCellsWithoutBothRolesOrWithAMissingChannel)
{
    // The table ends at column 59, well before 124, so the walk also has to stop at the model's
    // own last column.
    QStandardItemModel model(1, 60);
    auto* onlyColumn = new QStandardItem;
    onlyColumn->setData(3, 34);
    model.setItem(0, 40, onlyColumn);
    auto* onlyRow = new QStandardItem;
    onlyRow->setData(3, 35);
    model.setItem(0, 41, onlyRow);
    // A matrix index of -1 stands for a channel that is not there, so the cell is dropped although
    // both roles are set.
    auto* missing = new QStandardItem;
    missing->setData(-1, 34);
    missing->setData(2, 35);
    model.setItem(0, 42, missing);
    // The one valid cell has matrix column 0: zero is a real index, and a check that dropped it
    // together with the negative ones would fail here.
    auto* sound = new QStandardItem;
    sound->setData(0, 34);
    sound->setData(4, 35);
    model.setItem(0, 43, sound);
    // A plain text cell (no roles at all) is no element (0, 0).
    model.setItem(0, 44, new QStandardItem(QStringLiteral("---")));

    // A role that was never set yields an invalid QVariant, which converts to 0. The walk must
    // therefore ask whether the role is present, or the plain text cell would turn up as the point
    // (0, 0).
    EXPECT_EQ(TAcqManager::compensationCells(&model, 0), (QList<QPoint>{QPoint(0, 4)}));
}

TEST(LinkCompensationCells, ToleratesShortTablesAndNoRows)
{
    // Thirty columns end before the first compensation column, 35, so there is nothing to walk.
    QStandardItemModel narrow(1, 30);
    EXPECT_TRUE(TAcqManager::compensationCells(&narrow, 0).isEmpty());
    QStandardItemModel empty(0, 133);
    // Row -1 is what a caller holds when no row is found. It gives an empty list, as a null model
    // does.
    EXPECT_TRUE(TAcqManager::compensationCells(&empty, -1).isEmpty());
    EXPECT_TRUE(TAcqManager::compensationCells(nullptr, 0).isEmpty());
}

// The pair holds the headers first and the values second, in the same column order, so that they
// line up in the CSV. A text with a comma or a quotation mark is put in quotation marks and its
// inner marks are doubled.
TEST(CsvStatDetails, QuotesTextsThatWouldSplitTheRow)
{
    // Only row 1 gets values; the details must come from the row asked for and not from the first
    // one.
    QStandardItemModel model(2, 7);
    // The first four columns are the sample's own and no statistics, so of these seven only the
    // last three appear in the result. Line breaks in headers become blanks.
    model.setHorizontalHeaderLabels({QStringLiteral("Sample\nNumber"), QStringLiteral("ID"), QStringLiteral("x"),
                                     QStringLiteral("y"), QStringLiteral("Count\nLive, gated"),
                                     QStringLiteral("Mean\nGRN-B"), QStringLiteral("Region \"R1\"")});
    const QStringList values = {QStringLiteral("1"), QStringLiteral("A01"), QString(), QString(),
                                QStringLiteral("1,204"), QStringLiteral("88.5"), QStringLiteral("say \"hi\"")};
    for (int column = 0; column < values.size(); ++column)
        model.setItem(1, column, new QStandardItem(values[column]));

    const QPair<QString, QString> details = TAcqManager::csvStatDetails(&model, 1);
    // Each entry has a blank before it and a comma after it, the last one too. "Mean GRN-B" needs
    // no quotation marks, because its line break has already become a blank.
    EXPECT_EQ(details.first, QStringLiteral(" \"Count Live, gated\", Mean GRN-B, \"Region \"\"R1\"\"\","));
    EXPECT_EQ(details.second, QStringLiteral(" \"1,204\", 88.5, \"say \"\"hi\"\"\","));
}

TEST(CsvStatDetails, EmptyWithoutStatisticColumnsOrRow)
{
    // Four columns are just the leading ones, so no statistic is left and both texts are empty,
    // without a stray blank or comma.
    QStandardItemModel model(1, 4);
    EXPECT_EQ(TAcqManager::csvStatDetails(&model, 0), (QPair<QString, QString>()));
    EXPECT_EQ(TAcqManager::csvStatDetails(&model, -1), (QPair<QString, QString>()));
}

// Single samples on the single-tube instrument: a new session file through the preparation dialog, adjust
// settings ended with Next Step, then each sample acquired to its count and saved by the user.
class AcqSample : public TAcqManagerFixture
{
protected:
    // The folder setting is written before a test opens the preparation dialog, so that session
    // files go to the fixture's temporary folder and not to one left over from an earlier run.
    void SetUp() override
    {
        TAcqManagerFixture::SetUp();
        build("tube");
        ASSERT_TRUE(mManager->isSingleSampleMode());
        TSettings settings;
        settings.setValue(QStringLiteral("LastDataSetDir"), mFolder.path());
    }

    // Acquires one sample of count events and leaves it pending.
    void acquire(int count)
    {
        // Setting the text from code does not make a line edit emit editingFinished, so the slot
        // is called by hand. Without it the manager would keep the earlier termination count.
        controls()->mTotalCountEdit->setText(QString::number(count));
        mManager->slotTerminationCountEditingFinished();
        mManager->slotBtnStartAcquisitionClicked();
        // The start is awaited before the end, so the second wait is sure to see this sample's
        // run. A failed ASSERT returns only from this helper; the calling test goes on.
        ASSERT_TRUE(runUntil([this] { return mManager->isProtocolRunning(); }));
        ASSERT_TRUE(runUntil([this] { return mManager->isSamplePending() && !mManager->isProtocolRunning(); }));
    }

    TAcqRunControls* controls() const { return mManager->runControls(); }
    CZarvoFCSSession* fcsSession() const { return mManager->assayEngine()->GetActiveFCSSession(); }
    QString status() const { return mWindow->statusBar()->currentMessage(); }
    QString well() const
    {
        QString name;
        mManager->assayEngine()->GetCurrentWellNo(name);
        return name;
    }
    QString errors() const
    {
        QString text;
        mManager->assayEngine()->GetAllLogEntries(ZarvoLogError, text);
        return text;
    }
    // The keyword of a stored data set; nothing when the data set lacks it.
    std::optional<QString> keyword(int dataset, const QString& name) const
    {
        QString value;
        // GetKeywordValue returns 0 on success. The optional keeps a missing keyword apart from
        // one that is present but empty, a difference the count gate check relies on.
        if (fcsSession()->GetKeywordValue(dataset, name, value) != 0)
            return std::nullopt;
        return value;
    }
};

TEST_F(AcqSample, ASavedSampleCarriesItsKeywordsAndIsReadBackIntoTheSession)
{
    openSession(QStringLiteral("session.fcs"));
    acquire(400);
    EXPECT_EQ(controls()->mSampleIdEdit->text(), QStringLiteral("Sample #1"));
    EXPECT_EQ(well(), QStringLiteral("A01"));
    // An acquired sample is only pending: the file has no data set until the save button's slot
    // runs.
    EXPECT_EQ(fcsSession()->GetNumDatasets(), 0);

    mManager->slotBtnSaveCurrentSampleClicked();
    EXPECT_FALSE(mManager->isSamplePending());
    ASSERT_EQ(fcsSession()->GetNumDatasets(), 1);
    // Without a count gate the keyword is there, empty (FCS writes an empty value as one blank).
    ASSERT_TRUE(keyword(0, QStringLiteral("ZRV$COUNTGATE")).has_value());
    EXPECT_EQ(keyword(0, QStringLiteral("ZRV$COUNTGATE"))->trimmed(), QString());
    EXPECT_EQ(keyword(0, QStringLiteral("ZRV$TERMCOUNT")), QStringLiteral("400"));
    EXPECT_EQ(keyword(0, QStringLiteral("ZRV$SAMPLEID")), QStringLiteral("Sample #1"));

    // The session item holds the run read back, the analysed group shows it.
    TSession* session = mManager->session();
    ASSERT_EQ(session->groupItems().size(), 1);
    TRunItem* run = session->groupItems().first()->runItem();
    ASSERT_NE(run, nullptr);
    // Exactly the events counted: none of those that came in while the acquisition stopped.
    EXPECT_EQ(run->eventCount(), 400);
    EXPECT_EQ(keyword(0, QStringLiteral("$TOT")), QStringLiteral("400"));
    EXPECT_EQ(run->keyword(QStringLiteral("ZRV$TERMCOUNT")), QStringLiteral("400"));
    ASSERT_EQ(mManager->analysedGroup()->analysedItems().size(), 1);
    EXPECT_EQ(mManager->analysedGroup()->analysedItems().last()->runItem(), run);
    EXPECT_EQ(mManager->analysedGroup()->currentItem(), nullptr)
        << "storing a sample chooses no 100 % reference";
    // The default ID is left behind; the next sample counts on.
    EXPECT_EQ(controls()->mSampleIdEdit->text(), QString());
    EXPECT_EQ(controls()->mTotalCountEdit->text(), QStringLiteral("400"));
    EXPECT_EQ(mManager->assayEngine()->GetSampleCounter(), 2);
    // AutoSave is not switched on in this test, so saving must not leave a separate copy beside
    // the session.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("session_001.FCS"))));

    // A different count shows that the second data set takes its own termination count and not the
    // first one's 400.
    acquire(300);
    EXPECT_EQ(controls()->mSampleIdEdit->text(), QStringLiteral("Sample #2"));
    EXPECT_EQ(well(), QStringLiteral("A02"));
    mManager->slotBtnSaveCurrentSampleClicked();
    ASSERT_EQ(fcsSession()->GetNumDatasets(), 2);
    // Data sets are counted from 0, so the second sample is number 1.
    EXPECT_EQ(keyword(1, QStringLiteral("ZRV$TERMCOUNT")), QStringLiteral("300"));
    EXPECT_EQ(keyword(1, QStringLiteral("$TOT")), QStringLiteral("300"));
    EXPECT_EQ(session->groupItems().size(), 2);
}

TEST_F(AcqSample, AutoSaveWritesTheSampleAsFcs20WithTheSameEventsAndNeverOverwrites)
{
    openSession(QStringLiteral("session.fcs"));
    // A file of that name is in the way; it stays as it is.
    const QString taken = path(QStringLiteral("session_001.FCS"));
    {
        // The inner block closes the file, which puts its bytes on disk before the manager looks
        // for a free name.
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not this");
    }
    acquire(300);
    controls()->mAutoSaveFcs2Check->setChecked(true);
    mManager->slotBtnSaveCurrentSampleClicked();

    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not this"));
    const QString copy = path(QStringLiteral("session_001_2.FCS"));
    CZarvoFCSFile saved;
    ASSERT_EQ(saved.Open(copy, ZarvoRead), 0) << qPrintable(saved.GetLastProblem()) << qPrintable(errors());
    ASSERT_EQ(saved.GetNumDatasets(), 1);
    // The data set has to be parsed before its keywords can be asked for.
    ASSERT_EQ(saved.ParseDataset(0), 0);
    QString total;
    EXPECT_EQ(saved.GetKeywordValue(QStringLiteral("$TOT"), total), 0);
    // Reading the keywords moves the file position, so it goes back to the start to get the raw
    // bytes, whose first six name the FCS version.
    saved.seek(0);
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("FCS2.0"));

    // The copy is the stored run as FCS 2.0: the same events through the same channel conversion.
    TRunItem* run = mManager->session()->groupItems().first()->runItem();
    ASSERT_EQ(run->eventCount(), 300);
    EXPECT_EQ(total, QStringLiteral("300"));
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    QByteArray text;
    ASSERT_GT(run->writeFcs2(&expected, text, false), 0);
    // The comparison covers the whole file, header and text included. Inside EXPECT_TRUE a
    // mismatch does not print both binary contents.
    EXPECT_TRUE(bytes == expected.data());
    EXPECT_TRUE(errors().isEmpty()) << qPrintable(errors());
}

TEST_F(AcqSample, AnAutoSaveThatCannotBeWrittenIsReportedAndTheSampleStaysStored)
{
    // The folder "gone" is never made. QFile::exists reports false for a link whose target is
    // missing, so the name passes as free, and opening it for writing then fails.
    openSession(QStringLiteral("session.fcs"));
    // A link to nowhere holds the copy's name: it looks free, but cannot be created.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone/nowhere.FCS")), path(QStringLiteral("session_001.FCS"))));
    acquire(200);
    controls()->mAutoSaveFcs2Check->setChecked(true);
    mManager->slotBtnSaveCurrentSampleClicked();

    // The data set is stored whatever becomes of the extra copy, so a failed AutoSave costs the
    // user no sample.
    EXPECT_EQ(fcsSession()->GetNumDatasets(), 1);
    EXPECT_EQ(mManager->session()->groupItems().size(), 1);
    EXPECT_TRUE(errors().contains(QStringLiteral("AutoSave FCS 2.0 file"))) << qPrintable(errors());
    EXPECT_TRUE(status().startsWith(QStringLiteral("AutoSave FCS 2.0 file"))) << qPrintable(status());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("gone/nowhere.FCS"))));
}

TEST_F(AcqSample, NoSampleStartsWithoutAnAdjustedSession)
{
    mManager->slotBtnStartAcquisitionClicked();
    EXPECT_FALSE(mManager->isSamplePending());
    EXPECT_FALSE(mManager->isProtocolRunning());
    // Saving without a pending sample stores nothing.
    mManager->slotBtnSaveCurrentSampleClicked();
    EXPECT_EQ(mManager->session(), nullptr);
}
TEST_F(AcqSample, TheCountFieldSetsTheTerminationCountWithinItsRange)
{
    // An empty field counts as out of range and gives 5000, as 250000 does.
    const std::pair<const char*, int> cases[] = {{"150", 150}, {"200000", 200000}, {"250000", 5000}, {"", 5000}};
    for (const auto& [typed, count] : cases)
    {
        controls()->mTotalCountEdit->setText(QLatin1String(typed));
        mManager->slotTerminationCountEditingFinished();
        EXPECT_EQ(mManager->terminationCount(), count) << typed;
    }
}

TEST_F(AcqSample, TheSampleLoaderSavesThePendingSampleStartsTheNextAndEndsItsAcquisition)
{
    // Without a session the loader does nothing.
    mManager->slotAutoLoaderStateChanged(true);
    EXPECT_FALSE(mManager->isProtocolRunning());

    openSession(QStringLiteral("session.fcs"));
    acquire(200);
    // The next sample would run long: only the loader ends it.
    controls()->mTotalCountEdit->setText(QStringLiteral("200000"));
    mManager->slotTerminationCountEditingFinished();
    // The state true does two things in order: it saves the pending sample and then starts the
    // next. The data set count has already risen when the slot returns.
    mManager->slotAutoLoaderStateChanged(true);
    EXPECT_EQ(fcsSession()->GetNumDatasets(), 1);
    EXPECT_EQ(keyword(0, QStringLiteral("$TOT")), QStringLiteral("200"));
    ASSERT_TRUE(runUntil([this] { return mManager->isRefreshTimerRunning(); }));
    CZarvoProtocol* sampling = mManager->currentProtocol();
    ASSERT_NE(sampling, nullptr);
    // The loader must act during the acquiring step for this test to mean anything, so the wait
    // goes by the step's description and not just by the protocol running.
    ASSERT_TRUE(runUntil([sampling] {
        QString step;
        sampling->GetStepDescription(step);
        return step.startsWith(QLatin1String("Acquiring"));
    }));

    // Pulled down while acquiring: the sample ends before its count and waits to be saved.
    mManager->slotAutoLoaderStateChanged(false);
    ASSERT_TRUE(runUntil([this] { return mManager->isSamplePending() && !mManager->isProtocolRunning(); }));
    // Fewer events than the 200000 asked for show that the loader ended the sample and not the
    // count.
    EXPECT_LT(mManager->gatedCount(), 200000);
    EXPECT_EQ(fcsSession()->GetNumDatasets(), 1);
    EXPECT_EQ(well(), QStringLiteral("A02"));
}
} // namespace
