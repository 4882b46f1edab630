// A dragged statistic: its text and value written into mime data behind this process's token.
#pragma once

#include <QObject>
#include <QString>

class QMimeData;

class TStatMimeType : public QObject
{
    Q_OBJECT

public:
    static const QString kFormat;
    TStatMimeType() = default;
    QString text() const { return mText; }
    void setText(const QString& text) { mText = text; }
    quint64 value() const { return mValue; }
    void setValue(quint64 value) { mValue = value; }
    void toMimeData(QMimeData* data) const;
    // Keeps text and value when the data lacks the format or comes from another process.
    void fromMimeData(const QMimeData* data);

private:
    QString mText;
    quint64 mValue = 0;
};
