// The question for one position of the instrument's plate and tube rack: a heading, an instruction, the
// tray to click on and OK / Cancel. The caller sets the texts, the tubes not to offer and a proposed tube,
// runs it and reads the chosen position; with the tray disabled it only shows the instruction.
#pragma once

#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QLabel;
class QVBoxLayout;
class TTrayView;

// The dialog's form, built in code.
class Ui_TPlateDialogClass
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* mTitle = nullptr;
    QLabel* mMessage = nullptr;
    TTrayView* mTrayWidget = nullptr;
    QLabel* mSelectedWellLabel = nullptr;
    QLabel* mSelectedWell = nullptr;
    QDialogButtonBox* mButtonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TPlateDialog : public QDialog, public Ui_TPlateDialogClass
{
    Q_OBJECT

public:
    explicit TPlateDialog(QWidget* parent = nullptr);

    void setTitle(const QString& text);
    void setMessage(const QString& text);
    // Those tubes can be neither clicked nor selected.
    void setExcludedTubes(const QList<int>& tubes);
    QList<int> excludedTubes() const;
    // Chooses the tube as a click would; an excluded or unknown tube chooses nothing.
    void preselectTube(int tube);
    void setTrayDisabled(bool disabled);
    void setOkEnabled(bool enabled);
    bool isOkEnabled() const;

    // The choice: a tube (1-based, 0 for a well or nothing) or a plate well (0-based, -1 for a tube or
    // nothing).
    int mSelectedRow = -1;
    int mSelectedColumn = -1;
    int mSelectedTube = 0;

public slots:
    void slotWellSelected(int row, int column);
    void slotTubeSelected(int tubeNo);
};
