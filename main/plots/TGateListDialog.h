// The non-modal "Gate List" window: the gate slots of the current analysis method in a table.
#pragma once

#include <QDialog>
#include <QRect>

class QPushButton;
class QWidget;
class TGateListWidget;
class TGateManager;

class TGateListDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TGateListDialog(QWidget* parent = nullptr);

    virtual void toggleVisible();
    void setGateManager(TGateManager* manager);
    TGateListWidget* listWidget() const { return mListWidget; }
    void setVisible(bool visible) override;
    // The question of a deletion: OK and Cancel, Cancel the default; true on OK.
    static bool askDelete(QWidget* parent, const QString& title, const QString& text);

public slots:
    virtual void gateManagerChanged();
    void newGate(bool checked);
    void deleteGate(bool checked);
    void helpDialog(bool checked);
    void closeDialog(bool checked);
    void resizeDialog(bool checked);

protected:
    virtual void polished() {}
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TGateListWidget* mListWidget = nullptr;
    QWidget* mSide = nullptr;
    QPushButton* mBtnNew = nullptr;
    QPushButton* mBtnDelete = nullptr;
    QPushButton* mBtnHelp = nullptr;
    QPushButton* mBtnClose = nullptr;
    QPushButton* mBtnResize = nullptr;
    QRect mHiddenGeometry;
};
