// The floating "Compensation Controls" panel: the spill-over of one dye at a time into every detector channel
// of the current run, as sliders with percent edits, and the automated compensation from single-stained
// control runs dropped onto coloured control wells. The compensation itself lives in the run's transform.
#pragma once

#include "kit/TFloatingPanel.h"
#include "model/CZarvoEventTransform2.h"

#include <QColor>
#include <QDoubleValidator>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QListWidget;
class QRadioButton;
class QSlider;
class QTableWidget;
class QVBoxLayout;
class TAcqCompControls;
class TAnalysedGroup;
class TAssayManager;
class TDropStyle;
class TGroupItem;
class TRunItem;

// Clamps a typed number into range instead of refusing it.
class TCompValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    using QDoubleValidator::QDoubleValidator;

    void fixup(QString& input) const override;
};

// A control well: a coloured button that takes a dragged run as the control of its dye.
class TCompControlWell : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int kIsotypeChannel = 10;

    TCompControlWell(QWidget* parent, TAcqCompControls* owner);
    ~TCompControlWell() override;

    int channel() const { return mChannel; }
    void setChannel(int channel) { mChannel = channel; }
    QColor colour() const { return mColour; }
    void setColour(const QColor& colour) { mColour = colour; }
    bool isHighlighted() const { return mHighlighted; }
    void setHighlighted(bool on);
    QAction* clearAction() const { return mClearAction; }

    // The control run the current transform keeps for this well, or null.
    TRunItem* control() const;
    void setControl(TRunItem* run);

public slots:
    void slotClearControl();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsDrag(const QMimeData* data) const;

    TAcqCompControls* mOwner = nullptr;
    int mChannel = kIsotypeChannel;
    QColor mColour;
    bool mHighlighted = false;
    QAction* mClearAction = nullptr;
    bool mPressedHighlighted = false;
    bool mRightButtonPressed = false;
};

class TAcqCompControls : public TFloatingPanel
{
    Q_OBJECT

public:
    static constexpr int kWellCount = 12;

    TAcqCompControls(QWidget* parent, TAssayManager* assayManager);
    ~TAcqCompControls() override;

    // The acquisition manager's lock; the access right "Disable_Comp_Controls_Change" locks as well.
    virtual void setControlsLocked(bool lock);
    bool isLocked() const { return mLocked; }

    TAssayManager* assayManager() const { return mAssayManager; }
    CZarvoEventTransform2* transform() const { return mTransform; }
    TRunItem* runItem() const;
    QStringList channelNames() const { return mChannelNames; }
    int columnCount() const { return int(mChannelNames.size()); }

    // The matrix row and column of a column's channel; -1 without transform or run, or outside the lists.
    int sourceParameter(int column) const;

    TRunItem* controlForWell(const TCompControlWell* well) const;
    void assignControl(TRunItem* run, const TCompControlWell* well);
    void updateWellToolTip(TCompControlWell* well);
    int wellIndex(const TCompControlWell* well) const;

    QLabel* label(int column) const;
    QLineEdit* edit(int column) const;
    QSlider* slider(int column) const;
    QRadioButton* radioButton(int column) const;
    TCompControlWell* well(int index) const;
    TCompControlWell* isotypeWell() const { return mIsotypeWell; }
    QPushButton* setupButton() const { return mSetupButton; }
    QPushButton* autoButton() const { return mAutoButton; }
    QPushButton* finishButton() const { return mFinishButton; }
    QGroupBox* controlsBox() const { return mControlsBox; }
    QTableWidget* table() const { return mTable; }
    QListWidget* dyeList() const { return mDyeList; }

signals:
    void signalUpdatePlots(bool isUpdating);
    void signalSetup();
    void signalClose();

public slots:
    void slotCurrentGroupItemChanged(TGroupItem* newGroupItem);
    void slotBtnFinishClicked();
    void slotBtnSetupClicked();

protected slots:
    void slotRadioButtonClicked(bool checked);
    void slotCompEditFinished();
    void slotCompSliderMoved(int value);
    void slotCompSliderReleased();
    void slotWellClicked();
    void slotBtnAutoClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    QIcon createIcon(const QString& text) override;

private:
    void createControlWells(QVBoxLayout* layout);
    void createCompensationTable(QVBoxLayout* layout);
    QWidget* createColumn(int column, const QString& name);
    void createDyeList(QVBoxLayout* layout);
    void createButtons(QVBoxLayout* layout);

    void bindTransform(CZarvoEventTransform2* transform);
    void refreshSliders();
    void refreshWells(CZarvoEventTransform2* transform);
    void updateButtons();
    void setColumnEnabled(int column, bool on);
    void setColumnVisible(int column, bool on);
    void showPercent(int column, double percent);
    void setMatrixCoefficient(int column, float value);
    // The column named by the digit that starts the object's name; -1 when none.
    int columnOfSender(const QObject* sender) const;
    TAnalysedGroup* currentAnalysedGroup() const;
    bool isAutoCompMode() const;
    // The channel's index in the transform's well channels; -1 when it has none.
    int dyeIndexOfChannel(int channel) const;
    void announceChange();
    // The current run's events could not be computed again (its file changed): the user hears why.
    void tellRecomputeFailure();

    QPointer<TAssayManager> mAssayManager;
    QStringList mChannelNames;
    bool mLocked = false;
    QPointer<CZarvoEventTransform2> mTransform;
    QPointer<CZarvoEventTransform2> mShownTransform;
    QPointer<TRunItem> mRunItem;
    QPushButton* mSetupButton = nullptr;
    QPushButton* mAutoButton = nullptr;
    QPushButton* mFinishButton = nullptr;
    QGroupBox* mControlsBox = nullptr;
    std::vector<QLabel*> mLabels;
    std::vector<QLineEdit*> mEdits;
    std::vector<QSlider*> mSliders;
    std::vector<QRadioButton*> mRadioButtons;
    QTableWidget* mTable = nullptr;
    QListWidget* mDyeList = nullptr;
    std::vector<TCompControlWell*> mWells;
    TCompControlWell* mIsotypeWell = nullptr;
    // The sliders' look; the panel keeps its own.
    std::unique_ptr<TDropStyle> mDropStyle;
};
