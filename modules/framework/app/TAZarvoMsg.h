// The one modal message form every question and message of a module program goes through, with one or two
// buttons of the caller's captions; and its descendant the wait form, under which long jobs run a step at
// a time from the event loop.
#pragma once

#include "app/TIdleForm.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

class TAZarvoMsg : public QDialog
{
    Q_OBJECT
public:
    explicit TAZarvoMsg(QWidget* parent = nullptr);

    // 1 when the first button was chosen, 2 for the second (Escape too, shown or not); 0 when the form
    // failed. Runs through the dialog seam.
    int ShowMsg(const QString& text, const QString& firstCaption = QStringLiteral("OK"),
                bool showSecond = false, const QString& secondCaption = QStringLiteral("Cancel"));

    QLabel* LMsg = nullptr;
    QPushButton* BtOK = nullptr;
    QPushButton* BtCancel = nullptr;

protected:
    // Sizes the text's room for the text now shown.
    void FitMessage();
    void keyPressEvent(QKeyEvent* event) override;
    virtual void BtOKClick();
    virtual void BtCancelClick();
};

class TAZarvoWaitMsg : public TIdleForm<TAZarvoMsg>
{
    Q_OBJECT
public:
    using Clock = std::function<int64_t()>; // milliseconds, monotonic

    explicit TAZarvoWaitMsg(QWidget* parent = nullptr);

    // Runs step once per event-loop turn until it calls Finish (1), the limit in whole seconds passes (1,
    // 0: none) or the operator stops it (2); 0 when the form failed.
    int ShowWait(const QString& caption, int timeLimit, bool stopCaption, Step step);
    void SetText(const QString& text);
    void Finish();
    // The time the limit is measured on (default the monotonic clock).
    void SetClock(Clock clock);

    int TimeLimit = 0;
    int64_t StartSecond = 0;

    // One turn of the idle handler.
    void OnIdle();

protected:
    void BtCancelClick() override;
    // The time limit, checked after each step.
    void AfterIdleStep() override;

private:
    int64_t NowSecond() const;

    Clock mClock;
};
