// An analysed group's runs written as FCS files, checked by the independent reader, and read back.
#include "SessionTestFiles.h"

#include "support/TTraceRecorder.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "model/TSessionMethodReader.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TQuadRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TSubRegionManager.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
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
// Per data set: version, $TOT and the keywords the export adds.
const char kSummary[] = R"(
import json, sys
import xml.etree.ElementTree as ET
sys.path.insert(0, sys.argv[1])
import fcs_reader
def method(raw, d):
    start, end = d['analysis_start'], d['analysis_end']
    if start == 0 and end == 0:
        return ''
    root = ET.fromstring(raw[d['offset'] + start:d['offset'] + end + 1])
    return root.tag + '/' + root.find('analysisMethod').get('analysisName')
out = []
for path in sys.argv[2:]:
    raw = open(path, 'rb').read()
    result = fcs_reader.read_fcs(raw)
    out.append({'valid': result['valid'], 'errors': result['errors'], 'sets': [
        {'version': d['header']['version'], 'tot': d['tot'], 'method': method(raw, d),
         'keys': {k: d['keywords'][k] for k in ('ZRV$SUBREGIONLIST', 'ZRV$POOLHEAD', '$SPILLOVER', 'ZRV$SPILLOVER')
                  if k in d['keywords']}} for d in result['datasets']]})
print(json.dumps(out))
)";

// Runs the script over the files and returns one object per path, in the order given. After -c,
// the tools folder is sys.argv[1] and the paths follow. A timeout or a nonzero exit gives an empty
// array, which the callers notice by checking the size before they index.
QJsonArray summary(const QStringList& paths)
{
    const QString tools = QStringLiteral(ZARVO_SOURCE_DIR "/tests/tools");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList {"-c", kSummary, tools} + paths);
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// Three runs read from one file share a method with a single quadrant region. The first run has
// its own placement of that region; the second is the head of a pool with the third as its member.
// The tests tell the runs apart by these differences and by their event counts.
class AnalysedGroupExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        // Skipping here skips the test body as well, so without the interpreter none of the
        // fixture's tests run, not even those that never call summary.
        if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
            GTEST_SKIP() << "no /usr/bin/python3";
        QList<DataSet> sets(3);
        const char* wells[] = {"B01", "B02", "B03"};
        for (int i = 0; i < 3; ++i)
        {
            sets[i].well = wells[i];
            sets[i].keywords.append(qMakePair(QByteArray("$SPILLOVER"), QByteArray("2,FSC-HLin,SSC-HLin,1,0.1,0.05,1")));
            // 40, 50 and 60 events: a run that is swapped or written twice shows up in $TOT.
            for (int e = 0; e < 40 + 10 * i; ++e)
                sets[i].events.push_back({float(e * 20), float(1000 - e * 15)});
        }
        const QString path = write(mFolder.path(), QStringLiteral("plate.fcs"), build(sets));
        ASSERT_EQ(mSession.openFcsFile(path), 0) << qPrintable(mSession.lastError());
        mRuns = mSession.runItems();
        ASSERT_EQ(mRuns.size(), 3);

        mQuad = new TQuadRegion;
        mQuad->setName(QStringLiteral("Q1"));
        mQuad->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin"));
        // The region has to be in the method and the runs in the group before findSubRegion below
        // can look up a run's placement of it.
        mMethod.regionManager()->setRegion(mQuad, 0);
        mMethod.setName(0, QStringLiteral("Plate method"));
        mGroup.setAnalysisMethod(&mMethod);
        for (TRunItem* run : mRuns)
            mItems.append(mGroup.addRun(run));
        // The cast holds because the sub-region looked up belongs to mQuad, a quadrant region.
        auto* local = static_cast<TQuadSubRegion*>(mItems[0]->subRegionManager()->findSubRegion(mQuad));
        // A placement that is not global belongs to this run alone. The two centre values are the
        // ones the read-back test expects from the file.
        local->setGlobal(false);
        local->centreX = 0.2;
        local->centreY = 0.7;
        // From here the pool is headed by the run of well B02, the name the export writes as
        // ZRV$POOLHEAD.
        mItems[1]->setPoolMembers({mItems[2]});
    }
    // Also called when SetUp failed or skipped, at which point the group may still be empty.
    void TearDown() override { mGroup.setGroup(nullptr); }

    // Members are destroyed in reverse order: the group goes before the method and the session
    // whose runs it uses, and the folder with the files goes last.
    QTemporaryDir mFolder;
    TTraceRecorder mLines;
    TSession mSession;
    QList<TRunItem*> mRuns;
    TAnalysisMethod mMethod;
    TQuadRegion* mQuad = nullptr;
    TAnalysedGroup mGroup;
    QList<TAnalysedGroupItem*> mItems;
};

