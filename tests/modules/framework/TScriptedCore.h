// What the tests over a scripted core share: an instrument standing idle, and the seam's answers given
// by caption.
#pragma once

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"

#include <gtest/gtest.h>

#include <QString>

#include <deque>
#include <memory>

// What the instrument's removal says, acquiring and analysing.
inline const char kRemovedAcquiring[] = "Device has been either disconnected or switched off. Please relaunch the assay "
                                        "after reconnecting the instrument.";
inline const char kRemovedAnalysing[] = "Device has been either disconnected or switched off. Please relaunch the assay "
                                        "to go back to Acquisition mode.";

// The pump at rest, nowhere near its ends, no events and a flow of 0.5 with nothing measured yet, a
// baseline of 0, and RAW data files allowed.
inline void ScriptIdleInstrument(TZarvoCore::Functions& t)
{
    t.ZarvoAssayEngine_ClearEventRepository = [](ZarvoHandle) {};
    t.ZarvoAssayEngine_CalculateFlowRate = [](ZarvoHandle) { return 0.5f; };
    t.ZarvoAssayEngine_CalculateFlowVolume = [](ZarvoHandle) { return 0.f; };
    t.ZarvoAssayEngine_CalculateFlowDuration = [](ZarvoHandle) { return int32_t(0); };
    t.ZarvoAssayEngine_GetChannelBaseline = [](ZarvoHandle, int32_t) { return int32_t(0); };
    t.ZarvoRunDriver_GetStatus = [](ZarvoHandle) { return int32_t(0); };
    t.ZarvoRunDriver_GetMotorPosition = [](ZarvoHandle) { return 0.f; };
    t.ZarvoRunDriver_IsMotorAtEOS = [](ZarvoHandle) { return false; };
    t.ZarvoRunDriver_IsMotorAtWaste = [](ZarvoHandle) { return false; };
    t.ZarvoRunDriver_GetMotorHalfStepStatus = [](ZarvoHandle) { return int32_t(0); };
    t.EnableRAWDataFileGeneration = [](bool) { return true; };
}

// A test over a scripted core: the core's table and the program's driver (here 50) are put back after it;
// the common data module is the program's of the description.
struct TScriptedCoreTest : ::testing::Test
{
    TZarvoCore::Functions saved;
    ZarvoHandle savedDriver = 0;
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TACommonZarvo> common;

    void ScriptCore(const QString& description)
    {
        ASSERT_TRUE(TZarvoCore::Instance().Resolve());
        saved = TZarvoCore::Instance().Table();
        savedDriver = InstrumentDriver();
        InstrumentDriver() = 50;
        TVersionInfo info;
        info.FileDescription = description;
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
    }
    void TearDown() override
    {
        handler.reset();
        TZarvoCore::Instance().Table() = saved;
        InstrumentDriver() = savedDriver;
    }
};

// The next reply: a message's button by its caption, a file dialog's path ("" cancels); none left: the
// first button.
inline int AnswerByCaption(TDialogRunner::Request& request, std::deque<QString>& replies)
{
    if (replies.empty())
        return 1;
    const QString reply = replies.front();
    replies.pop_front();
    if (request.kind != TDialogRunner::Kind::Message)
    {
        request.answer = reply;
        return reply.isEmpty() ? 0 : 1;
    }
    const int place = int(request.buttons.indexOf(reply));
    EXPECT_GE(place, 0) << reply.toStdString() << " among " << request.buttons.join(", ").toStdString();
    return place + 1;
}
