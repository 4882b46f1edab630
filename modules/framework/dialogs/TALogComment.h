// The operator's comments to the event log: between "*** BEGIN COMMENTS" and "*** END COMMENTS", each line
// a status entry; the open data file then counts as changed.
#pragma once

#include "ZarvoCoreExports.h"

#include <QDialog>

class IAcquisitionOwner;
class QPlainTextEdit;
class QPushButton;

class TALogComment : public QDialog
{
    Q_OBJECT
public:
    explicit TALogComment(IAcquisitionOwner& owner, QWidget* mainForm = nullptr);

    // OK once saved, Cancel otherwise; the text typed stays until "Clear".
    int ShowComments(ZarvoHandle engine);
    void BtnSaveCommentsClick();
    void BtnClearClick();
    void BtnCancelClick() { done(2); }

    QPlainTextEdit* MemoComments = nullptr;
    QPushButton* BtnClear = nullptr;
    QPushButton* BtnSaveComments = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    IAcquisitionOwner& mOwner;
    ZarvoHandle mEngine = 0;
};
