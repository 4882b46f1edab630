// The automatic-sequence frame: the phase, the step's clocks, the sequence lamp and the five sequence
// actions, and the reading of the instrument's identity and settings on show.
#pragma once

#include "forms/TAHardForm.h"

class QAction;
class TLED;

class TAAutomatForm : public TAHardForm
{
    Q_OBJECT
public:
    explicit TAAutomatForm(QWidget* parent = nullptr);

    virtual void LoadInstrumentSettings();
    virtual void ReadInstrumentInfo();
    virtual void UpdateControlStates();
    virtual void SequenceStarted(QObject* sender);
    virtual void SequenceFinished(QObject* sender);
    void ShowPumpStatus() override;

    bool KeepAcquisitionControls = false;

    QLabel* LPDGain = nullptr;
    QLabel* LAutoTitle = nullptr;
    QLabel* LCDTime = nullptr;
    QLabel* LCDTimeOut = nullptr;
    TLED* LED = nullptr;
    QList<QAction*> ActionList;
    QAction* ActionNext = nullptr;
    QAction* ActionEscape = nullptr;
    QAction* ActionBackFlush = nullptr;
    QAction* ActionStart = nullptr;
    QAction* ActionQuickClean = nullptr;

protected:
    void FormShow() override;
    virtual void ActionStartExecute() {}
    virtual void ActionNextExecute() {}
    virtual void ActionEscapeExecute() {}
    virtual void ActionBackFlushExecute() {}
    virtual void ActionQuickCleanExecute() {}
};
