// The companion link channel of a link-mode manager on the simulated plate instrument, with a well marked
// in the worklist editor: status commands through the local socket one at a time as the companion asks
// (target at least 10,000 a second), the same written a thousand at a time, and the packet reader alone.
#include "acq/TAcqLinkReader.h"
#include "acq/TAcqManager.h"
#include "acq/TAcqRunControls.h"
#include "kit/TWellLocation.h"
#include "plots/TAssayManager.h"
#include "worklist/TTrovlaneDialog.h"

#include "base/ZarvoLibrary.h"
#include "sim/plate/ZarvoSimPlateEnvironment.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QMainWindow>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
QByteArray statusPacket()
{
    return QByteArray("ZRVQ\0\0\0\0\0\0\x07\0", 12);
}

struct TLinkBenchMode
{
    TLinkBenchMode()
    {
        // The server's socket in a folder of its own, apart from any running program's.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", folder.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        ZarvoSimPlateEnvironment::Plug("plate");
        window = std::make_unique<QMainWindow>();
        workspace = new TAssayManager(window.get());
        manager = new TAcqManager(window.get(), QStringList{QStringLiteral("quorla"), QStringLiteral("-ZarvoLink")});
        manager->setAssayManager(workspace);
        editor = new TTrovlaneDialog(window.get(), manager);
        manager->setWorklistEditor(editor);
        editor->markForAcquisition(TWellLocation(1, 2));
        client.connectToServer(manager->linkServerFullName());
        client.waitForConnected(2000);
        pump(0);
    }
    ~TLinkBenchMode()
    {
        client.abort();
        delete manager;
        delete workspace;
        window.reset();
        ZarvoSimPlateEnvironment::Unplug();
        CZarvoLibraryContext::Instance().Reset();
        qputenv("TMPDIR", oldTmp);
    }

    // Runs the event loop until count bytes have come back; false when they do not come.
    bool pump(qint64 count)
    {
        for (int spins = 0; client.bytesAvailable() < count; ++spins)
        {
            if (spins > 1000000 || client.state() != QLocalSocket::ConnectedState)
                return false;
            QCoreApplication::processEvents();
        }
        return true;
    }

    QTemporaryDir folder;
    QByteArray oldTmp;
    std::unique_ptr<QMainWindow> window;
    TAssayManager* workspace = nullptr;
    TAcqManager* manager = nullptr;
    TTrovlaneDialog* editor = nullptr;
    QLocalSocket client;
};

void BM_AcqLinkStatusOneAtATime(benchmark::State& state)
{
    TLinkBenchMode mode;
    const QByteArray request = statusPacket();
    for (auto _ : state)
    {
        mode.client.write(request);
        mode.client.flush();
        if (!mode.pump(2))
        {
            state.SkipWithError("no reply");
            break;
        }
        // No worklist has run: reply 2.
        const QByteArray reply = mode.client.read(2);
        if (reply != QByteArray("\x02\x00", 2))
        {
            state.SkipWithError("wrong reply");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AcqLinkStatusOneAtATime)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_AcqLinkStatusThousandPerWrite(benchmark::State& state)
{
    TLinkBenchMode mode;
    const QByteArray requests = statusPacket().repeated(1000);
    for (auto _ : state)
    {
        mode.client.write(requests);
        mode.client.flush();
        if (!mode.pump(2000))
        {
            state.SkipWithError("no reply");
            break;
        }
        mode.client.read(2000);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AcqLinkStatusThousandPerWrite)->Unit(benchmark::kMillisecond);

void BM_AcqLinkReaderPackets(benchmark::State& state)
{
    QByteArray stream;
    for (int i = 0; i < 1000; ++i)
        stream += QByteArray("ZRVQ\x10\0\0\0\0\0\x05\0", 12) + QByteArray("PLATE\0/data/run\0\0", 16);
    TAcqLinkReader reader;
    TAcqLinkReader::Packet packet;
    for (auto _ : state)
    {
        // Written in pieces of 700 bytes, as a socket may hand them over.
        for (qsizetype at = 0; at < stream.size(); at += 700)
        {
            reader.append(stream.constData() + at, std::min<qsizetype>(700, stream.size() - at));
            while (reader.next(packet) == TAcqLinkReader::Result::Packet)
                benchmark::DoNotOptimize(packet.command);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AcqLinkReaderPackets)->Unit(benchmark::kMicrosecond);
} // namespace
