// "Access Rights by User Role": which rights Operators and Supervisors have, as a table of check boxes
// that only an administrator with a writable registry copy may change.
#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class QTableWidget;
class QTextEdit;
class QPushButton;
class TAccessRights;

class TAccessRightsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TAccessRightsDialog(QWidget* parent = nullptr);

    void setRoleText(const QString& role, const QString& text);
    void setRightText(const QString& key, const QString& text);
    QString roleText(const QString& role) const;
    QString rightText(const QString& key) const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return mReadOnly; }
    void loadRights(const TAccessRights& rights);
    void storeRights(TAccessRights& rights) const;

    QTextEdit* mInfoPanel = nullptr;
    QTableWidget* mTableWidget = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    QMap<QString, QString> mRoleTexts;
    QMap<QString, QString> mRightTexts;
    bool mReadOnly = false;
};

// Runs the editor and, on OK by an administrator, writes "AccessRights.ini" and the registry copy.
void editAccessRights(QWidget* parent);
// The translated row texts of every right key, in their order.
QList<QPair<QString, QString>> accessRightTexts();
