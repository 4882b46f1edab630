// The table of a report's statistics-table item: header labels renamed in place, contents as text.
#pragma once

#include <QPointer>
#include <QTableWidget>

class THeaderEditor;

class TTableWidgetWithEditableHeaders : public QTableWidget
{
    Q_OBJECT

public:
    explicit TTableWidgetWithEditableHeaders(QWidget* parent = nullptr);
    ~TTableWidgetWithEditableHeaders() override;

    // Header labels and cells in visual order, tab separated, one line per row.
    virtual QString tableText() const;
    THeaderEditor* headerEditor() const { return mHeaderEditor; }
    bool isHorizontalHeaderEditable() const { return mHorizontalEditable; }
    bool isVerticalHeaderEditable() const { return mVerticalEditable; }

signals:
    void signalHeaderValueChanged(Qt::Orientation orientation, int index, QString newValue);

public slots:
    virtual void slotSetHorizontalHeaderEditable(bool editable);
    virtual void slotSetVerticalHeaderEditable(bool editable);
    virtual void slotHorizontalHeaderDoubleClicked(int columnIndex);
    virtual void slotVerticalHeaderDoubleClicked(int rowIdx);
    virtual void slotHeaderEditingComplete(QString newValue, int section, Qt::Orientation orientation);
    virtual void slotHeaderEditingCancelled();

protected:
    virtual void editHeader(int section, Qt::Orientation orientation, const QRect& rectangle);

private:
    void disconnectEditor();

    // Guarded: a header replaced while the editor sits in it takes the editor with it.
    QPointer<THeaderEditor> mHeaderEditor;
    bool mHorizontalEditable = false;
    bool mVerticalEditable = false;
};
