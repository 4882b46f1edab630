// The start of every reduced window's test over the core seam: a ZARVO_ROOT of the test's own, the seam's
// table saved and put back, the program's common part, and the dialogs answered (by default 1, each text
// kept in asked).
#pragma once

#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

struct ReducedWindowFixture : ::testing::Test
{
    QTemporaryDir root;
    QByteArray oldRoot = qgetenv("ZARVO_ROOT");
    TZarvoCore::Functions saved;
    std::vector<QString> asked;
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TACommonZarvo> common;

    // The seam resolved below the root with its table saved, the common part of the program of that
    // description, and the dialogs answered by answer (none: kept and answered 1).
    void SetUpSeam(const QString& description, std::function<int(TDialogRunner::Request&)> answer = {})
    {
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        ASSERT_TRUE(TZarvoCore::Instance().Resolve());
        saved = TZarvoCore::Instance().Table();
        TVersionInfo info;
        info.FileDescription = description;
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        if (!answer)
            answer = [this](TDialogRunner::Request& request) {
                asked.push_back(request.text);
                return 1;
            };
        handler = std::make_unique<TScopedDialogHandler>(std::move(answer));
    }

    void TearDown() override
    {
        handler.reset();
        TZarvoCore::Instance().Table() = saved;
        qputenv("ZARVO_ROOT", oldRoot);
    }
};
