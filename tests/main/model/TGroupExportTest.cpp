// List-mode CSV export of a group's runs, one file per run, read back by Python's csv module.
#include "AnalysedFixtures.h"
#include "SessionTestFiles.h"

#include "model/TModelNotices.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegionManager.h"
#include "support/TFullDisk.h"
#include "support/TTraceRecorder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace SessionTestFiles;

namespace
{
// The file as csv.reader sees it, whether every line ends in CR LF and every value has six decimals.
const char kReadBack[] = R"(
import csv, json, re, sys
path = sys.argv[1]
raw = open(path, 'rb').read()
lines = raw.split(b'\r\n')
with open(path, newline='') as f:
    rows = list(csv.reader(f))
n = int(sys.argv[2]) if len(sys.argv) > 2 else None
values = [v for row in rows[1:] for v in row[:n]]
print(json.dumps({
    'crlf': raw.endswith(b'\r\n') and lines[-1] == b'' and all(b'\n' not in l and b'\r' not in l for l in lines),
    'header': rows[0] if rows else [],
    'rows': [[float(v) for v in row[:n]] for row in rows[1:]],
    'rest': [row[n:] if n is not None else [] for row in rows[1:]],
    'sixDecimals': all(re.fullmatch(r'-?\d+\.\d{6}', v) for v in values),
}))
)";

// valueColumns: the parameter columns in front of the gate columns; -1 when all are values.
QJsonObject readBack(const QString& path, int valueColumns = -1)
{
    QStringList arguments = {QStringLiteral("-c"), QString::fromLatin1(kReadBack), path};
    // Without the count the script converts each column to a number. With it, the columns behind
    // the count come back as text under "rest", so an empty or non-numeric one does no harm.
    if (valueColumns >= 0)
        arguments.append(QString::number(valueColumns));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    // A script that does not start, hangs for 20 seconds or ends with an error, as on a cell that
    // is no number, gives an empty object. The callers check for that first.
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

class GroupExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT or a skip in SetUp() also keeps the test body from running.
        ASSERT_TRUE(mFolder.isValid());
        if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
            GTEST_SKIP() << "no /usr/bin/python3";
        // A run at B03 with 250 events, a run without position with two, and one without events.
        QList<DataSet> sets(3);
        sets[0].well = "B03";
        // The second channel falls by a third per event, so most of its values have no exact form
        // in six decimals and the rounding is tested.
        for (int e = 0; e < 250; ++e)
            sets[0].events.push_back({float(e) * 1.25f, 1000.0f - e / 3.0f});
        sets[1].sampleId = "Unplaced";
        // Not a plate position, so this run's file has to be named by a counter.
        sets[1].well = "nowhere";
        // 0.000001 is the smallest step six decimals can show. Written as zero it would be off by
        // 1e-6, more than the 5e-7 the comparison allows.
        sets[1].events = {{0.5f, 7.0f}, {1024.0f, 0.000001f}};
        // No events are added: the file of this run must hold the header line alone.
        sets[2].well = "C01";
        const QString path = write(mFolder.path(), QStringLiteral("runs.fcs"), build(sets));
        ASSERT_EQ(mSession.openFcsFile(path), 0) << qPrintable(mSession.lastError());
        mRuns = mSession.runItems();
        ASSERT_EQ(mRuns.size(), 3);
        // The events as they were put into the file, kept so that the export can be compared with
        // the source and not only with what the session loaded.
        mEvents = {sets[0].events, sets[1].events, sets[2].events};
        for (TRunItem* run : mRuns)
            mGroup.appendChild(new TGroupItem(run));
    }

    QList<QObject*> items() const
    {
        // The export takes plain QObjects, which lets a test slip in something that is not a group
        // item.
        QList<QObject*> list;
        for (TGroupItem* item : mGroup.groupItems())
            list.append(item);
        return list;
    }

    QStringList written() const
    {
        return QDir(mFolder.path()).entryList({QStringLiteral("*.CSV")}, QDir::Files, QDir::Name);
    }

    QTemporaryDir mFolder;
    TTraceRecorder mSink;
    // Members are destroyed in reverse order: the group goes before the session that holds the
    // runs its items refer to, and the folder goes last.
    TSession mSession;
    TGroup mGroup;
    QList<TRunItem*> mRuns;
    QList<std::vector<std::vector<float>>> mEvents;
};
} // namespace

