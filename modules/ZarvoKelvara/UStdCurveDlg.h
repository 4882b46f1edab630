// "Standard Curve": the standards, their group means and the unknowns over the fitted line, with the
// equation, the goodness of fit and a legend of the curves; the report paints the same chart.
#pragma once

#include "ZarvoCoreExports.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPicture;
class QPushButton;
class TKrelAxes32;
class TKrelCourbe32;
class TKrelGraph32;
class TKrelLegende32;
class TKrelSystemeAxe32;

class TAStdCurveDlg : public QDialog
{
public:
    explicit TAStdCurveDlg(QWidget* parent = nullptr);
    ~TAStdCurveDlg() override;

    void SetEngine(ZarvoHandle engine) { mEngine = engine; }
    // The chart from the engine's 112 positions and its fit.
    void DrawStdCurve();
    // The panel on the clipboard (SVG, PDF and PNG), its bevels white; false when no picture was made.
    bool OnMenuCopy();
    // The panel painted as the report and the clipboard show it: bevels white, then silver again.
    void PaintPanel(QPainter& painter);
    void cbShowStandardsClick();
    void cbShowRepStandardsClick();
    void cbShowUnknownsClick();
    // Modal through the dialog seam; the show draws the chart.
    int Execute();

    QFrame* PStdCurvePanel = nullptr;
    TKrelSystemeAxe32* objTrendGraph = nullptr;
    QLabel* txtStdCurveEquation = nullptr;
    QLabel* txtGoodnessOfFit = nullptr;
    TKrelLegende32* StdCurveLegend = nullptr;
    std::unique_ptr<TKrelGraph32> Graph;
    std::unique_ptr<TKrelAxes32> axisX;
    std::unique_ptr<TKrelAxes32> axisY;
    std::unique_ptr<TKrelCourbe32> dataStandards;
    std::unique_ptr<TKrelCourbe32> dataRepStandards;
    std::unique_ptr<TKrelCourbe32> dataUnknown;
    std::unique_ptr<TKrelCourbe32> dataStdCurve;
    QCheckBox* cbShowStandards = nullptr;
    QCheckBox* cbShowRepStandards = nullptr;
    QCheckBox* cbShowUnknowns = nullptr;
    QPushButton* BtOK = nullptr;
    QMenu* pmStdCurvePopup = nullptr;

private:
    void SetBevels(bool white);
    void ShowCurve(TKrelCourbe32& curve, const QCheckBox& box);
    ZarvoHandle mEngine = 0;
};
