// This program's additions to the plot package: a framed, self-sizing text panel the operator can drag, and
// the legend built on it that lists the visible curves of a plot panel with their line and point marker.
#pragma once

#include "plot/KrelLegende.h"
#include "vcl/TVclCanvas.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

class TKrelCourbe32;
class TKrelSystemeAxe32;

class TLabelBase : public QWidget
{
public:
    // The owner is the parent.
    explicit TLabelBase(QWidget* owner);

    bool Cadre() const { return mCadre; }
    void SetCadre(bool framed);
    Vcl::TColor CouleurCadre = Vcl::clBlack;
    // A left press moves the component with the mouse.
    bool DragSouris = false;
    bool AutoSize = true;
    bool Dragging = false;
    Vcl::TColor Colour = Vcl::clWhite;

    virtual QString GetText() const { return mCaption; }
    virtual void SetText(const QString& text);
    virtual Vcl::TFont GetFont() const { return mFont; }
    virtual void SetFont(const Vcl::TFont& font);
    // Text width + 8 border widths by text height + 4 border heights; 0 x 0 for an empty caption.
    virtual void AdjustSize();
    // Draws the component at origin, scaled (the screen: origin 0, 0 and scales 1).
    virtual void Draw(Vcl::TCanvas& canvas, QPoint origin, double scaleX, double scaleY) = 0;

    // The system's border width and height.
    static constexpr int kBorderX = 1;
    static constexpr int kBorderY = 1;
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;

protected:
    void paintEvent(QPaintEvent* event) override;

    QString mCaption;
    Vcl::TFont mFont;
    bool mCadre = true;
};

class TKrelLegende32 : public TLabelBase, public IKrelLegende
{
public:
    explicit TKrelLegende32(QWidget* owner);
    ~TKrelLegende32() override;

    TKrelSystemeAxe32* GetSysteme() const { return mSysteme; }
    void SetSysteme(TKrelSystemeAxe32* systeme);
    int DeltaX() const { return mDeltaX; }
    void SetDeltaX(int value);

    int EntryCount() const { return int(mEntries.size()); }
    // Beyond the entries: std::out_of_range "Index of Legend out of bounds.".
    QString Entry(int index) const;
    TKrelCourbe32* EntryCurve(int index) const;

    void AdjustSize() override;
    void Draw(Vcl::TCanvas& canvas, QPoint origin, double scaleX, double scaleY) override;

    // The legend editor's view of it.
    Vcl::TColor Color() const override { return Colour; }
    void SetColor(Vcl::TColor colour) override;
    Vcl::TFont Font() const override { return GetFont(); }
    void SetFont(const Vcl::TFont& font) override { TLabelBase::SetFont(font); }
    bool Cadre() const override { return TLabelBase::Cadre(); }
    void SetCadre(bool framed) override { TLabelBase::SetCadre(framed); }
    bool Visible() const override { return !isHidden(); }
    void SetVisible(bool visible) override { setVisible(visible); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct TEntry
    {
        QString Caption;
        TKrelCourbe32* Curve = nullptr;
    };
    std::vector<TEntry> mEntries;
    QPointer<TKrelSystemeAxe32> mSysteme;
    int mDeltaX = 20;
};
