// A module program's window over its build's engine holding a data set of many events that the benchmark
// writes and the engine reads back (EngineSampleFile.h): the set-up the window benchmarks share. Each
// benchmark program builds its rig once, the first time a benchmark asks for it.
#pragma once

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"

#include "EngineSampleFile.h"

#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

template <class TWindow> struct TEngineWindowRig
{
    struct TSetup
    {
        const char* Application = "";                           // the Qt application the library creates
        std::function<bool(QStringList*)> ResolveOwn;            // the build's own rows, false with the missing
        std::function<ZarvoHandle(ZarvoHandle, int*)> Create;    // the engine factory on the driver
        QString Extension;                                       // the data set's file extension
        int Events = 0;
        std::function<void(int, const std::vector<QByteArray>&, float*)> Fill;
        TEngineSampleKeywords Keywords; // in place of the engine's own in its data set, or added
        // The window's plots and markers as the benchmark wants them: empty, or what is not as wanted.
        std::function<std::string(TWindow&, ZarvoCoreTable::Functions&, ZarvoHandle)> Arrange;
    };

    QTemporaryDir folder;
    ZarvoHandle engine = 0;
    ZarvoHandle session = 0;
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<TScopedDialogHandler> answers;
    std::unique_ptr<TWindow> window;
    std::string Error;

    bool Fail(const std::string& why)
    {
        Error = why;
        return false;
    }

    bool Prepare(const TSetup& setup)
    {
        TZarvoCore& core = TZarvoCore::Instance();
        QStringList missing;
        if (!core.Resolve(&missing) || !setup.ResolveOwn(&missing) || !folder.isValid())
            return Fail("missing: " + missing.join(QLatin1Char(' ')).toStdString());
        auto& t = core.Table();
        t.CreateQtApplication(setup.Application);
        InstrumentDriver() = t.CreateZarvoInstrumentDriverDetached();
        int status = 0;
        engine = setup.Create(InstrumentDriver(), &status);
        if (!engine)
            return Fail("no engine");
        session = ReadEngineSample(t, engine, folder, setup.Extension, setup.Events, setup.Fill, Error, setup.Keywords);
        if (!session)
            return false;
        TVersionInfo info;
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        // Every message a step raises is answered at once: nothing waits on a dialog.
        answers = std::make_unique<TScopedDialogHandler>([](TDialogRunner::Request&) { return 1; });
        window = std::make_unique<TWindow>(*common);
        window->EngineHandle = engine;
        const std::string arranged = setup.Arrange(*window, t, engine);
        return arranged.empty() ? true : Fail(arranged);
    }

    // The window at the size it has on the operator's screen, laid out as when shown.
    void Size(int width, int height)
    {
        window->resize(width, height);
        if (QLayout* layout = window->layout())
            layout->activate();
    }
    // The window painted as the screen shows it, into an image of its size.
    void Paint(QImage& image)
    {
        if (image.size() != window->size())
            image = QImage(window->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        window->render(&painter);
    }

    // The program's one rig, null (the reason on stderr) when it cannot be set up.
    static TEngineWindowRig* Shared(const std::function<TSetup()>& setup)
    {
        static TEngineWindowRig* rig = [&] {
            auto* r = new TEngineWindowRig;
            if (r->Prepare(setup()))
                return r;
            std::fprintf(stderr, "%s\n", r->Error.c_str());
            return static_cast<TEngineWindowRig*>(nullptr);
        }();
        return rig;
    }
};
