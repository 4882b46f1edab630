// The one-line editor shown over a header section while the user renames it.
#pragma once

#include <QLineEdit>

class THeaderEditor : public QLineEdit
{
    Q_OBJECT

public:
    explicit THeaderEditor(QWidget* parent = nullptr);

    void setHeader(Qt::Orientation orientation, int section, const QString& text);
    Qt::Orientation orientation() const { return mOrientation; }
    int section() const { return mSection; }

signals:
    void signalUpdateHeader(QString newValue, int section, Qt::Orientation o);
    void signalEditingCancelled();

public slots:
    void slotHeaderValueChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Qt::Orientation mOrientation = Qt::Horizontal;
    int mSection = -1;
    // Set once the edit is committed or cancelled: the focus-out of hiding must not commit again.
    bool mFinished = true;
};
