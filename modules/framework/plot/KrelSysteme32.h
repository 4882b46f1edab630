// The plot panel: lays out the plot area and the four axis zones, paints axes, grid, curves and cursors,
// routes the mouse to the cursors and the axes and exports the plot.
#pragma once

#include "plot/KrelGraphs32.h"

#include <QWidget>

class IKrelLegende;
class QMenu;
class QPicture;

enum TZRVPlotAspectRatio
{
    arNone,
    arSquare,
    arGoldenRatio
};

class TKrelSystemeAxe32 : public QWidget, public TKrelComponent
{
public:
    explicit TKrelSystemeAxe32(QWidget* parent = nullptr);
    ~TKrelSystemeAxe32() override;

    TKrelGraph32* Graphe() const { return mGraph; }
    virtual void SetGraphe(TKrelGraph32* graph);
    bool MenuEnabled = false;
    int DecalGauche() const { return mDecalGauche; }
    int DecalDroit() const { return mDecalDroit; }
    void SetDecalGauche(int value);
    void SetDecalDroit(int value);
    bool ZoomEnabled = false;
    TZRVPlotAspectRatio AspectRatio() const { return mAspectRatio; }
    void SetAspectRatio(TZRVPlotAspectRatio value);
    // The least room above the plot area, for what its holder places there (a gate label, a count box).
    void SetTopRoom(int value);
    QMenu* CustomPopupMenu = nullptr;
    bool ShowAxisEditor = false;
    TNotifyEvent OnChange;
    TNotifyEvent OnRestore;
    // The panel's own: background, caption (a line above the plot) and its font.
    Vcl::TColor Color = 0xF0F0F0;
    QString Caption() const { return mCaption; }
    void SetCaption(const QString& caption);
    Vcl::TFont Font;
    // The platform's mouse-down event, after the panel's own handling let the press through.
    std::function<void(TKrelSystemeAxe32* sender, Qt::MouseButton button, int x, int y)> OnMouseDown;

    Vcl::TRect PlotArea() const { return mPlotArea; }
    // The room between the top the axes and the holder ask for and the plot area's top: what an aspect ratio
    // leaves empty above the area in a panel taller than it needs.
    int SpareAbove() const { return mSpareAbove; }
    // Told when the plot area moves (a new size, caption or axis extent): what stands above it follows.
    std::function<void(TKrelSystemeAxe32* sender)> OnAreaChanged;
    // The zone of the axis at an index (0 AxeX1 below the plot, 1 AxeX2 above, 2 AxeY1 left, 3 AxeY2 right).
    Vcl::TRect AxisZone(int index) const { return mZones[index]; }
    QMenu* BuiltInMenu() const { return mMenu; }

    void Resize();
    void RedrawAll();
    void DrawNewPoints();
    virtual void RedrawRange(int from, int to);
    // Draws axes, grid, curves and cursors; on screen (the panel's own painting) into the graph's images.
    virtual void PaintTo(Vcl::TCanvas& canvas, bool screen, QPoint offset = {}, long double scaleX = 1,
                         long double scaleY = 1);
    void DrawPlotToMetafile(const Vcl::TRect& rect, Vcl::TCanvas& canvas);
    // The whole panel redrawn at the next paint; the graph's compose image only.
    void Repaint();
    void UpdatePlotArea();
    void GraphDestroyed(TKrelGraph32* graph);
    // Fills the "Curves settings" submenu and enables the items (as the menu opens).
    virtual void MenuPopup();

    // The legend control attached to the panel (none in this package: a legend that names the panel sets
    // it, and clears it when it goes).
    IKrelLegende* Legende() const { return mLegende; }
    void SetLegende(IKrelLegende* legende) { mLegende = legende; }

    // The graph and legend editors the built-in menu opens.
    static std::function<void(TKrelSystemeAxe32&)> GraphEditor;
    static std::function<void(TKrelSystemeAxe32&)> LegendEditor;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    virtual void CreateMenus();

private:
    void PopUp(QMenu* menu, QPoint at);

    IKrelLegende* mLegende = nullptr;
    Vcl::TRect mPlotArea;
    int mDecalGauche = 0;
    int mDecalDroit = 0;
    int mTopRoom = 0;
    int mSpareAbove = 0;
    TKrelGraph32* mGraph = nullptr;
    Vcl::TRect mLeftMargin;
    Vcl::TRect mRightMargin;
    QPoint mRightClick;
    QMenu* mMenu = nullptr;
    QMenu* mCurvesMenu = nullptr;
    Vcl::TRect mZones[4];
    TZRVPlotAspectRatio mAspectRatio = arNone;
    QString mCaption;
    bool mFullPending = true;
    bool mPainting = false;
    QWidget* mWatchedWindow = nullptr;
};

// The plot on the clipboard (SVG, PDF and PNG), false when the picture could not be made.
bool CopyPlotToClipboard(TKrelSystemeAxe32& panel);
// The plot as the picture the reports print.
void PlotToPicture(TKrelSystemeAxe32& panel, QPicture& picture);