TEST_F(GroupExport, WritesOneFilePerRunNamedByWellOrCounter)
{
    QSignalSpy progress(&mGroup, &TGroup::signalSavingProgressListMode);
    QSignalSpy texts(&mGroup, &TGroup::signalProgressTextListMode);
    QList<QObject*> list = items();
    list.insert(1, new QObject(&mGroup)); // not a group item: skipped without a number
    // The given extension is dropped before the well or counter is added: "data.csv" leads to
    // "data.B03.CSV".
    ASSERT_EQ(mGroup.exportListModeData(mFolder.path() + QStringLiteral("/data.csv"), list), 0);
    EXPECT_EQ(written(), (QStringList{"data.002.CSV", "data.B03.CSV", "data.C01.CSV"}));

    QList<int> steps;
    for (const QList<QVariant>& signal : progress)
        steps.append(signal.at(0).toInt());
    // Each run first sends its index in the list, then the index times 1000 plus the part done in
    // thousandths, every 100 events. For 250 events at index 0 that is 0, then 0, 400 and 800.
    // Index 1 is no group item and sends nothing, index 2 sends 2 and 2000, and index 3 has no
    // events and sends just 3.
    EXPECT_EQ(steps, (QList<int>{0, 0, 400, 800, 2, 2000, 3}));
    ASSERT_EQ(texts.size(), 3);
    // The total counts the whole list with the object that is skipped, so three texts run from 1
    // to 4 out of 4.
    EXPECT_EQ(texts.at(0).at(0).toString(), QStringLiteral("Saving 1 out of 4..."));
    EXPECT_EQ(texts.at(2).at(0).toString(), QStringLiteral("Saving 4 out of 4..."));

    // In the order of mRuns, not in the sorted order of written(), because r also indexes the runs
    // and their events.
    const QStringList files = {QStringLiteral("data.B03.CSV"), QStringLiteral("data.002.CSV"),
                               QStringLiteral("data.C01.CSV")};
    for (int r = 0; r < 3; ++r)
    {
        const QJsonObject csv = readBack(mFolder.path() + QLatin1Char('/') + files[r]);
        ASSERT_FALSE(csv.isEmpty()) << qPrintable(files[r]);
        EXPECT_TRUE(csv[QStringLiteral("crlf")].toBool()) << qPrintable(files[r]);
        EXPECT_TRUE(csv[QStringLiteral("sixDecimals")].toBool()) << qPrintable(files[r]);
        const TRunItem* run = mRuns[r];
        QStringList names;
        for (int p = 0; p < run->parameterCount(); ++p)
            names.append(run->parameter(p).name);
        QStringList header;
        for (const QJsonValue& name : csv[QStringLiteral("header")].toArray())
            header.append(name.toString());
        EXPECT_EQ(header, names) << qPrintable(files[r]);

        // The linear channels are the file's events; every column is the run's value to the sixth decimal.
        const QJsonArray rows = csv[QStringLiteral("rows")].toArray();
        const std::vector<std::vector<float>>& events = mEvents[r];
        // Also covers the run without events: no rows, and the loop below is not entered.
        ASSERT_EQ(size_t(rows.size()), events.size()) << qPrintable(files[r]);
        // The columns are found by name, since the run may order its parameters differently from
        // the events built above.
        const int fsc = header.indexOf(QStringLiteral("FSC-HLin"));
        const int ssc = header.indexOf(QStringLiteral("SSC-HLin"));
        ASSERT_GE(fsc, 0);
        ASSERT_GE(ssc, 0);
        const char* data = run->parameter(0).data;
        for (int e = 0; e < rows.size(); ++e)
        {
            const QJsonArray row = rows[e].toArray();
            ASSERT_EQ(row.size(), header.size());
            // 5e-7 is half of the sixth decimal, the largest error that correct rounding can
            // leave.
            EXPECT_NEAR(row[fsc].toDouble(), events[size_t(e)][0], 5e-7) << e;
            EXPECT_NEAR(row[ssc].toDouble(), events[size_t(e)][1], 5e-7) << e;
            for (int p = 0; p < header.size(); ++p)
            {
                float value;
                // The records follow each other in steps of the event size with its two lowest
                // bits cleared, 18 becoming 16 for example. The offset is computed in qsizetype so
                // that it cannot overflow an int in a large run, and memcpy reads the float
                // without needing alignment.
                std::memcpy(&value,
                            data + qsizetype(e) * (run->eventSize() & ~3) + run->parameter(p).byteOffset, 4);
                EXPECT_NEAR(row[p].toDouble(), value, 5e-7) << e << " " << p;
            }
        }
    }
}

