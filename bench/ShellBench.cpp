// The shell's lists: a 96-run plate of 10,000 events each opened through the group model with its analysed
// group (under 300 ms), and a repaint of the data list showing a group of 1,000 runs (under 20 ms).
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TSession.h"
#include "plots/TAssayManager.h"
#include "shell/TGroupTreeView.h"

#include "tests/main/model/FcsTestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
const QList<QByteArray> kNames = {"FSC-HLin", "SSC-HLin", "GRN-B-HLin", "YEL-B-HLin", "RED-B-HLin",
                                  "FSC-HLog", "SSC-HLog", "GRN-B-HLog", "YEL-B-HLog", "RED-B-HLog"};

QString plateFile(const QTemporaryDir& dir, int runs, int eventsPerRun)
{
    std::vector<float> events(size_t(eventsPerRun) * size_t(kNames.size()));
    // The formula i / 10 goes up once per ten values, and ten is the length of kNames, so the two
    // must change together. For i = 25 it gives (175 + 26) % 1021 = 201, so 201.5.
    for (size_t i = 0; i < events.size(); ++i)
        events[i] = float((i * 7 + i / 10 * 13) % 1021) + 0.5f;
    QList<fcstest::DataSet> sets;
    // Wells run along the rows of a 12-column plate: run 0 is A01, run 13 is B02 and run 95 is
    // H12. All runs share the same events and differ in well and sample name.
    for (int i = 0; i < runs; ++i)
    {
        const QByteArray well =
            QByteArray(1, char('A' + i / 12)) + QByteArray::number(i % 12 + 1).rightJustified(2, '0');
        sets.append(fcstest::floatDataSet(kNames, events, {{"$WELLID", well}, {"ZRV$SAMPLEID", "Sample " + well}}));
    }
    const QString path = dir.filePath(QStringLiteral("plate.fcs"));
    QFile file(path);
    // The path is returned even if the file cannot be opened; the callers notice by testing the
    // session they get. On success the QFile closes, and so flushes, as the function returns,
    // before the path is used.
    if (file.open(QIODevice::WriteOnly))
        file.write(fcstest::buildFile(sets));
    return path;
}

QString benchFolder()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/zarvo-shell-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/zarvo-shell-XXXXXX");
}

void BM_ShellOpenPlate96x10000(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder());
    const QString path = plateFile(dir, 96, 10000);
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new manager for each pass means that the model holds no session from the pass before.
        // Creating it is left out of the time, as is destroying it below together with its 96
        // runs.
        auto manager = std::make_unique<TAssayManager>();
        state.ResumeTiming();
        TSession* session = manager->groupModel()->openFcsFile(path);
        if (!session || session->runItems().size() != 96)
        {
            state.SkipWithError("the plate was not opened");
            break;
        }
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShellOpenPlate96x10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShellRepaintThousandRowDataList(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder());
    // Ten events per run are enough, since the list is painted and not the events.
    const QString path = plateFile(dir, 96, 10);
    TAssayManager manager;
    TGroupModel* model = manager.groupModel();
    TSession* session = model->openFcsFile(path);
    if (!session)
    {
        state.SkipWithError("the plate was not opened");
        return;
    }
    QList<TGroupItem*> items;
    const QList<TGroupItem*> runs = session->groupItems();
    // The runs are repeated to fill 1,000 rows, which needs at least one run in the list. With 96
    // of them, 1,000 = 10 x 96 + 40, so the first 40 appear eleven times and the others ten.
    for (int i = 0; i < 1000; ++i)
        items.append(runs[i % runs.size()]);
    TGroup* group = model->createGroupFromItems(items);
    model->appendTopLevelItem(group);
    TGroupTreeView* view = manager.groupTreeView();
    view->resize(320, 1000);
    // Must be set before show: the view is then laid out and counts as visible without a window
    // appearing on the screen.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    view->expandAll();
    model->setCurrentGroupItem(qobject_cast<TGroupItem*>(group->child(3)));
    // Handles the events left over from showing, expanding and selecting, so that they do not fall
    // into the first timed repaint.
    QCoreApplication::processEvents();
    for (auto _ : state)
        view->viewport()->repaint();
}
BENCHMARK(BM_ShellRepaintThousandRowDataList)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
