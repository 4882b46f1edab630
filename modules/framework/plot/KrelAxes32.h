// One axis of a plot graph: its linear or logarithmic range, the mapping between values and pixels, its
// ticks, labels, title and grid.
#pragma once

#include "plot/KrelGraphs32.h"

#include <stdexcept>

using TProcDrawGrad = std::function<void(QString& texte)>;
using TProcGetValue = std::function<long double(long double value)>;

// Refused settings of an axis; the message is the toolkit's text, kept in Latin-1 as the editors show it.
class EKrelAxis : public std::runtime_error
{
public:
    explicit EKrelAxis(const QString& message);
    QString Message() const { return mMessage; }
    QByteArray Latin1() const { return mMessage.toLatin1(); }

private:
    QString mMessage;
};

class TKrelAxes32 : public TKrelComponent
{
public:
    TKrelAxes32();
    ~TKrelAxes32() override;
    TKrelAxes32(const TKrelAxes32&) = delete;
    TKrelAxes32& operator=(const TKrelAxes32&) = delete;

    bool Logarithmic() const { return mLogarithmic; }
    void SetLogarithmic(bool value); // EKrelAxis on an inverted axis
    long double LinMin = 0;
    long double LinMax = 4096;
    long double LogMin() const { return mLogMin; }
    long double LogMax() const { return mLogMax; }
    void SetLogMin(long double value);
    void SetLogMax(long double value);
    bool TitreVisible() const { return mTitreVisible; }
    void SetTitreVisible(bool value);
    const Vcl::TFont& FontGrad() const { return mFontGrad; }
    void SetFontGrad(const Vcl::TFont& font);
    int TickCount() const { return mTickCount; }
    void SetTickCount(int value);
    int SubTickCount() const { return mSubTickCount; }
    void SetSubTickCount(int value);
    int TickSize() const { return mTickSize; }
    void SetTickSize(int value);
    bool AxeInverse() const { return mAxeInverse; }
    void SetAxeInverse(bool value);
    bool Rotate() const { return mRotate; }
    void SetRotate(bool value);
    bool VisibleGrid() const { return mVisibleGrid; }
    void SetVisibleGrid(bool value);
    bool VisibleGrad() const { return mVisibleGrad; }
    void SetVisibleGrad(bool value);
    int Decimales() const { return mDecimales; }
    void SetDecimales(int value);
    Vcl::TColor Color() const { return mColor; }
    void SetColor(Vcl::TColor value);
    const Vcl::TFont& FontTitre() const { return mFontTitre; }
    void SetFontTitre(const Vcl::TFont& font);
    bool Visible() const { return mVisible; }
    void SetVisible(bool value);
    QString Titre() const { return mTitre; }
    void SetTitre(const QString& value);
    TNotifyEvent OnChange;
    TNotifyBornesEvent OnBornesChange;
    TProcDrawGrad OnDrawGrad;
    TProcGetValue OnGetValue;
    TNotifyEvent OnClick;

    TPositionAxe Position = Gauche;
    bool Horizontal() const { return Position == Bas || Position == Haut; }
    TKrelGraph32* Graph() const { return mGraph; }
    long double Min() const { return mMin; }
    long double Max() const { return mMax; }
    void SetMin(long double value);
    void SetMax(long double value);
    double MinExponent() const { return mMinExponent; }
    double MaxExponent() const { return mMaxExponent; }
    int Decades() const { return mDecades; }

    long double GetMinValue() const;
    long double GetMaxValue() const;
    int ValueToPixel(const Vcl::TRect& rect, long double value) const;
    double ValueToPixelFloat(const Vcl::TRect& rect, long double value) const;
    long double PixelToValue(const Vcl::TRect& rect, int pixel) const;

    void Changed();
    QString TickLabel(int index) const;
    QString FormatValue(long double value) const;
    int MeasureExtent(Vcl::TCanvas& canvas) const;
    // How far the labels of the axis's two end ticks reach past its ends: they are centred on their ticks.
    int EndOverhang(Vcl::TCanvas& canvas) const;
    // The major intervals drawn: TickCount, or Decades on a log axis.
    int Intervals() const;
    void ShowEditor();
    void Click();
    void Assign(const TKrelAxes32& other);

    // Drawn by the panel: the axis in its zone, and its grid over the plot area (shifted by the area's
    // top left on screen, where the grid goes into the graph's image).
    void DrawAxis(Vcl::TCanvas& canvas, const Vcl::TRect& zone, Vcl::TColor panelColour, bool screen);
    void DrawGrid(Vcl::TCanvas& canvas, const Vcl::TRect& area, Vcl::TColor panelColour, bool screen);

    // The axis editor, opened by ShowEditor when the editors are linked in (with its caption).
    static std::function<void(TKrelAxes32&, const QString& caption)> Editor;

private:
    friend class TKrelGraph32;
    void SetGraph(TKrelGraph32* graph) { mGraph = graph; }
    void ComputeDecades();
    int LabelWidth() const;

    bool mLogarithmic = false;
    long double mLogMin = 1;
    long double mLogMax = 1000;
    bool mTitreVisible = true;
    Vcl::TFont mFontGrad;
    int mTickCount = 10;
    int mSubTickCount = 5;
    int mTickSize = 5;
    bool mAxeInverse = false;
    bool mRotate = false;
    bool mVisibleGrid = true;
    bool mVisibleGrad = true;
    int mDecimales = 0;
    Vcl::TColor mColor = Vcl::clBlack;
    Vcl::TFont mFontTitre;
    bool mVisible = true;
    QString mTitre = QStringLiteral("Graph Unit");
    TKrelGraph32* mGraph = nullptr;
    long double mMin = 0;
    long double mMax = 100;
    double mMinExponent = 0;
    double mMaxExponent = 0;
    int mDecades = 0;
};
