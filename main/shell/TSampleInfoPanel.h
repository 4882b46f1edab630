// A floating panel with the sample values of the current group item's run; the sample ID, dilution factor,
// original volume and quantity are edited here.
#pragma once

#include "kit/TFloatingPanel.h"

#include <QPointer>

class QGridLayout;
class QLabel;
class QLineEdit;
class TGroupItem;

class TSampleInfoPanel : public TFloatingPanel
{
    Q_OBJECT

public:
    explicit TSampleInfoPanel(QWidget* parent = nullptr);

    QIcon createIcon(const QString& text) override;

    // Null before the first item arrives, after a null item, and once the item has been destroyed.
    TGroupItem* currentItem() const { return mCurrentItem; }
    QLineEdit* sampleIdEdit() const { return mSampleIdEdit; }
    QLabel* sampleNumberLabel() const { return mSampleNumberLabel; }
    QLineEdit* dilutionFactorEdit() const { return mDilutionFactorEdit; }
    QLineEdit* originalVolumeEdit() const { return mOriginalVolumeEdit; }
    QLineEdit* quantityEdit() const { return mQuantityEdit; }
    QLabel* thresholdParameterLabel() const { return mThresholdParameterLabel; }
    QLabel* thresholdValueLabel() const { return mThresholdValueLabel; }
    QLabel* countGateLabel() const { return mCountGateLabel; }

public slots:
    // Reloads every field from the new item's run, or clears them without one. The old item is not
    // used, and nothing is written to it.
    void slotCurrentGroupItemChanged(TGroupItem* newItem, TGroupItem* oldItem);
    void slotSampleIDEditFinished();
    void slotDilutionFactorEditFinished();
    void slotOriginalVolumeEditFinished();
    void slotQuantityEditFinished();

private:
    // Creates the controls and connects the edits. The constructor calls it once and puts the
    // returned grid, which has no parent yet, into the panel's layout.
    QGridLayout* buildForm();

    // Turns null by itself when the item is destroyed, so a late editingFinished finds no run
    // instead of a dangling pointer.
    QPointer<TGroupItem> mCurrentItem;
    QLineEdit* mSampleIdEdit = nullptr;
    QLabel* mSampleNumberLabel = nullptr;
    QLineEdit* mDilutionFactorEdit = nullptr;
    QLineEdit* mOriginalVolumeEdit = nullptr;
    QLineEdit* mQuantityEdit = nullptr;
    QLabel* mThresholdParameterLabel = nullptr;
    QLabel* mThresholdValueLabel = nullptr;
    QLabel* mCountGateLabel = nullptr;
};
