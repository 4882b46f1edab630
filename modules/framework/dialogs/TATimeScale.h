// The longest time a time plot shows, 1 to 600 seconds, set on the engine's time parameter.
#pragma once

#include "ZarvoCoreExports.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TTrackBar;

class TATimeScale : public QDialog
{
    Q_OBJECT
public:
    explicit TATimeScale(QWidget* mainForm = nullptr);

    void SetAssayEngine(ZarvoHandle engine) { mEngine = engine; }
    // OK once set (through the dialog seam).
    int Execute();

    void FormShow();
    void OnTimeScaleChanged();
    void OnTimeScaleTrack(int code, int position);
    void OnBynOKClicked();

    TTrackBar* TimeScaleTrack = nullptr;
    QLabel* LbTimeScale = nullptr;
    QPushButton* BtnOK = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ZarvoHandle mEngine = 0;
};
