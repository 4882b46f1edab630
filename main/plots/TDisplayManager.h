// The tabs of the workspace's group displays: the heat-map legend with the number of sectors and the sectors'
// threshold panels (in a floating window of their own), and the dose-response frame. Kept at 4 : 3.
#pragma once

#include "kit/TAspectRatioMixIn.h"

#include <QPointer>
#include <QTabWidget>

#include <vector>

class QAction;
class QHBoxLayout;
class QRadioButton;
class QVBoxLayout;
class TAssayManager;
class TGroup;
class THeatMapGroupList;
class TIC50Frame;
class TPieLegend;
class TThresholdPanel;

// The form: the two pages the display manager starts with.
class Ui_TDisplayManagerClass
{
public:
    // Both pages are created by setupUi and are null before it. tabThresh stays valid after its
    // tab is removed, as the floating window then holds it.
    QWidget* tabLegend = nullptr;
    QWidget* tabThresh = nullptr;

    void setupUi(QTabWidget* tabs);
    void retranslateUi(QTabWidget* tabs);
};

// QTabWidget has to stay the first base, since moc expects the QObject class there. The form is a
// base too, so its pages are members here.
class TDisplayManager : public QTabWidget, public TAspectRatioMixIn, public Ui_TDisplayManagerClass
{
    Q_OBJECT

public:
    TDisplayManager(QWidget* parent, TAssayManager* workspace);

    // Null detaches the present list; passing the same list again does nothing.
    void setHeatMapGroupList(THeatMapGroupList* list);
    THeatMapGroupList* heatMapGroupList() const;

    TIC50Frame* ic50Frame() const { return mIC50Frame; }
    TPieLegend* pieLegend() const { return mPieLegend; }
    QWidget* thresholdsWindow() const { return mThresholdsWindow; }
    TThresholdPanel* currentPanel() const { return mCurrentPanel; }
    const std::vector<TThresholdPanel*>& sectorPanels() const { return mSectorPanels; }
    const std::vector<QRadioButton*>& sectorButtons() const { return mSectorButtons; }
    QAction* copyAction() const { return mCopyAction; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Gives 4 / 3 whatever the frame size, matching heightForWidth.
    double aspectRatio(QSize frameSize) override;

public slots:
    void slotCurrentGroupChanged(TGroup* group);
    void slotAnalysedGroupChanged();
    void slotNumSectors(int count);
    void slotSingleSectorClicked(int sector);
    void slotAllSectorsClicked();
    void slotStatsRecalculated();
    void slotSliderReleased();
    void slotShowAllThresholds();
    void slotCopyImage();

protected slots:
    void slotSectorRadioButtonClicked(bool checked);
    void slotNumSectorsChanged();
    void slotCurrentTabChanged(int current);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLegendPage();
    void buildThresholdsPage();
    // Needs the pages of setupUi, as it takes tabThresh out of the tabs.
    void buildThresholdsWindow();

    TIC50Frame* mIC50Frame = nullptr;
    QWidget* mThresholdsWindow = nullptr;
    // Has a meaning only while another tab than the legend is current; it is cleared on return.
    bool mThresholdsWindowWasVisible = false;
    // Not owned; becomes null by itself when the list is destroyed.
    QPointer<THeatMapGroupList> mList;
    TPieLegend* mPieLegend = nullptr;
    QRadioButton* mFirstSectorButton = nullptr;
    TThresholdPanel* mCurrentPanel = nullptr;
    QHBoxLayout* mThresholdRowLayout = nullptr;
    QVBoxLayout* mThresholdsPageLayout = nullptr;
    // Index i holds the panel of sector i + 1. The widgets belong to their Qt parents, not to the
    // vector.
    std::vector<TThresholdPanel*> mSectorPanels;
    std::vector<QRadioButton*> mSectorButtons;
    QAction* mCopyAction = nullptr;
};
