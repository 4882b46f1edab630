// What the legend editor edits of a legend control attached to a plot panel; the package has no legend of
// its own, the programs' legends implement this.
#pragma once

#include "vcl/TVclCanvas.h"

class IKrelLegende
{
public:
    virtual ~IKrelLegende() = default;
    virtual Vcl::TColor Color() const = 0;
    virtual void SetColor(Vcl::TColor colour) = 0;
    virtual Vcl::TFont Font() const = 0;
    virtual void SetFont(const Vcl::TFont& font) = 0;
    // A frame around the legend; a change refreshes the legend.
    virtual bool Cadre() const = 0;
    virtual void SetCadre(bool framed) = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
};