TEST_F(AnalysedGroupExport, OneChainedFileHoldsEveryRunWithItsSubRegions)
{
    QSignalSpy texts(&mGroup, &TAnalysedGroup::signalProgressText);
    const QString path = mFolder.filePath(QStringLiteral("analysed.fcs"));
    // As the checks show, the first flag chooses FCS 3.0 over 2.0 and the second writes one file
    // per run. The last argument says where the spillover matrix goes: 0 keeps $SPILLOVER, 1 uses
    // ZRV$SPILLOVER.
    ASSERT_EQ(mGroup.exportFcs(path, true, false, 0), 0) << mLines.lines.join('\n').toStdString();
    // One progress text per run, counted from 1.
    ASSERT_EQ(texts.count(), 3);
    EXPECT_EQ(texts[2][0].toString(), "Saving 3 out of 3...");

    const QJsonArray files = summary({path});
    ASSERT_EQ(files.size(), 1);
    const QJsonObject file = files[0].toObject();
    EXPECT_TRUE(file["valid"].toBool()) << QJsonDocument(file["errors"].toArray()).toJson().toStdString();
    const QJsonArray sets = file["sets"].toArray();
    ASSERT_EQ(sets.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const QJsonObject set = sets[i].toObject();
        const QJsonObject keys = set["keys"].toObject();
        EXPECT_EQ(set["version"].toString(), "FCS3.0");
        EXPECT_EQ(set["tot"].toInt(), 40 + 10 * i);
        EXPECT_EQ(set["method"].toString(), "ZarvoQuorlaMethod/Plate method") << "the method travels with each run";
        EXPECT_TRUE(keys["ZRV$SUBREGIONLIST"].toString().contains("QuorlaSubRegionList")) << i;
        // The head carries the keyword too, not just its member: the second and third data sets
        // both name B02, while the first run, which is in no pool, has none.
        EXPECT_EQ(keys.contains("ZRV$POOLHEAD"), i > 0) << i;
        if (i > 0)
        {
            EXPECT_EQ(keys["ZRV$POOLHEAD"].toString(), "B02");
        }
        EXPECT_FALSE(keys.contains("ZRV$SPILLOVER"));
        EXPECT_TRUE(keys.contains("$SPILLOVER")) << i;
    }
}

