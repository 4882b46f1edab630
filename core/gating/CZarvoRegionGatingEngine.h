// The regions, gates and eight plot layouts of one assay, and the region and gate bits of its events:
// the one entry to the gating parts, whose operations it offers under their own names.
#pragma once

#include "gating/CZarvoGate.h"
#include "gating/CZarvoGatingStatistics.h"
#include "gating/CZarvoLayoutConverter.h"
#include "gating/CZarvoPlotKeywordCodec.h"
#include "gating/CZarvoPlotMarkers.h"
#include "gating/CZarvoRegion.h"
#include "gating/CZarvoRegionGateLists.h"
#include "gating/ZarvoGatingStats.h"
#include "gating/ZarvoPlotLayout.h"
#include "platform/ZarvoExport.h"

// Joins one shared set of plot layouts with the parts that keep the region and gate lists, set
// markers, compute statistics, convert layouts and code plot keywords, and publishes their
// operations through using-declarations. A repository is given first, then regions and gates are
// added or read from keywords. Evaluation runs in two passes: regions set their bits in each
// event's region word, then gates compute their own bits from that word, so regions must be
// evaluated before the gates that use them. Removing a region or gate also clears the plots'
// references to it, which is why the parts share the same layouts.
class CZarvoEventRepository;

// The layouts every part works on, held in a base so that they exist before the parts.
struct ZARVO_EXPORT ZarvoGatingLayouts
{
    // The parts are handed this object by reference, so a change made through one is seen by the
    // others at once. The gate and back gate pointers in it do not own their gates: the gate list
    // frees those, and clears the pointers here before it does.
    ZarvoPlotLayouts layouts;
};

