// The small frameless pop-up from which the user picks a run parameter: one row per parameter, with its
// label and a "Lin" and/or "Log" button.
#pragma once

#include "kit/TScreenFitting.h"

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QStringList>

class QStyle;
class QTableWidget;

class TParameterSelector : public QDialog
{
    Q_OBJECT

public:
    explicit TParameterSelector(QWidget* parent = nullptr);

    void addRow(const QString& label, const QString& linKey, const QString& logKey, const QString& current);
    QString selectedParameter() const { return mSelectedParameter; }
    QTableWidget* table() const { return mTable; }

    void setVisible(bool visible) override;

    // Where a pop-up of this size stands for the mouse at globalPos: centred on it, its top 20 pixels
    // above it, then moved onto one of the screens.
    static QRect placement(const QPoint& globalPos, const QSize& size, const TScreenList& screens,
                           int primaryIndex);

    // Modal use: the key clicked, empty when the user left the pop-up or the lists differ in length.
    static QString runParameterSelector(const QPoint& globalPos, const QStringList& labels,
                                        const QStringList& linKeys, const QStringList& logKeys,
                                        const QString& current, QWidget* parent);
    // Non-modal use: the pop-up, which deletes itself when closed; none when the lists differ in length.
    static TParameterSelector* showParameterSelector(const QPoint& globalPos, const QStringList& labels,
                                                     const QStringList& linKeys, const QStringList& logKeys,
                                                     const QString& current, QWidget* parent);

signals:
    void signalParameterSelected(QString name);

protected slots:
    void slotButtonClicked(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    static TParameterSelector* build(const QPoint& globalPos, const QStringList& labels,
                                     const QStringList& linKeys, const QStringList& logKeys,
                                     const QString& current, QWidget* parent);
    void addButton(int row, int column, const QString& caption, const QString& key, const QString& current);
    void fitToTable();
    void leaveIfOutside(const QPoint& pos);

    QTableWidget* mTable = nullptr;
    QString mSelectedParameter;
    QFont mLabelFont;
    QFont mButtonFont;
    QStyle* mButtonStyle = nullptr;
};
