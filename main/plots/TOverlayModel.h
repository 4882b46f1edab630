// The histogram overlays of one plot: one row per well whose histogram the plot draws on top of its own, row
// 0 (the base row) standing for the plot's own item, each row with how its histogram is drawn. A table of
// standard items, so that the overlay dialog shows and edits it directly; written as "overlayModel".
#pragma once

#include "kit/TWellLocation.h"
#include "kit/TXML.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QVector>

class TGroup;
class TGroupItem;
class TOverlayItem;
class TOverlayItemHead;

// Lets Qt code watch an overlay item: it points back to its item until the item goes.
class TOverlayGuardObject : public QObject
{
    Q_OBJECT

public:
    explicit TOverlayGuardObject(TOverlayItem* item);
    ~TOverlayGuardObject() override;

    TOverlayItem* item() const { return mItem; }

private:
    friend class TOverlayItem;
    TOverlayItem* mItem = nullptr;
};

// One cell of an overlay row; its kind is its column and its type().
class TOverlayItem : public QStandardItem
{
public:
    enum Kind
    {
        kWell = 1001,
        kSampleId = 1002,
        kShow = 1003,
        kLineStyle = 1004,
        kLineColor = 1005,
        kFill = 1006,
        kFillColor = 1007
    };
    static constexpr int kFirstKind = kWell;
    static constexpr int kColumnCount = 7;

    explicit TOverlayItem(int kind);
    ~TOverlayItem() override;

    int type() const override { return mKind; }
    // Same kind, no head; the look and the check state are copied.
    QStandardItem* clone() const override;

    // The head of the item's row (a head is its own).
    TOverlayItemHead* head() const { return mHead; }
    void setHead(TOverlayItemHead* head) { mHead = head; }
    TOverlayGuardObject* guard() const { return mGuard; }

protected:
    void copyItemPartTo(TOverlayItem& other) const;

private:
    friend class TOverlayGuardObject;
    int mKind;
    TOverlayItemHead* mHead = nullptr;
    TOverlayGuardObject* mGuard = nullptr;
};

// Column 0 of a row: the well and the row's drawing settings.
class TOverlayItemHead : public TOverlayItem
{
public:
    TOverlayItemHead();

    QStandardItem* clone() const override;

    TWellLocation wellLocation() const { return mWellLocation; }
    // Also shows the well's name.
    void setWellLocation(const TWellLocation& location);
    bool show() const { return mShow; }
    void setShow(bool show) { mShow = show; }
    // Qt pen style: 0 none, 1 solid, 2 dash, 3 dot, 4 dash-dot.
    int lineStyle() const { return mLineStyle; }
    void setLineStyle(int style);
    QColor lineColor() const { return mLineColor; }
    void setLineColor(const QColor& color);
    bool fill() const { return mFill; }
    void setFill(bool fill) { mFill = fill; }
    QColor fillColor() const { return mFillColor; }
    void setFillColor(const QColor& color);
    // Tells the model that the row's settings changed.
    void announceDataChanged() { emitDataChanged(); }

private:
    TWellLocation mWellLocation;
    bool mShow = true;
    int mLineStyle = 0;
    QColor mLineColor = Qt::black;
    bool mFill = false;
    QColor mFillColor = Qt::red;
};

Q_DECLARE_METATYPE(TOverlayItem*)

class TOverlayModel : public QStandardItemModel, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    // The base row and one row for each of 400 wells.
    static constexpr int kMaxRows = 401;

    explicit TOverlayModel(QObject* parent = nullptr);
    // A model of its own, without parent, with the other's rows, settings and order.
    explicit TOverlayModel(const TOverlayModel& other);
    ~TOverlayModel() override;

    // Back to the base row alone.
    void resetOverlays();
    // The seven items of a new row for the item's well (none: the plot's own item), not yet in the model.
    QList<QStandardItem*> createOverlayRow(TGroupItem* item);
    void appendOverlayRow(const QList<QStandardItem*>& items);
    // Any item of the row; the base row stays.
    void removeOverlay(QStandardItem* item);
    // The last row of that well, or -1.
    int findOverlayRow(const TWellLocation& location) const;
    // The Sample ID texts from the runs of the group's items at the rows' wells.
    void updateSampleIds(TGroup* group);
    void copyOverlaysFrom(const TOverlayModel* other);

    // Row numbers in the order the user arranged them; the plot draws the first on top.
    QVector<int> visualOrder() const { return mVisualOrder; }
    // Numbers outside the rows or repeated are dropped and missing rows appended.
    void setVisualOrder(const QVector<int>& order);
    // The rows' heads in visual order.
    QList<TOverlayItemHead*> headsInVisualOrder() const;
    TOverlayItemHead* baseHead() const { return mBaseHead; }
    TOverlayItemHead* headAt(int row) const;
    QVector<QColor> palette() const { return mPalette; }

    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;

signals:
    // Asks for a redraw.
    void signalOverlaysChanged();
    // The user changed the overlays.
    void signalOverlaysUpdatedByUser();

public slots:
    void slotItemChanged(QStandardItem* item);

private:
    void setUp();
    void markBaseRow();
    void slotRowsInserted(const QModelIndex& parent, int first, int last);
    void slotRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void slotRowsRemoved(const QModelIndex& parent, int first, int last);

    TOverlayItemHead* mBaseHead = nullptr;
    QVector<int> mVisualOrder;
    QVector<QColor> mPalette;
};
