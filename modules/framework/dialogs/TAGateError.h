// Tells what is wrong with a gate's name or definition and lets the operator correct them.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TAGateError : public QDialog
{
    Q_OBJECT
public:
    explicit TAGateError(QWidget* mainForm = nullptr);

    // OK (1) or Cancel (2), through the dialog seam.
    int ShowGateError(const QString& message, const QString& gateName, const QString& definition, bool nameError,
                      bool definitionError, bool nameOnly, bool nameRulesBroken);
    QString GetGateName() const;
    QString GetGateDefinition() const;

    QLabel* LbErrorMsg = nullptr;
    QLineEdit* editGateName = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* editGateDef = nullptr;
    QLabel* lbNameChars = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override { done(2); }
};
