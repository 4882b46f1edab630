// "Setup": the standard curve's parameter, unit of concentration, standard concentrations and dilution
// factors, as the operator confirms them.
#pragma once

#include "ZarvoCoreExports.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TAStdSetupDlg : public QDialog
{
public:
    explicit TAStdSetupDlg(QWidget* parent = nullptr);

    void SetEngine(ZarvoHandle engine) { mEngine = engine; }
    ZarvoHandle Engine() const { return mEngine; }
    // The standards largest first, the dilutions smallest first.
    void SetLists(const QStringList& standards, const QStringList& dilutions);
    QStringList StandardLines() const;
    QStringList DilutionLines() const;
    QString Unit() const;
    // The chosen item's parameter number, -1 for none.
    int ParameterIndex() const;

    // The parameters' short names and the engine's parameter and unit.
    void FormShow();
    // Both memos' filter: every line held to 8 characters of digits and one decimal point.
    void stdQtyListChange(QPlainTextEdit* memo);
    // Modal through the dialog seam: OK 1, Cancel 2.
    int Execute();

    QLabel* Label1 = nullptr;
    QComboBox* cbStdCurveParam = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* editQtyUnit = nullptr;
    QLabel* LMsg = nullptr;
    QPlainTextEdit* stdQtyList = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* dilFactorList = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* BtOK = nullptr;
    QPushButton* BtnCancel = nullptr;

private:
    ZarvoHandle mEngine = 0;
};
