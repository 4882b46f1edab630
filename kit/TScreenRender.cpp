/*
 * Runs a screens tool from its arguments to its exit code. It sets up an off-screen application,
 * then makes, shows, optionally checks, grabs and saves one registered widget at a time. Flat
 * pictures and geometry faults are counted and the run goes on, while a picture that cannot be
 * written ends it at once. The caller's further drawing comes last, and its result joins the exit
 * code.
 */
#include "kit/TScreenRender.h"

#include "kit/TDialogRunner.h"
#include "kit/TFontSubstitutes.h"
#include "kit/TGeometryCheck.h"
#include "kit/TScreenRegistry.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace
{
// Compares every pixel with the top left one and stops at the first difference; a null or empty
// image counts as flat.
bool isFlat(const QImage& image)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}
} // namespace

int RenderRegisteredScreens(int argc, char** argv, const QString& defaultOut, const char* toolName,
                            QStyle* (*makeStyle)(), const TMoreScreens& more)
{
    // Qt picks its platform while the application object is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (makeStyle)
        QApplication::setStyle(makeStyle());
    installFontSubstitutes();
    // Nothing rendered here may wait for a user.
    TDialogRunner::setHandler([](TDialogRunner::Request& request) { return request.defaultResult; });

    QString area;
    QString out = defaultOut;
    bool check = false;
    // Taken from the application, which has already removed the options Qt itself handles.
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i)
    {
        // An --area or --out in last place has no value, so it matches no branch and ends in the
        // usage error.
        if (args[i] == QLatin1String("--area") && i + 1 < args.size())
            area = args[++i];
        else if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == QLatin1String("--check"))
            check = true;
        else if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h"))
        {
            std::printf("usage: %s [--area A] [--out FOLDER] [--check]\nRenders the program's windows, panels "
                        "and dialogs off screen to PNG files under FOLDER (else %s), those of area A only "
                        "with --area; --check fails on a picture of one flat colour or with a geometry fault.\n",
                        toolName, qPrintable(defaultOut));
            return 0;
        }
        else
        {
            std::fprintf(stderr, "usage: %s [--area A] [--out FOLDER] [--check]\n", toolName);
            return 2;
        }
    }

    int written = 0;
    int flat = 0;
    int faulty = 0;
    // ZARVO_GEOMETRY=report prints the geometry faults of every screen and fails on none.
    const bool survey = qEnvironmentVariable("ZARVO_GEOMETRY") == QLatin1String("report");
    // Set before any widget is made or painted, as the check relies on what painting reports.
    GeometryCheck::WantPaintedTexts(survey || check);
    for (const TScreen& screen : TScreenRegistry::screens())
    {
        if (!area.isEmpty() && screen.area != area)
            continue;
        // Owned for one pass, so each widget is deleted before the next is made, also on the early
        // return below.
        std::unique_ptr<QWidget> widget(screen.make());
        if (!widget)
            continue;
        // Showing gives the widget its layout and show events without a window appearing; the
        // pending events then run before the picture is taken.
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        widget->show();
        QApplication::processEvents();
        // What an operator would find covered, cut or clipped: a fault with --check, printed in a survey. Painted
        // once first, so that what plots and item views report of their painting is what the picture shows.
        if (survey || check)
        {
            widget->grab();
            for (const QString& fault : GeometryCheck::Check(widget.get()))
            {
                std::fprintf(survey ? stdout : stderr, "geometry %s/%s: %s\n", qPrintable(screen.area),
                             qPrintable(screen.name), qPrintable(fault));
                // A survey wins over --check here: its faults go to standard output and are not
                // counted. Flat pictures still count when --check is given.
                if (check && !survey)
                    ++faulty;
            }
        }
        const QImage image = widget->grab().toImage();
        const QString folder = out + QLatin1Char('/') + screen.area;
        QDir().mkpath(folder);
        const QString file = folder + QLatin1Char('/') + screen.name + QStringLiteral(".png");
        if (!image.save(file))
        {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        ++written;
        if (check && isFlat(image))
        {
            std::fprintf(stderr, "%s is one flat colour\n", qPrintable(file));
            ++flat;
        }
    }
    std::printf("%d screen(s) written to %s\n", written, qPrintable(out));
    // Runs even when screens have failed, so one run reports everything.
    const int moreResult = more ? more(out, area, check) : 0;
    return flat == 0 && faulty == 0 && moreResult == 0 ? 0 : 1;
}
