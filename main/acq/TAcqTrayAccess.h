// What the run controls ask of the acquisition tray view: the tube row's visibility, the plate's selection
// and the two tables' enabled state. The tray view implements it; tests put a stand-in in its place.
#pragma once

class TAcqTrayAccess
{
public:
    virtual ~TAcqTrayAccess() = default;

    virtual void setTubesVisible(bool visible) = 0;
    // The first selected plate cell; false when no cell is selected.
    virtual bool firstSelectedWell(int& row, int& column) const = 0;
    // Selects the well and announces it like a click.
    virtual void selectWell(int row, int column) = 0;
    virtual void setPlateDisabled(bool disabled) = 0;
    virtual void setTubesDisabled(bool disabled) = 0;
};
