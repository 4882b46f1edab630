// "Proxy Settings": the user name and password an authenticating proxy asks for. Nothing of the answer is
// kept once the dialog closes.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTextEdit;

class ProxyAuthenticationDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ProxyAuthenticationDlg(QWidget* parent = nullptr);
    QString userName() const;
    QString password() const;

    QTextEdit* textEdit = nullptr;
    QLineEdit* mUsername = nullptr;
    QLineEdit* mPassword = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
