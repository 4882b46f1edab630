// The widget style and the colour triangle: 100,000 cached draws of an 80 x 23 push button (target under
// 0.5 s), a cold d = 17 drop picture (under 200 us), 1,000,000 cache look-ups over 250 rotating keys with
// the 200-entry bound held (under 0.5 s), a triangle paint at 150 x 150 (under 1.5 ms) and 600 x 600 (under
// 10 ms), and the hue ring at 600 x 600 (under 30 ms). Pictures need a widget application: in a program
// without one these report an error; kit_style_bench runs them on its own.
#include "kit/QtColorTriangle.h"
#include "kit/TCachedPixmap.h"
#include "kit/TDropStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOption>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
bool widgetApplication(benchmark::State& state)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    state.SkipWithError("needs a widget application");
    return false;
}

TDropStyle& style()
{
    static TDropStyle* shared = new TDropStyle;
    return *shared;
}

QStyleOptionButton buttonOption()
{
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 80, 23);
    option.state = QStyle::State_Enabled;
    return option;
}

void BM_StyleCachedPushButtonDraws(benchmark::State& state)
{
    if (!widgetApplication(state))
        return;
    QImage image(80, 23, QImage::Format_ARGB32_Premultiplied);
    const QStyleOptionButton option = buttonOption();
    QPainter painter(&image);
    style().drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter);
    for (auto _ : state)
    {
        for (int i = 0; i < 100000; ++i)
            style().drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter);
        benchmark::ClobberMemory();
    }
    state.SetLabel("100,000 draws");
}
BENCHMARK(BM_StyleCachedPushButtonDraws)->Unit(benchmark::kMillisecond);

void BM_StyleColdDropPicture(benchmark::State& state)
{
    if (!widgetApplication(state))
        return;
    QImage image(80, 23, QImage::Format_ARGB32_Premultiplied);
    const QStyleOptionButton option = buttonOption();
    QPainter painter(&image);
    auto& cache = TCachedPixmap::cache();
    const QString key = QStringLiteral("Btn17-no");
    for (auto _ : state)
    {
        cache.remove(key);
        style().drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter);
    }
}
BENCHMARK(BM_StyleColdDropPicture)->Unit(benchmark::kMicrosecond);

void BM_StyleCacheRotatingKeys(benchmark::State& state)
{
    if (!widgetApplication(state))
        return;
    style();
    auto& cache = TCachedPixmap::cache();
    cache.clear();
    std::vector<QString> keys;
    for (int i = 0; i < 250; ++i)
        keys.push_back(QStringLiteral("Btn%1-no").arg(2 * i + 1));
    for (auto _ : state)
    {
        for (int i = 0; i < 1000000; ++i)
        {
            const QString& key = keys[i % 250];
            if (!cache.object(key))
                cache.insert(key, new TCachedPixmap, 1);
        }
        if (cache.size() > 200)
            state.SkipWithError("the cache outgrew its bound");
    }
    cache.clear();
    state.SetLabel("1,000,000 look-ups");
}
BENCHMARK(BM_StyleCacheRotatingKeys)->Unit(benchmark::kMillisecond);

void BM_TrianglePaint(benchmark::State& state)
{
    if (!widgetApplication(state))
        return;
    const int size = int(state.range(0));
    QtColorTriangle triangle;
    triangle.setAttribute(Qt::WA_DontShowOnScreen);
    triangle.resize(size, size);
    triangle.show();
    triangle.setColor(QColor::fromHsv(200, 180, 160));
    QImage image(size, size, QImage::Format_RGB32);
    triangle.render(&image); // renders the ring once
    for (auto _ : state)
        triangle.render(&image);
}
BENCHMARK(BM_TrianglePaint)->Arg(150)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_TriangleRing(benchmark::State& state)
{
    if (!widgetApplication(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(QtColorTriangle::renderRing(QSize(600, 600), 299, QColor(160, 160, 160)));
}
BENCHMARK(BM_TriangleRing)->Unit(benchmark::kMillisecond);
} // namespace
