// "Customize zarvoSoft": drop favourites by unticking them, and open the access-rights editor. The
// launcher hands the favourites, links and favourite folder in and takes them back after it closes.
#pragma once

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class CZarvoSetupDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CZarvoSetupDlg(QWidget* parent = nullptr);

    QStringList mFavorites; // an unticked favourite's entry is empty
    QStringList mLinks;
    QString mFavoriteFolder;
    QButtonGroup* mFavoritesGroup = nullptr;

    QLabel* mAppTitle = nullptr;
    QGroupBox* mFavoritesGroupBox = nullptr;
    QGroupBox* mAccessRightsGroupBox = nullptr;
    QPushButton* mBtnAccessRights = nullptr;
    QPushButton* mBtnExit = nullptr;
    QGroupBox* mLinksGroupBox = nullptr;
    QLineEdit* mEditLink1 = nullptr;
    QLineEdit* mEditLink2 = nullptr;
    QLineEdit* mEditLink3 = nullptr;
    QLineEdit* mEditFolder = nullptr;
    QPushButton* mBtnBrowse = nullptr;
    QPushButton* mBtnUpdateLinks = nullptr;

public slots:
    void slotCBFavoritesClicked(int nId);
    void slotBtnUpdateLinksClicked();
    void slotBtnBrowseClicked();
    void slotBtnAccessRightsClicked();

protected:
    bool event(QEvent* event) override;

private:
    QVBoxLayout* mFavoritesLayout = nullptr;
};
