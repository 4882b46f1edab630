// A stand-in for a sample on the protein-expression build, for the program's screens and benchmarks: the
// build's real engine, with the events, the plots' kinds and parameters and the build's seventeen
// parameters served through the core seam from here, and the window set up over it without a start.
#pragma once

#include "USallowmar.h"

#include <cstdint>
#include <vector>

namespace SallowmarStub
{
inline constexpr int kParameters = 17;

// The sample's values, event-major, and how many events the engine says it has.
extern std::vector<float> Values;
extern int32_t Shown;
inline float Value(int32_t event, int32_t parameter)
{
    return Values[size_t(event) * kParameters + size_t(parameter)];
}
// Fills the sample with n events of two populations (every third one bright) by `value`.
template <class F> void MakeSample(int n, F value)
{
    Values.assign(size_t(n) * kParameters, 0.f);
    for (int e = 0; e < n; ++e)
        for (int p = 0; p < kParameters; ++p)
            Values[size_t(e) * kParameters + size_t(p)] = value(e, p);
    Shown = n;
}

// Each engine plot's kind and parameters as the window set them.
extern int32_t Kinds[8], XParams[8], YParams[8], HistoParams[8];
// The parameter a plot's events are placed by on x (a histogram's own).
inline int32_t XOf(int plot) { return Kinds[plot] == 2 ? HistoParams[plot] : XParams[plot]; }

TACommonZarvo& Common();
// The build's engine, made once under its own shared-memory names, with the rows above replaced in the core
// table. With `engineKeepsPlotKinds` the engine is told the plots' kinds too (its markers belong to a plot of
// a kind).
ZarvoHandle Engine(const char* application, bool engineKeepsPlotKinds = false);
} // namespace SallowmarStub

// How the window over the stand-in is set up.
struct TStubWindowSetup
{
    // The desktop's work area (plots 4 and 8 off below 1200); 0 sets none: eight plots in narrow columns.
    int workWidth = 1280;
    // Shown off screen and laid out, so that what opens beside a plot finds it where it stands.
    bool shown = false;
    const char* application = "ZarvoSolvanePro_screens";
    bool engineKeepsPlotKinds = false;
};

// The window over the stand-in's engine, set up as the program sets it up (no engine start, no instrument).
// It shows the sample made before, or, when none was, the screens' sample: 8000 events of two populations,
// heights linear 0..10000, logarithmic parameters in decades.
class TSallowmarStubWindow : public TASallowmar
{
public:
    explicit TSallowmarStubWindow(const TStubWindowSetup& setup);

protected:
    void FormShow() override {}
    void FormHide() override {}
};
