// The question before a wash option takes wash positions that hold samples: Yes 6, No 7; closing it counts
// as Yes.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TWashAndMixAlert : public QDialog
{
public:
    explicit TWashAndMixAlert(QWidget* owner = nullptr);

    // Shown centred on its owner, through the dialog seam.
    int Execute();

    QLabel* LbText = nullptr;
    QPushButton* BtnYes = nullptr;
    QPushButton* BtnNo = nullptr;

    void BtnYesClick() { done(6); }
    void BtnNoClick() { done(7); }

protected:
    void showEvent(QShowEvent* event) override;
};

// The program's version text: Major "." Minor, then the stage of Release ("dev", "alpha", "beta", "fc",
// else "-???-") and Build when Build is not 0, else "." Release when Release is not 0.
QString TrovlaneVersionText(int major, int minor, int release, int build);
