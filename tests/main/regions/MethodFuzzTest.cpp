// Mutated method documents read through the data-set path: no crash, hang or runaway allocation.
#include "MethodFixtures.h"

#include "support/TDocumentMutator.h"
#include "support/TTraceRecorder.h"
#include "kit/TDialogRunner.h"
#include "regions/TAnalysisTreeModel.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace
{
// Feeds damaged method documents to the reader and checks that it survives them. An older fixture
// and a freshly written document with more settings serve as seeds; the mutator is given these
// pieces to work with, and whatever still reads as a method is written out again and at times
// cloned. The fixed random seed repeats the same mutations from run to run, while the time limit
// decides how many of them are tried.
const char* const kPieces[] = {
    "<analysisMethod>", "</analysisMethod>", "<gateManager>", "<regionManager>", "<region type='rectangle' "
    "regionIndex='99999'/>", "<gate gateIndex='-7' definition='((((R1'/>", "<stat statName='x' metric='99'/>",
    "<Template/>", "<PrintTemplate><Template><Workspace><Items><Item ItemType='Plot' PlotSettings='&lt;a'/>"
    "</Items></Workspace></Template></PrintTemplate>", "xPar='2147483647'", "version='-1e40'",
    "controlList=';;;,,,;99999999999,1'", "metric='kMode'", "&amp;", "<![CDATA[x]]>", "\xc2\xb5", "\"", "'", ">",
};

const TDocumentMutator mutate{kPieces, 40, 80, "-1"};
} // namespace

TEST(MethodFuzz, MutatedDocumentsReadWithoutHarm)
{
    TTraceRecorder trace;
    TScopedDialogHandler dialogs([](TDialogRunner::Request& request) { return request.defaultResult; });
    const QByteArray older = fixtureBytes("plenwick_method.xml");
    ASSERT_FALSE(older.isEmpty());
    QByteArray current;
    {
        TAnalysisTreeModel model;
        TAnalysisMethod* method = model.readMethod(older, {});
        ASSERT_NE(method, nullptr);
        method->setLayoutSettings(layoutText("L"));
        method->setPrintBodyTemplates({layoutText("B")});
        method->setControlList({TWellLocation(1, 2)});
        QDomDocument document;
        model.writeMethodDocument(document, method);
        current = document.toByteArray(1);
    }
    // Gates rebuild the method's lookup table, which dominates a read; their definitions have a fuzz of
    // their own, so most rounds read documents without them.
    auto withoutGates = [](const QByteArray& bytes)
    { return QString::fromUtf8(bytes).remove(QRegularExpression("<gate [^>]*/>")).toUtf8(); };
    const QByteArray seeds[] = {withoutGates(older), withoutGates(current), older, current};
    std::mt19937 random(20261218);
    QElapsedTimer timer;
    timer.start();
    int read = 0;
    int round = 0;
    // The clock is read between rounds, so one slow round can run past the second.
    for (; round < 2000 && timer.elapsed() < 1000; ++round)
    {
        TAnalysisTreeModel model;
        // Rounds 0, 32 and 64 take the older document with gates and rounds 16, 48 and 80 the
        // current one; the others use the gate-free seeds, even rounds older and odd rounds
        // current. Round 48 gives 2 + 3 % 2 = 3.
        const QByteArray bytes = mutate(seeds[round % 16 == 0 ? 2 + round / 16 % 2 : round % 2], random);
        if (TAnalysisMethod* method = model.readMethod(bytes, round % 3 ? QStringList() : QStringList{"A"}))
        {
            ++read;
            QDomDocument document;
            model.writeMethodDocument(document, method);
            if (round % 4 == 0)
            {
                std::unique_ptr<TAnalysisMethod> copy(method->clone());
                EXPECT_EQ(copy->metric(), method->metric());
            }
        }
        // The recorder outlives the loop, so its lines are dropped after each round instead of
        // piling up.
        trace.lines.clear();
    }
    RecordProperty("rounds", round);
    RecordProperty("read", read);
    EXPECT_GT(read, 0);
}