TEST_F(AnalysedGroupExport, FilesPerRunReadBackWithTheirPlacements)
{
    // The name without its suffix becomes both the folder and the start of each file name, and the
    // suffix is written in lower case: wells.FCS gives wells/wells-1.fcs to wells/wells-3.fcs.
    const QString three = mFolder.filePath(QStringLiteral("wells.FCS"));
    const QString two = mFolder.filePath(QStringLiteral("old.fcs"));
    ASSERT_EQ(mGroup.exportFcs(three, true, true, 1), 0);
    ASSERT_EQ(mGroup.exportFcs(two, false, true, 0), 0);
    QStringList paths;
    for (int i = 1; i <= 3; ++i)
        paths << mFolder.filePath(QStringLiteral("wells/wells-%1.fcs").arg(i));
    for (int i = 1; i <= 3; ++i)
        paths << mFolder.filePath(QStringLiteral("old/old-%1.fcs").arg(i));
    const QJsonArray files = summary(paths);
    ASSERT_EQ(files.size(), 6);
    // Files 0 to 2 are the FCS 3.0 export and 3 to 5 the FCS 2.0 one, so i % 3 is the run. File 4,
    // for example, is the second run: 50 events and a pool head.
    for (int i = 0; i < 6; ++i)
    {
        const QJsonObject file = files[i].toObject();
        EXPECT_TRUE(file["valid"].toBool()) << paths[i].toStdString();
        const QJsonArray sets = file["sets"].toArray();
        ASSERT_EQ(sets.size(), 1) << paths[i].toStdString();
        const QJsonObject set = sets[0].toObject();
        EXPECT_EQ(set["version"].toString(), i < 3 ? "FCS3.0" : "FCS2.0");
        EXPECT_EQ(set["tot"].toInt(), 40 + 10 * (i % 3));
        // An empty text means that the ANALYSIS offsets are both 0: the FCS 2.0 files come without
        // the method.
        EXPECT_EQ(set["method"].toString(), i < 3 ? "ZarvoQuorlaMethod/Plate method" : "") << i;
        const QJsonObject keys = set["keys"].toObject();
        // Both versions carry the run's placements and its pool head.
        EXPECT_TRUE(keys["ZRV$SUBREGIONLIST"].toString().contains("QuorlaSubRegionList")) << i;
        EXPECT_EQ(keys.contains("ZRV$POOLHEAD"), i % 3 > 0) << i;
        if (i < 3)
        {
            // Option 1 keeps the matrix in the program's own keyword.
            EXPECT_TRUE(keys.contains("ZRV$SPILLOVER"));
            EXPECT_FALSE(keys.contains("$SPILLOVER"));
        }
    }

    // The first run's local placement comes back with it; the others stay global.
    TSession reopened;
    ASSERT_EQ(reopened.openFcsFile(paths[0]), 0) << qPrintable(reopened.lastError());
    TSessionMethodReader methods(&reopened, 0);
    // The runs are collected first; the method count and element asked for below are about them.
    methods.collectRuns();
    ASSERT_EQ(methods.methodCount(), 1);
    QDomDocument document;
    EXPECT_EQ(methods.methodElement(document, 0).attribute("analysisName"), "Plate method");
    TAnalysedGroup group;
    // The group gets the fixture's method and not the one in the file, so that mQuad can serve as
    // the key for findSubRegion. The placement itself can only come from the reopened run.
    group.setAnalysisMethod(&mMethod);
    TAnalysedGroupItem* item = group.addRun(reopened.runItems().value(0));
    ASSERT_NE(item, nullptr);
    auto* read = static_cast<TQuadSubRegion*>(item->subRegionManager()->findSubRegion(mQuad));
    EXPECT_FALSE(read->isGlobal());
    // Compared exactly, so the stored text needs enough digits to give back the very same doubles;
    // a rounded 0.2 would fail here.
    EXPECT_EQ(read->centreX, 0.2);
    EXPECT_EQ(read->centreY, 0.7);
    TSession second;
    ASSERT_EQ(second.openFcsFile(paths[1]), 0);
    TAnalysedGroupItem* other = group.addRun(second.runItems().value(0));
    EXPECT_TRUE(other->subRegionManager()->findSubRegion(mQuad)->isGlobal());
    // Done while the runs of both sessions still exist: second is declared after group and is
    // therefore destroyed before it.
    group.setGroup(nullptr);
}

// FCS 2.0 data sets cannot be chained: the choice is refused instead of silently writing FCS 3.0.
TEST_F(AnalysedGroupExport, OneFcs2FileIsRefused)
{
    const QString path = mFolder.filePath(QStringLiteral("chained2.fcs"));
    EXPECT_EQ(mGroup.exportFcs(path, false, false, 0), -1);
    EXPECT_FALSE(QFile::exists(path));
    // Exactly one line also means that SetUp must trace nothing, because the recorder exists
    // before it runs.
    ASSERT_EQ(mLines.lines.size(), 1);
    EXPECT_TRUE(mLines.lines[0].startsWith("ERROR")) << mLines.lines[0].toStdString();
}

