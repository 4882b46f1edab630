// The worklist editor's plate view; its context menu begins with the acquisition action.
#pragma once

#include <QTableView>

class QAction;

class TTrovlanePlateView : public QTableView
{
    Q_OBJECT
public:
    explicit TTrovlanePlateView(QWidget* parent = nullptr);

    // The acquisition action's text follows the editor's "Acquire this sample" box.
    void setMenuText(QString text);

signals:
    void signalAcquireClicked();

public slots:
    void createGroup();

private:
    QAction* mAcquisitionAction = nullptr;
};
