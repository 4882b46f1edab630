// Two crossing threshold lines that split a dot plot into four coloured quadrants
// (0 lower left, 1 lower right, 2 upper left, 3 upper right).
#pragma once

#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoTwoParameterRegion.h"

#include <memory>
#include <vector>

class ZARVO_EXPORT CZarvoQuadstatMarker : public CZarvoTwoParameterRegion
{
public:
    static constexpr int kQuadrants = 4;

    CZarvoQuadstatMarker();
    ~CZarvoQuadstatMarker() override;

    // Every event is inside: the marker's meaning is the quadrant.
    bool IsInside(int event) override;
    void IsInsideRows(const ZarvoEventRows& rows, quint8* inside) override;
    // No keywords of its own: the marker travels with its plot's keywords.
    int WriteFCS(CZarvoFCSFile* file) override;
    int ReadFCS(CZarvoFCSFile* file) override;
    void ComposeKeywords(CZarvoKeywordWriter& out, int n) const override;
    int ReadKeywords(const CZarvoKeywordReader& in, int n) override;

    int SetEngineAndParameters(CZarvoRegionGatingEngine* engine, const QString& xName,
                               const QString& yName) override;
    // Takes both lines over; 1 (nothing taken) for a null engine or line.
    int AttachLines(CZarvoRegionGatingEngine* engine, CZarvoDotPlotMarker* lineA, CZarvoDotPlotMarker* lineB);
    // 1 while the marker has no lines.
    int SetParameters(const QString& xName, const QString& yName) override;
    // The parameter a line splits: the linear counterpart of a logarithmic height, so that the quadrant
    // stands in data units on either kind of axis.
    QString LineParameter(const QString& name) const;
    // 1 without lines, for an angle outside -80..80 or for arms that would coincide.
    int SetCentre(float x, float y, float angleA, float angleB);
    // 1 without lines or when the arms do not cross in one point.
    int GetCentre(float& x, float& y, float& angleA, float& angleB) const;

    // The colour of the event's quadrant; -1 without lines.
    int Evaluate(int event);
    // The event's quadrant 0..3; -1 without lines.
    int EvaluateQuadrant(int event);
    // quadrant[i] = quadrant of event rows.first + i; false (nothing written) without lines.
    bool QuadrantsOfRows(const ZarvoEventRows& rows, quint8* quadrant);

    int SetQuadrantColor(int quadrant, int color);
    int GetQuadrantColor(int quadrant) const;

    bool HasLines() const { return m_pLineA && m_pLineB; }
    CZarvoDotPlotMarker* GetLineA() const { return m_pLineA.get(); }
    CZarvoDotPlotMarker* GetLineB() const { return m_pLineB.get(); }

private:
    std::unique_ptr<CZarvoDotPlotMarker> m_pLineA;
    std::unique_ptr<CZarvoDotPlotMarker> m_pLineB;
    int m_nQuadrantColor[kQuadrants] = {255, 255, 255, 255};
    std::vector<quint8> m_Scratch;
};
