// A dragged region: four values written into mime data as a byte stream behind this process's token.
#pragma once

#include <QObject>
#include <array>

class QMimeData;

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

private:
    std::array<quint64, 4> mValues {};
};
