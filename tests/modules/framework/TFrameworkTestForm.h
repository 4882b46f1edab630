// The framework test program's stand-in for an assay window: an acquisition window of the form chain on the
// protein-expression build's engine (made in its show, shut down when hidden), with a question, a wait job,
// the about box and the settings choice, and the event count shown at each display update.
#pragma once

#include "dialogs/IAcquisitionOwner.h"
#include "forms/TADAQFormBase.h"

class QLabel;
class QPushButton;
class QToolButton;
class TACommonZarvo;

class TFrameworkTestForm : public TADAQFormBase
{
    Q_OBJECT
public:
    explicit TFrameworkTestForm(TACommonZarvo& common, QWidget* parent = nullptr);
    // The same on another engine factory (a test's).
    TFrameworkTestForm(TACommonZarvo& common, EngineFactory factory, QWidget* parent = nullptr);

    void UpdateDisplays() override;
    void RefreshDuringRun() override;
    void ResetPlots() override;

    QPushButton* BtAsk = nullptr;
    QPushButton* BtWait = nullptr;
    QPushButton* BtAbout = nullptr;
    QPushButton* BtSettings = nullptr;
    // The next sample made ready, as the assay windows' own controls do (the current one appended).
    QPushButton* BtReady = nullptr;
    QLabel* LAnswer = nullptr;
    QLabel* LUser = nullptr;
    QLabel* LEvents = nullptr;
    // "Events shown" once a run's refresh has shown events; cleared with the plots.
    QLabel* LEventsShown = nullptr;

protected:
    void FormShow() override;

private:
    // The settings choice's view of the window.
    class TOwner : public IAcquisitionOwner
    {
    public:
        explicit TOwner(TFrameworkTestForm& form) : mForm(form) {}
        bool IsProtocolRunning() const override { return mForm.IsProtocolRunning(); }
        bool SettingsAdjusted() const override { return mForm.SettingsAdjusted; }
        bool HasFullAccess() const override { return mForm.HasFullAccess(); }
        ZarvoHandle AssayEngine() const override { return mForm.EngineHandle; }
        void SetForceModified() override {}

    private:
        TFrameworkTestForm& mForm;
    };

    QToolButton* ActionButton(QAction* action, const QString& name);

    TACommonZarvo& mCommon;
    EngineFactory mFactory;
    TOwner mOwner{*this};
};
