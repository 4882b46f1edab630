// The framework test program's stand-in for an assay window: a question, a wait job and the about box.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class TACommonZarvo;

class TFrameworkTestForm : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameworkTestForm(TACommonZarvo& common, QWidget* parent = nullptr);

    QPushButton* BtAsk = nullptr;
    QPushButton* BtWait = nullptr;
    QPushButton* BtAbout = nullptr;
    QLabel* LAnswer = nullptr;
    QLabel* LUser = nullptr;

private:
    TACommonZarvo& mCommon;
};
