// The plot set-up in use: a layout type with its grid and one plot-settings record per workspace plot.
#pragma once

#include "regions/TPlotSetup.h"

#include <QList>
#include <QString>

class TPlotSettings2;

// The grid of a layout type: its rows and columns and the cell of the plate view.
struct TLayoutGrid
{
    int rows = 2;
    int columns = 2;
    int plateRow = 1;
    int plateColumn = 0;
};

// The name of a layout type ("k2x2" ... "k3x4"); "kNone" for any other value.
QString layoutTypeToString(int type);
// The layout type of a name; 0 for anything but the six names.
int layoutTypeFromString(const QString& name);
// The grid of a layout type; 2 x 2 with the plate view at (1, 0) for any other value.
TLayoutGrid layoutGridForType(int type);

// No meta-object of its own: its class name stays "TPlotSetup", as documents carry it.
class TPlotSetupV1 : public TPlotSetup
{
public:
    enum LayoutType
    {
        kNone,
        k2x2,
        k2x3,
        k2x4,
        k3x2,
        k3x3,
        k3x4
    };

    // Type k2x2, no records.
    explicit TPlotSetupV1(QObject* parent = nullptr);
    // No parent; the same layout and a copy of every record (the version text is not copied).
    TPlotSetupV1(const TPlotSetupV1& other);
    TPlotSetupV1& operator=(const TPlotSetupV1&) = delete;
    ~TPlotSetupV1() override;

    // A copy whose records are linked to the gates of the same names in the gate manager.
    TPlotSetup* clone(TGateManager* gateManager) const override;
    TPlotSetupV1* toV1() override;
    // "*** TPlotSetupV1::test", then one line per record: its plot, gate and the gate's method.
    void test() override;

    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    // Reads into the records it has, in order; the document does not add or remove records.
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;
    void resolveXML(QDomDocument& document, QDomElement element, QVariant context) override;

    // Stores the type and takes the grid from it; values outside 1 to 6 keep the 2 x 2 grid.
    virtual void setLayoutType(int type);

    int layoutType() const { return mLayoutType; }
    QString layoutTypeName() const { return layoutTypeToString(mLayoutType); }
    int rows() const { return mRows; }
    int columns() const { return mColumns; }
    int plateRow() const { return mPlateRow; }
    int plateColumn() const { return mPlateColumn; }
    // The "version" attribute last read.
    QString version() const { return mVersion; }

    // One record per plot, in plot-list order; an entry is null once its record was deleted elsewhere.
    const QList<TPlotSettings2*>& records() const { return mRecords; }
    // Takes the record as a Qt child.
    void appendRecord(TPlotSettings2* record);

private:
    QString mVersion;
    int mLayoutType = k2x2;
    int mRows = 2;
    int mColumns = 2;
    int mPlateRow = 1;
    int mPlateColumn = 0;
    QList<TPlotSettings2*> mRecords;
};
