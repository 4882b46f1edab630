// The program's one message and text-question dialog: icon, message, optional line edit, logo and buttons.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class TInputTextDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TInputTextDialog(QWidget* parent = nullptr);

    // Qt's standard message-box icons, taken once per process.
    static const QPixmap& questionIcon();
    static const QPixmap& informationIcon();
    static const QPixmap& warningIcon();
    static const QPixmap& criticalIcon();

    // Shows the picture beside the message, the label fixed to its size.
    void setIcon(const QPixmap& picture);

    QLabel* messagePicture() const { return mMessagePicture; }
    QLabel* message() const { return mMessage; }
    QLineEdit* lineEdit() const { return mLineEdit; }
    QLabel* logo() const { return mLogo; }
    QDialogButtonBox* buttonBox() const { return mButtonBox; }
    QPushButton* okButton() const { return mOkButton; }
    QPushButton* cancelButton() const { return mCancelButton; }

    QSize minimumSizeHint() const override;
    void setVisible(bool visible) override;

private:
    void setupUi();

    QWidget* layoutWidget = nullptr;
    QVBoxLayout* vboxLayout = nullptr;
    QHBoxLayout* hboxLayout = nullptr;
    QLabel* mMessagePicture = nullptr;
    QLabel* mMessage = nullptr;
    QLineEdit* mLineEdit = nullptr;
    QHBoxLayout* hboxLayout1 = nullptr;
    QLabel* mLogo = nullptr;
    QDialogButtonBox* mButtonBox = nullptr;
    QPushButton* mOkButton = nullptr;
    QPushButton* mCancelButton = nullptr;
};
