// One of the 16 tube places of the drawn rack: where its circle and frame stand, and what the place is for.
#pragma once

#include "worklist/TWell.h"

#include <array>

struct TItemRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TItemRect&) const = default;
};

// The wash places in the order the worklist page tests them.
extern const std::array<const char*, 6> WashPlaceNames;

class TTubeItem
{
public:
    void Setup(int index, TTube* tube);
    void SetRect(const TItemRect& rect) { CircleRect = rect; }
    void SetSamplePlace(bool on) { SamplePlace = on; }
    void SetSelected(bool on);

    bool IsTubeChanged(const QString& name) const { return Tube && Tube->IsChanged(name); }
    bool IsWaterWashPlace() const { return !SamplePlace && (Index == 12 || Index == 15); }
    bool IsEmptyTubePlace() const { return !SamplePlace && (Index == 13 || Index == 16); }
    bool IsQuickCleanPlace() const { return !SamplePlace && Index == 14; }
    bool IsBackflushPlace() const { return !SamplePlace && Index == 11; }

    int32_t Index = 0;
    TItemRect CircleRect;
    TItemRect FrameRect;
    TTube* Tube = nullptr;
    bool SamplePlace = true;
    bool Selected = false;
    bool Marked = false;
};
