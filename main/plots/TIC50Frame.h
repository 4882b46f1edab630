// The dose-response tab: the current analysed group's points, fitted curve and interpolated concentration,
// the response level to interpolate, the IC/EC choice and the quantity set-up. A change of the group is
// served from a queued request that brings the group up to date and then repaints; painting only reads.
#pragma once

#include <QFrame>
#include <QMetaObject>
#include <QPointer>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TAnalysedGroup;
class TAssayManager;
class TGroup;
class TGroupModel;
class TIC50Plotter;
class TPlotBase;

class TIC50Frame : public QFrame
{
    Q_OBJECT

public:
    explicit TIC50Frame(QWidget* parent = nullptr, TAssayManager* owner = nullptr);
    ~TIC50Frame() override;

    TGroupModel* groupModel() const { return mGroupModel; }
    void setGroupModel(TGroupModel* model);

    TPlotBase* plot() const { return mPlot; }
    TIC50Plotter* plotter() const { return mPlotter; }
    QLabel* levelLabel() const { return mLevelLabel; }
    QLineEdit* levelEdit() const { return mLevelEdit; }
    QLineEdit* concentrationEdit() const { return mConcentrationEdit; }
    QGroupBox* modeBox() const { return mModeBox; }
    QRadioButton* icRadio() const { return mIcRadio; }
    QRadioButton* ecRadio() const { return mEcRadio; }
    QPushButton* setupButton() const { return mSetupButton; }
    // Set by a change of the group or of the current group until the queued refresh has served it.
    bool isStale() const { return mStale; }

public slots:
    void slotCurrentGroupChanged(TGroup* group);
    void slotGroupChanged();
    void slotIC50ValueChanged();
    void slotIC50RadioToggled(bool checked);
    void slotSetupClicked(bool checked);
    // Brings the current group's dose-response up to date and shows it.
    void slotRefresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TAnalysedGroup* currentAnalysedGroup() const;
    void requestRefresh();
    void fitXAxisToPoints(const TAnalysedGroup* group);

    QPointer<TGroupModel> mGroupModel;
    QPointer<TAnalysedGroup> mGroup;
    QMetaObject::Connection mGroupConnection;
    QLabel* mLevelLabel = nullptr;
    QLineEdit* mLevelEdit = nullptr;
    QLineEdit* mConcentrationEdit = nullptr;
    QGroupBox* mModeBox = nullptr;
    QRadioButton* mIcRadio = nullptr;
    QRadioButton* mEcRadio = nullptr;
    QPushButton* mSetupButton = nullptr;
    TPlotBase* mPlot = nullptr;
    TIC50Plotter* mPlotter = nullptr;
    bool mStale = false;
    bool mRefreshQueued = false;
    // The group's own announcement of a recomputation we asked for needs no second one.
    bool mRefreshing = false;
};
