// The small frameless pop-up from which the user picks a run parameter: one row per parameter, with its
// label and a "Lin" and/or "Log" button.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QStringList>

class QTableWidget;

class TParameterSelector : public QDialog
{
    Q_OBJECT

public:
    explicit TParameterSelector(QWidget* parent = nullptr);

    void addRow(const QString& label, const QString& linKey, const QString& logKey, const QString& current);
    QString selectedParameter() const { return mSelectedParameter; }

    // Non-modal use: the pop-up, which deletes itself when closed; none when the lists differ in length.
    static TParameterSelector* showParameterSelector(const QPoint& globalPos, const QStringList& labels,
                                                     const QStringList& linKeys, const QStringList& logKeys,
                                                     const QString& current, QWidget* parent);

signals:
    void signalParameterSelected(QString name);

protected slots:
    void slotButtonClicked(bool checked);

private:
    void fitToTable();

    QTableWidget* mTable = nullptr;
    QString mSelectedParameter;
};
