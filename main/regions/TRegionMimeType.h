// A dragged region: four values written into mime data as a byte stream behind this process's token.
#pragma once

#include <QObject>
#include <array>

class QMimeData;
class TAnalysisMethod;
class TGate;
class TRegion;

class TRegionMimeType : public QObject
{
    Q_OBJECT

public:
    static const QString kFormat;
    TRegionMimeType() = default;
    quint64 value(int index) const { return mValues.at(size_t(index)); }
    void setValue(int index, quint64 value) { mValues.at(size_t(index)) = value; }
    void toMimeData(QMimeData* data) const;
    // Keeps the values when the data lacks the format or comes from another process.
    void fromMimeData(const QMimeData* data);

    // The payload's addresses are compared with the method's own regions and gates, never followed: a region
    // deleted during the drag, or one of another method, gives none.
    TRegion* region(const TAnalysisMethod* method) const;
    // True with the plot's gate found among the method's gates, or with none named (gate then null).
    bool gate(const TAnalysisMethod* method, TGate*& gate) const;
    // The dropped region becomes the method's statistic: a new gate for it within the plot's gate, named by
    // that gate (or, without one, by ungatedName), ".", and the region; its X parameter the mean parameter;
    // the plot's gate the control gate. False, with nothing changed, when the payload names no region or gate
    // of the method or no gate is free.
    bool makeStatistic(TAnalysisMethod* method, const QString& ungatedName) const;

private:
    std::array<quint64, 4> mValues {};
};