// The order of the bases is the order they are built in, whatever the constructor's initializer
// list says, and they are destroyed in reverse. The layouts must therefore stay first, to outlive
// the parts that refer to them. Because the inheritance is private, a part's operation is
// reachable from outside only if it is named here; CompactRegions, ReleaseRegion and DestroyGate
// are not, since they change numbering or ownership and need matching steps from their caller.
class ZARVO_EXPORT CZarvoRegionGatingEngine : private ZarvoGatingLayouts,
                                              private CZarvoRegionGateLists,
                                              private CZarvoPlotMarkers,
                                              private CZarvoGatingStatistics,
                                              private CZarvoLayoutConverter,
                                              private CZarvoPlotKeywordCodec
{
public:
    using CZarvoRegionGateLists::kMaxGates;
    using CZarvoRegionGateLists::kMaxRegions;
    // Taken from the layouts' own constant so that the two cannot drift apart. With eight plots, 7
    // is the last valid plot number and 8 is already out of range.
    static constexpr int kPlotCount = kZarvoPlotCount;
    using CZarvoPlotKeywordCodec::kMaxListEntries;
    using CZarvoPlotMarkers::kOutside;

    // Starts with empty region and gate lists and no repository, so evaluating or reading regions
    // and gates returns 1 until one is set.
    CZarvoRegionGatingEngine();
    // Frees the regions, then the gates, then resets the plots, all in the destructor's body,
    // while the parts and layouts still exist: freeing a region or gate writes to the layouts.
    // Virtual because the class is meant to be derived from, and a derived engine may be deleted
    // through a pointer to this one.
    virtual ~CZarvoRegionGatingEngine();
    // A copy would hold the same raw region and gate pointers, and both engines would free them.
    CZarvoRegionGatingEngine(const CZarvoRegionGatingEngine&) = delete;
    // Assignment fails for the same reason, and the references the parts hold could not be rebound
    // to another engine's layouts.
    CZarvoRegionGatingEngine& operator=(const CZarvoRegionGatingEngine&) = delete;

    // Lifecycle and repository.
    int SetEventRepository(CZarvoEventRepository* repository);
    // Swaps only the pointer and keeps regions, gates and plots, where SetEventRepository clears
    // all three. Nothing is evaluated here, so the new events keep whatever bits they hold until
    // EvaluateAllEvents and then EvaluateAllActiveGates have run. For example, a region in slot 2
    // owns bit value 4 of the region word, and a gate run before that bit is refreshed would
    // decide on the old one. With null, both calls return 1.
    void AttachEventRepository(CZarvoEventRepository* repository);
    using CZarvoPlotMarkers::ResetPlots;
    using CZarvoRegionGateLists::ClearGates;
    using CZarvoRegionGateLists::ClearRegions;
    using CZarvoRegionGateLists::GetEventRepository;

    // Region list: 0-based slots that keep their numbers; an empty slot holds null.
    using CZarvoRegionGateLists::AddRegion;
    using CZarvoRegionGateLists::FindRegion;
    using CZarvoRegionGateLists::GetGlobalRegionCount;
    using CZarvoRegionGateLists::GetRegionAt;
    using CZarvoRegionGateLists::GetRegionIndex;

    // Gate list: positions close up on removal.
    using CZarvoRegionGateLists::AddGate;
    using CZarvoRegionGateLists::CreateGate;
    using CZarvoRegionGateLists::FindGate;
    using CZarvoRegionGateLists::FindGateIndex;
    using CZarvoRegionGateLists::GateUsesRegion;
    using CZarvoRegionGateLists::GetGateAt;
    using CZarvoRegionGateLists::GetGateCount;
    using CZarvoRegionGateLists::GetGateNameAndDef;
    using CZarvoRegionGateLists::RemoveGate;
    using CZarvoRegionGateLists::SetGateDefinition;
    using CZarvoRegionGateLists::SetGateName;

    // Event bits.
    using CZarvoRegionGateLists::EvaluateAllActiveGates;
    using CZarvoRegionGateLists::EvaluateAllEvents;
    using CZarvoRegionGateLists::EvaluateGate;
    using CZarvoRegionGateLists::EvaluateGatesForEvents;
    using CZarvoRegionGateLists::EvaluateRegion;
    using CZarvoRegionGateLists::EvaluateRegionsForEvents;
    using CZarvoRegionGateLists::ReEvaluateGatesUsingRegions;
    using CZarvoRegionGateLists::RemoveRegionFromGates;

    // Plot settings; plots are numbered 0 to 7.
    using CZarvoPlotMarkers::AllowHistoMarkersToOverlap;
    using CZarvoPlotMarkers::ApplyGateToPlot;
    using CZarvoPlotMarkers::ApplyPlotBackGate;
    using CZarvoPlotMarkers::CanHistoMarkersOverlap;
    using CZarvoPlotMarkers::GetCSVSettingsForPlot;
    using CZarvoPlotMarkers::GetDotPlotParams;
    using CZarvoPlotMarkers::GetHistogramParam;
    using CZarvoPlotMarkers::GetPercentDotsToDisplay;
    using CZarvoPlotMarkers::GetPlotBackGateName;
    using CZarvoPlotMarkers::GetPlotGateName;
    using CZarvoPlotMarkers::GetPlotGateNumber;
    using CZarvoPlotMarkers::GetPlotLayout;
    using CZarvoPlotMarkers::GetPlotType;
    using CZarvoPlotMarkers::GetStatSettings;
    using CZarvoPlotMarkers::GetZoomState;
    using CZarvoPlotMarkers::IsOverlayEnabled;
    using CZarvoPlotMarkers::RemoveBackGateFromPlot;
    using CZarvoPlotMarkers::RemoveGateFromPlot;
    using CZarvoPlotMarkers::SetCSVSettingsForPlot;
    using CZarvoPlotMarkers::SetPercentDotsToDisplay;
    using CZarvoPlotMarkers::SetStatSettings;
    using CZarvoPlotMarkers::SetZoomState;
    using CZarvoPlotMarkers::ShowOverlay;

    // Plot markers.
    using CZarvoPlotMarkers::AddEllipticalMarkerToPlot;
    using CZarvoPlotMarkers::AddHistogramMarkerToPlot;
    using CZarvoPlotMarkers::AddOctagonalMarkerToPlot;
    using CZarvoPlotMarkers::AddPlotMarkerToRegionList;
    using CZarvoPlotMarkers::AddQuadstatMarkerToPlot;
    using CZarvoPlotMarkers::AddRectMarkerToPlot;
    using CZarvoPlotMarkers::EvaluateMarker;
    using CZarvoPlotMarkers::EvaluateMarkers;
    using CZarvoPlotMarkers::GetCSVSettingsForMarker;
    using CZarvoPlotMarkers::GetEllipticalMarkerPos;
    using CZarvoPlotMarkers::GetHistogramMarkerPos;
    using CZarvoPlotMarkers::GetHistogramMarkerYPos;
    using CZarvoPlotMarkers::GetMarkerColor;
    using CZarvoPlotMarkers::GetMarkerName;
    using CZarvoPlotMarkers::GetMarkerType;
    using CZarvoPlotMarkers::GetNextFreeMarkerSlot;
    using CZarvoPlotMarkers::GetNumMarkersInPlot;
    using CZarvoPlotMarkers::GetOctagonalMarkerPos;
    using CZarvoPlotMarkers::GetPlotNumberForRegion;
    using CZarvoPlotMarkers::GetQuadstatMarkerColor;
    using CZarvoPlotMarkers::GetQuadstatMarkerPos;
    using CZarvoPlotMarkers::GetRectMarkerPos;
    using CZarvoPlotMarkers::IsMarkerGlobal;
    using CZarvoPlotMarkers::IsRegionNameInUse;
    using CZarvoPlotMarkers::RemoveMarkerFromPlot;
    using CZarvoPlotMarkers::RemoveMarkerFromRegionList;
    using CZarvoPlotMarkers::SetCSVSettingsForMarker;
    // A generation may give a dot plot's new parameters to its markers its own way; this is the core's.
    virtual int SetDotPlotParams(int plot, int xParam, int yParam, quint16& plotMask);
    using CZarvoPlotMarkers::SetEllipticalMarkerPos;
    using CZarvoPlotMarkers::SetHistogramMarkerPos;
    using CZarvoPlotMarkers::SetHistogramMarkerYPos;
    using CZarvoPlotMarkers::SetHistogramParam;
    using CZarvoPlotMarkers::SetMarkerColor;
    using CZarvoPlotMarkers::SetMarkerName;
    using CZarvoPlotMarkers::SetOctagonalMarkerPos;
    using CZarvoPlotMarkers::SetPlotType;
    using CZarvoPlotMarkers::SetQuadstatMarkerColor;
    using CZarvoPlotMarkers::SetQuadstatMarkerPos;
    using CZarvoPlotMarkers::SetRectMarkerPos;

    // Statistics; last -1 stands for the last stored event.
    using CZarvoGatingStatistics::ComputeMarkerStats;
    using CZarvoGatingStatistics::ComputePlotStats;
    using CZarvoGatingStatistics::ComputeQuadrantStats;
    using CZarvoGatingStatistics::ComputeRegionMarkerStats;
    using CZarvoGatingStatistics::GetCSVStatRequests;

    // FCS keywords, the file positioned at the first byte of the data set's HEADER. 0 or 1. Reading
    // replaces the regions (gates, plots) completely and leaves no bit computed.
    using CZarvoLayoutConverter::ConvertRegionsToPlots;
    using CZarvoLayoutConverter::TidyConvertedLayout;
    using CZarvoPlotKeywordCodec::ReadPlotsFCS;
    using CZarvoPlotKeywordCodec::WritePlotsFCS;
    using CZarvoRegionGateLists::ReadGatesFCS;
    using CZarvoRegionGateLists::ReadRegionsFCS;
    using CZarvoRegionGateLists::WriteGatesFCS;
    using CZarvoRegionGateLists::WriteRegionsFCS;

    // Overlays.
    using CZarvoPlotMarkers::ClearAllOverlays;
    using CZarvoPlotMarkers::ClearOverlaySettings;
    using CZarvoPlotMarkers::GetDotplotOverlaySettings;
    using CZarvoPlotMarkers::GetHistogramOverlaySettings;
    using CZarvoPlotMarkers::GetNumOverlayDatasets;
    using CZarvoPlotMarkers::SetDotplotOverlaySettings;
    using CZarvoPlotMarkers::SetHistogramOverlaySettings;
};
