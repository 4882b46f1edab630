// A dragged analysis method: its address written into mime data behind this process's token.
#pragma once

#include <QObject>

class QMimeData;

class TAnalysisMimeType : public QObject
{
    Q_OBJECT

public:
    static const QString kFormat;
    explicit TAnalysisMimeType(quint64 value = 0);
    quint64 value() const { return mValue; }
    void setValue(quint64 value) { mValue = value; }
    void toMimeData(QMimeData* data) const;
    // Keeps the value when the data lacks the format or comes from another process.
    void fromMimeData(const QMimeData* data);

private:
    quint64 mValue = 0;
};
