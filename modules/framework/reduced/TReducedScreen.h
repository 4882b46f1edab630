// For the reduced windows' screens (the *_screens programs): the window of a screen with a sample's flow
// figures and name, acquired or adjusting as the operator would see it; the program's common part; and the
// events drawn from a fixed sequence and mixed as they would arrive.
#pragma once

#include "app/TCommonZarvo.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <cstdint>
#include <vector>

template <class TWindow> struct TReducedScreen : TWindow
{
    using TWindow::TWindow;

    // 4 µL in 8 seconds and the sample's name.
    void ShowSample(const QString& sampleId)
    {
        this->LFlowrate->setText(QStringLiteral("    0.50"));
        this->LVolume->setText(QStringLiteral("    4.00"));
        this->LDuration->setText(QStringLiteral("00:08"));
        this->EditSampleID->setText(sampleId);
    }
    // The adjust-settings protocol running in a session.
    void ShowAdjusting()
    {
        this->SetAnalysisMode(false);
        this->CurrentProtocol = 12;
        this->SessionOpen = this->SettingsAdjusted = true;
        this->Adjusting = this->KeepAcquisitionControls = true;
        this->SetAdjustMode(true);
        this->LAutoTitle->setText(QStringLiteral("Adjust Settings..."));
    }
    // A sample acquired in a session, waiting to be saved.
    void ShowAcquired()
    {
        this->SetAnalysisMode(false);
        this->SessionOpen = this->SettingsAdjusted = true;
        this->SetReadyForNextSample(false);
        this->UpdateControlStates();
        this->LAutoTitle->setText(QStringLiteral("Current Sample Acquired"));
    }
};

// The screens program's common part, made once, of the program named product.
inline TACommonZarvo& ScreenCommon(const QString& product)
{
    static TACommonZarvo* common = [&product] {
        TVersionInfo info;
        info.ProductName = product;
        info.FileDescription = info.ProductName;
        return new TACommonZarvo(info, TUserName(QStringLiteral("lab\\technician")));
    }();
    return *common;
}

// Draws from a fixed sequence of seed, so that every rendering is the same.
class TScreenRandom
{
public:
    explicit TScreenRandom(uint32_t seed) : mSeed(seed) {}

    double Uniform()
    {
        mSeed = mSeed * 1664525u + 1013904223u;
        return (double(mSeed >> 8) + 0.5) / double(1u << 24);
    }
    // Standard normal.
    double Normal() { return std::sqrt(-2 * std::log(Uniform())) * std::cos(6.283185307 * Uniform()); }

private:
    uint32_t mSeed;
};

// The events of each population in turn, interleaved as they would arrive.
template <class TEvent> std::vector<TEvent> Interleaved(const std::vector<TEvent>& events)
{
    std::vector<TEvent> mixed(events.size());
    for (size_t i = 0; i < events.size(); ++i)
        mixed[(i * 7919) % events.size()] = events[i];
    return mixed;
}
