// The rule of the name cells of the gate and region lists: a name must stay non-empty and unique among
// the method's gates and regions.
#pragma once

#include <QString>
#include <QStringList>

class QObject;
class QTableWidget;
class QWidget;
class TGateManager;
class TRegionManager;

class TListNameCheck
{
public:
    // Whether a gate or region other than self bears the name.
    static bool isTaken(const QString& name, const TGateManager* gates, const TRegionManager* regions,
                        const QObject* self);
    // The name to store: the typed one, or the old one for an empty text or after refusing a taken one
    // with a critical box.
    static QString accepted(const QString& typed, const QString& old, const TGateManager* gates,
                            const TRegionManager* regions, const QObject* self, QWidget* parent,
                            const QString& title);
    // The common form of both lists: the rows, rows as high as a digit of the header font, single cells
    // selected, the column labels, the last column of fixed width.
    static void setUpTable(QTableWidget* table, int rows, const QStringList& labels);
};