TEST_F(GroupExport, StopsAtAFileThatExistsAlready)
{
    QFile existing(mFolder.path() + QStringLiteral("/data.B03.CSV"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    QList<TModelNotices::Notice> asked;
    // Collects the notices for as long as this object lives, so the test can check their title and
    // text.
    TModelNotices::Scoped notices([&asked](const TModelNotices::Notice& notice) { asked.append(notice); });
    // The unplaced run first: its file is written before the export stops at B03.
    QList<QObject*> list = items();
    // Now first in the list, the unplaced run gets 001 instead of the 002 above: the counter is
    // the run's place among the group items.
    list.move(1, 0);
    EXPECT_EQ(mGroup.exportListModeData(mFolder.path() + QStringLiteral("/data.CSV"), list), -1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("Duplicate File"));
    EXPECT_EQ(asked[0].text,
              QStringLiteral("Could not finish, this CSV file already existed:\n\ndata.B03.CSV"));
    // No file for C01: the export ends at the duplicate and does not go on with the runs behind
    // it. The file finished before it stays.
    EXPECT_EQ(written(), (QStringList{"data.001.CSV", "data.B03.CSV"}));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    // The file that was there is neither emptied nor appended to.
    EXPECT_EQ(existing.readAll(), QByteArray("kept"));
}

TEST_F(GroupExport, AFileThatCannotBeCreatedStopsWithATraceLine)
{
    const QString path = mFolder.path() + QStringLiteral("/no such folder/data");
    // The folder does not exist, so creating the first file, that of B03, already fails.
    EXPECT_EQ(mGroup.exportListModeData(path, items()), -1);
    EXPECT_TRUE(mSink.lines.contains(QStringLiteral("ERROR: Could not create FCS file %1.B03.CSV").arg(path)))
        << qPrintable(mSink.lines.join('\n'));
}

// A full disk: the export stops with failure and names the file and the reason; the file it was writing is
// not left behind as if it were whole.
TEST_F(GroupExport, AFullDiskStopsTheExportAndLeavesNoTruncatedFile)
{
    TFullDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "cannot mount a tmpfs (not root)";
    // The disk is full before the export begins, so the failure comes from writing the data.
    ASSERT_TRUE(disk.fill());
    const QString base = disk.filePath(QStringLiteral("data"));
    EXPECT_EQ(mGroup.exportListModeData(base, items()), -1);
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".B03.CSV")));
    // Nothing for the later runs either: the export stops at the first one.
    EXPECT_EQ(QDir(disk.path()).entryList({QStringLiteral("*.CSV")}, QDir::Files), QStringList());
    // The message starts with the full path of the file, and the system's own reason follows after
    // the colon.
    EXPECT_TRUE(mGroup.listModeError().startsWith(base + QStringLiteral(".B03.CSV: ")))
        << qPrintable(mGroup.listModeError());
    EXPECT_TRUE(mGroup.listModeError().contains(QStringLiteral("No space left on device")))
        << qPrintable(mGroup.listModeError());
    // Exactly one trace line for the whole failure, not one for each write that did not succeed.
    EXPECT_TRUE(mSink.lines.filter(QStringLiteral("ERROR writing file")).size() == 1)
        << qPrintable(mSink.lines.join('\n'));
}