TEST_F(AnalysedGroupExport, AnUnwritableTargetIsReported)
{
    // A regular file stands where a folder would be needed, so creating anything below it fails
    // whatever the user's permissions are.
    const QString blocked = mFolder.filePath(QStringLiteral("file"));
    write(mFolder.path(), QStringLiteral("file"), "x");
    EXPECT_EQ(mGroup.exportFcs(blocked + QStringLiteral("/out.fcs"), true, false, 0), -1);
    // With one file per run a folder has to be created first, so this call stops at an earlier
    // step and reports a different message.
    EXPECT_EQ(mGroup.exportFcs(blocked + QStringLiteral("/out.fcs"), true, true, 0), -1);
    EXPECT_EQ(mLines.lines,
              (QStringList {"ERROR: Could not create FCS file " + blocked + "/out.fcs",
                            "ERROR: Could not create the specified directory."}));
}
} // namespace

// The runs read their raw events from the file they were read from: written over that very file, the group
// still writes its own events, and a second export gives them again.
TEST_F(AnalysedGroupExport, WrittenOverTheFileTheRunsWereReadFromTheEventsAreTheirOwn)
{
    const QString path = mFolder.filePath(QStringLiteral("plate.fcs"));
    QList<QByteArray> raw;
    // Taken before the first export, as the reference for both passes; events fetched later might
    // already come from the overwritten file.
    for (TRunItem* run : mRuns)
        raw.append(run->rawEvents());
    // The second pass exports again after the file under the runs has been replaced, and so shows
    // that they do not depend on its old contents.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        ASSERT_EQ(mGroup.exportFcs(path, true, false, 0), 0) << mLines.lines.join('\n').toStdString();
        // A new session in each pass reads what was just written and is gone before the next
        // export replaces the file.
        TSession back;
        ASSERT_EQ(back.openFcsFile(path), 0) << qPrintable(back.lastError());
        ASSERT_EQ(back.runItems().size(), mRuns.size());
        for (int i = 0; i < mRuns.size(); ++i)
        {
            EXPECT_EQ(back.runItems()[i]->rawEvents(), raw[i]) << i;
            // The original runs are asked as well as the reopened ones, since the export must not
            // disturb the objects still in memory.
            EXPECT_EQ(mRuns[i]->rawEvents(), raw[i]) << i;
        }
    }
}

// A run whose file was rewritten in place by another program cannot give its events: the export says so and
// leaves the file of that name as it was rather than a partial one.
TEST_F(AnalysedGroupExport, ARunWhoseFileChangedFailsTheExportAndLeavesTheTargetAsItWas)
{
    // The target exists beforehand, so the test can tell an untouched file from one that was
    // removed or begun anew.
    const QString target = write(mFolder.path(), QStringLiteral("analysed.fcs"), "earlier export");
    QFile source(mFolder.filePath(QStringLiteral("plate.fcs")));
    ASSERT_TRUE(source.open(QIODevice::ReadWrite));
    // Replacing one byte leaves the length as it was, so the size alone cannot give the change
    // away. It is the top byte of the third run's last value: 115 is stored as 00 00 E6 42, and
    // '!' turns the 42 into 21.
    source.seek(source.size() - 1);
    source.write("!");
    source.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
    source.close();

    EXPECT_EQ(mGroup.exportFcs(target, true, false, 0), -1);
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier export");
    // first() and last() need a list that is not empty. The cause is reported first, and the
    // target that was not written comes last.
    ASSERT_FALSE(mLines.lines.isEmpty());
    EXPECT_TRUE(mLines.lines.first().contains("changed since it was opened")) << mLines.lines.first().toStdString();
    EXPECT_EQ(mLines.lines.last(), "ERROR writing file " + target);
}
