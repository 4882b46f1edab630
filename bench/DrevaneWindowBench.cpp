// The apoptosis-enzyme window over the build's engine holding a data set of 250,000 events of live,
// apoptotic and dead cells (written into the engine's own data set and read back by the engine), plot 2 gated by plot
// 1's rectangle: one fill of the results table (target 20 ms) and one full redraw of the three plots of mode
// 2 (target 60 ms).
#include "TDrevaneCore.h"
#include "UDrevane.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <cstring>
#include <memory>
#include <random>

namespace
{
constexpr int kEvents = 250000;

// The engine's own data set without events made into one of 250,000: its TEXT keeps every keyword the
// engine wrote, with $TOT and the data offsets set anew, and the cells' heights behind it (the decades on the
// logarithmic parameters).
bool WriteSample(const QString& empty, const QString& path)
{
    QFile in(empty);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray source = in.readAll();
    if (source.size() < 58 || !source.startsWith("FCS"))
        return false;
    const qsizetype textStart = source.mid(10, 8).trimmed().toLongLong();
    const qsizetype textEnd = source.mid(18, 8).trimmed().toLongLong();
    if (textStart <= 0 || textEnd >= source.size() || textEnd <= textStart)
        return false;
    const QByteArray text = source.mid(textStart, textEnd - textStart + 1);
    const char delimiter = text.at(0);
    const QList<QByteArray> words = text.mid(1).split(delimiter);
    QList<QPair<QByteArray, QByteArray>> keywords;
    for (qsizetype i = 0; i + 1 < words.size(); i += 2)
        keywords.append({words[i], words[i + 1]});
    auto value = [&](const QByteArray& key) {
        for (const auto& [k, v] : keywords)
            if (k.toUpper() == key)
                return v;
        return QByteArray();
    };
    const int par = value("$PAR").toInt();
    if (par <= 0 || value("$DATATYPE").toUpper() != "F")
        return false;
    std::vector<int> role(size_t(par), -1);
    const char* const names[] = {"FSC-HLin", "FSC-HLog", "YLW-HLin", "YLW-HLog", "RED-HLin", "RED-HLog"};
    for (int p = 0; p < par; ++p)
        for (int r = 0; r < 6; ++r)
            if (value("$P" + QByteArray::number(p + 1) + "N") == names[r])
                role[size_t(p)] = r;
    std::mt19937 random(140);
    std::lognormal_distribution<float> live(std::log(30.0f), 0.3f), bright(std::log(900.0f), 0.3f),
        fsc(std::log(1500.0f), 0.1f);
    QByteArray data(qsizetype(kEvents) * par * 4, '\0');
    float* row = reinterpret_cast<float*>(data.data());
    for (int e = 0; e < kEvents; ++e, row += par)
    {
        const int kind = e % 10; // 5 live, 3 apoptotic, 2 dead
        const float ylw = kind < 5 ? live(random) : bright(random);
        const float red = kind < 8 ? live(random) : bright(random);
        const float f = fsc(random);
        const float v[6] = {f, std::log10(f), ylw, std::log10(ylw), red, std::log10(red)};
        for (int p = 0; p < par; ++p)
            row[p] = role[size_t(p)] >= 0 ? v[role[size_t(p)]] : 1.0f;
    }
    const bool little = value("$BYTEORD").startsWith("1");
    if (!little)
        for (qsizetype i = 0; i + 3 < data.size(); i += 4)
        {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
    auto padded = [](qsizetype v) { return QByteArray::number(v).rightJustified(20, '0'); };
    QByteArray out;
    auto build = [&](qsizetype dataStart, qsizetype dataEnd) {
        out = QByteArray(1, delimiter);
        for (const auto& [k, v] : keywords)
        {
            const QByteArray key = k.toUpper();
            QByteArray w = v;
            if (key == "$TOT")
                w = QByteArray::number(kEvents);
            else if (key == "$BEGINDATA")
                w = padded(dataStart);
            else if (key == "$ENDDATA")
                w = padded(dataEnd);
            else if (key == "$NEXTDATA")
                w = "0";
            out += k + delimiter + w + delimiter;
        }
    };
    const qsizetype newTextStart = 58;
    build(0, 0);
    const qsizetype dataStart = newTextStart + out.size();
    build(dataStart, dataStart + data.size() - 1);
    auto field = [](qsizetype v) { return QByteArray::number(v).rightJustified(8, ' '); };
    const QByteArray header = source.left(6) + "    " + field(newTextStart) + field(newTextStart + out.size() - 1) +
                              field(dataStart < 100000000 ? dataStart : 0) +
                              field(dataStart + data.size() - 1 < 100000000 ? dataStart + data.size() - 1 : 0) +
                              field(0) + field(0);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(header);
    file.write(out);
    file.write(data);
    return file.error() == QFile::NoError;
}

struct Rig
{
    QTemporaryDir folder;
    ZarvoHandle engine = 0;
    ZarvoHandle session = 0;
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<TScopedDialogHandler> answers;
    std::unique_ptr<TADrevane> window;

    std::string Error;
    bool Fail(const std::string& why)
    {
        Error = why;
        return false;
    }
    bool Prepare()
    {
        TZarvoCore& core = TZarvoCore::Instance();
        QStringList missing;
        if (!core.Resolve(&missing) || !ResolveDrevaneCore(&missing) || !folder.isValid())
            return Fail("missing: " + missing.join(QLatin1Char(' ')).toStdString());
        auto& t = core.Table();
        t.CreateQtApplication("zarvo_bench_drevane_window");
        InstrumentDriver() = t.CreateZarvoInstrumentDriverDetached();
        int status = 0;
        engine = DrevaneCore().CreateZarvoDrevaneAssayEngine(InstrumentDriver(), &status);
        if (!engine)
            return Fail("no engine");
        // The engine writes a data set without events; the sample is made from it.
        const QString empty = folder.filePath(QStringLiteral("empty.DVN.FCS"));
        const ZarvoHandle out = t.ZarvoAssayEngine_OpenFCSSession(engine, empty.toLocal8Bit().constData(), 0, false, false);
        if (!out || t.ZarvoAssayEngine_AppendFCSDataset(engine, out) != 0)
            return Fail("the engine wrote no data set");
        t.ZarvoAssayEngine_CloseFCSSession(engine, out, nullptr);
        const QString path = folder.filePath(QStringLiteral("cells.DVN.FCS"));
        if (!WriteSample(empty, path))
            return Fail("no sample file");
        session = t.ZarvoAssayEngine_OpenFCSSession(engine, path.toLocal8Bit().constData(), 2, false, false);
        if (!session)
            return Fail("the sample file could not be opened");
        if (const int32_t read = t.ZarvoAssayEngine_ReadFCSDataset(engine, session, 0); read != 0)
            return Fail("the data set could not be read: " + std::to_string(read));
        if (t.Zarvo13_GetNumEvents(engine) != kEvents)
            return Fail("the data set holds " + std::to_string(t.Zarvo13_GetNumEvents(engine)) + " events");
        TVersionInfo info;
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        answers = std::make_unique<TScopedDialogHandler>([](TDialogRunner::Request&) { return 1; });
        window = std::make_unique<TADrevane>(*common);
        window->EngineHandle = engine;
        window->SetupChannels(t.ZarvoAssayEngine_GetInstrumentType(engine));
        window->ApplyPlotParams();
        window->OnDrevaneOptionChanged(nullptr, 0);
        window->Adjusting = true;
        window->OnPlotActionMenuClicked(1, 4, 0);
        window->SetMarkerGeometry(1, window->Plots[1].Markers[0], {1000, 1, 9000, 9000});
        window->SetMarkerGeometry(2, QStringLiteral("P2.M1"), {100, 100, 10, 0});
        return window->Plots[1].MarkerCount == 1 && window->Plots[2].GateIndex == 0 ? true : Fail("plot 1's gate");
    }
};

Rig* TheRig()
{
    static Rig* rig = [] {
        auto* r = new Rig;
        if (r->Prepare())
            return r;
        std::fprintf(stderr, "%s\n", r->Error.c_str());
        return static_cast<Rig*>(nullptr);
    }();
    return rig;
}

void BM_DrevaneFillApoptosisResults(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    rig->window->OnDrevaneOptionChanged(nullptr, 0);
    for (auto _ : state)
        rig->window->FillApoptosisResults();
    state.counters["live"] = rig->window->Results[0].values[0][0]->text().toInt();
    state.counters["late"] = rig->window->Results[0].values[3][0]->text().toInt();
}
BENCHMARK(BM_DrevaneFillApoptosisResults)->Unit(benchmark::kMillisecond);

void BM_DrevaneRedrawThreePlots(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (!rig)
    {
        state.SkipWithError("the window could not be set up");
        return;
    }
    rig->window->OnDrevaneOptionChanged(nullptr, 2);
    for (auto _ : state)
        rig->window->RedrawPlots(true);
    state.counters["plot3"] = rig->window->PlotEventCount(3);
}
BENCHMARK(BM_DrevaneRedrawThreePlots)->Unit(benchmark::kMillisecond);
} // namespace
