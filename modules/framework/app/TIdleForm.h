// The wait forms' idle protocol, for any dialog: while the form is shown its step runs once per
// event-loop turn, so paints and a "Cancel" or "Stop" are served between steps; a cancel asked ends the
// form with 2 at the next turn, a step that throws ends it with 0.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

template <class Form> class TIdleForm : public Form
{
public:
    using Step = std::function<void()>;

    bool Active = false;
    bool CancelRequested = false;

    // One turn of the idle handler; nothing unless the form is active.
    void IdleTurn()
    {
        if (!Active)
            return;
        if (CancelRequested)
        {
            mStep = nullptr;
            CancelRequested = false;
            this->done(2);
            return;
        }
        if (mStep)
        {
            // The step may finish the job inside the call.
            Step step = mStep;
            try
            {
                step();
            }
            catch (...)
            {
                EndIdle(0);
                return;
            }
        }
        if (Active)
            AfterIdleStep();
    }

protected:
    explicit TIdleForm(QWidget* parent) : Form(parent)
    {
        mIdle = new QTimer(this);
        mIdle->setInterval(0);
        QObject::connect(mIdle, &QTimer::timeout, this, [this] { IdleTurn(); });
    }

    // Shows the form modally, the step running under it; the form's result.
    int RunIdle(Step step)
    {
        mStep = std::move(step);
        Active = true;
        this->setResult(0);
        int result = 0;
        // The idle handler lives only while the form is shown.
        mIdle->start();
        try
        {
            result = this->exec();
        }
        catch (...)
        {
            result = 0;
        }
        mIdle->stop();
        Active = false;
        mStep = nullptr;
        return result;
    }

    void EndIdle(int result)
    {
        Active = false;
        mStep = nullptr;
        this->done(result);
    }

    // After each turn's step while the form is still active.
    virtual void AfterIdleStep() {}

private:
    Step mStep;
    QTimer* mIdle = nullptr;
};
