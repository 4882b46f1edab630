// The table of the gate list: one row per gate slot of the shown gate manager.
#pragma once

#include <QPointer>
#include <QTableWidget>

class TGate;
class TGateManager;

class TGateListWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit TGateListWidget(QWidget* parent = nullptr);

    void setGateManager(TGateManager* manager);
    TGateManager* gateManager() const { return mGateManager; }
    TGate* gateAt(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void reset() override;

public slots:
    void columnResized(int column, int oldWidth, int newWidth);
    void slotCellClicked(int row, int column);
    void slotGateManagerDestroyed();

protected:
    bool event(QEvent* event) override;

private:
    void setUp();

    QPointer<TGateManager> mGateManager;
};
