// The table of the region list: name, kind, parameters and colour of each region slot of the shown manager.
#pragma once

#include <QPointer>
#include <QTableWidget>

class TRegionManager;

class TRegionListWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit TRegionListWidget(QWidget* parent = nullptr);

    void setRegionManager(TRegionManager* manager);
    TRegionManager* regionManager() const { return mRegionManager; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void reset() override;
    void refill() { reset(); }

public slots:
    void columnResized(int column, int oldWidth, int newWidth);
    void slotRegionManagerDestroyed();

protected:
    bool event(QEvent* event) override;

private:
    void setUp();

    QPointer<TRegionManager> mRegionManager;
};