// An analysed group adds, after an empty column, one column per named gate of its method: 1 for the events
// inside the gate by the item's current region bits.
TEST(GroupExportGates, AnalysedGroupsAddAColumnPerNamedGate)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "no /usr/bin/python3";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TTestRun run;
    // FSC holds the event number. The second parameter runs from 1 to 3.5, inside the region's 0
    // to 1000, so FSC alone decides and events 1, 2 and 3 are in the region.
    run.fill(6, [](int e, int p) { return p == 0 ? float(e) : float(e) * 0.5f + float(p); });
    TAnalysisMethod method;
    auto* region = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 1, 4, 0, 1000);
    method.regionManager()->setRegion(region, 2);
    region->setName(QStringLiteral("R3"));
    TGateManager* gates = method.gateManager();
    gates->gate(1)->setDefinition(QStringLiteral("R3"));
    gates->gate(1)->setName(QStringLiteral("Inside"));
    // The method has no region of this name, so the gate holds no event; being named, it still
    // gets its column, filled with zeros.
    gates->gate(4)->setDefinition(QStringLiteral("R21"));
    gates->gate(4)->setName(QStringLiteral("Never"));
    gates->gate(6)->setDefinition(QStringLiteral("R3")); // unnamed: no column
    TAnalysedGroup group;
    group.setAnalysisMethod(&method);
    TAnalysedGroupItem* item = group.addRun(&run);
    ASSERT_NE(item, nullptr);

    const QString base = folder.path() + QStringLiteral("/gates");
    ASSERT_EQ(group.exportListModeData(base, {item}), 0);
    // Four parameter columns come first. The count is needed here because the separating column is
    // empty and could not be converted to a number.
    const QJsonObject csv = readBack(base + QStringLiteral(".001.CSV"), 4);
    ASSERT_FALSE(csv.isEmpty());
    EXPECT_TRUE(csv[QStringLiteral("crlf")].toBool());
    EXPECT_TRUE(csv[QStringLiteral("sixDecimals")].toBool());
    QStringList header;
    for (const QJsonValue& name : csv[QStringLiteral("header")].toArray())
        header.append(name.toString());
    // The four parameters, the empty separator, then the named gates in the order of their slots,
    // 1 before 4.
    EXPECT_EQ(header, (QStringList{"FSC-HLin", "GRN-B-HLin", "GRN-B-HLog", "Time", "", "Inside", "Never"}));
    const QJsonArray rest = csv[QStringLiteral("rest")].toArray();
    ASSERT_EQ(rest.size(), 6);
    for (int e = 0; e < 6; ++e)
    {
        QStringList columns;
        for (const QJsonValue& value : rest[e].toArray())
            columns.append(value.toString());
        // Event 4 lies on the upper edge and is outside. Gates are written as a bare 1 or 0,
        // without the six decimals of the values.
        const QString inside = e >= 1 && e < 4 ? QStringLiteral("1") : QStringLiteral("0");
        EXPECT_EQ(columns, (QStringList{QString(), inside, QStringLiteral("0")})) << e;
        // FSC equals the event number, so this ties each row's gate columns to the right event.
        EXPECT_EQ(csv[QStringLiteral("rows")].toArray()[e].toArray()[0].toDouble(), double(e));
    }
    group.setGroup(nullptr);
}
