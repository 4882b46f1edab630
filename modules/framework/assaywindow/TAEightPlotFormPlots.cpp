// The eight-plot window's plots: parameters and channel names, each plot set up as a dot plot or
// histogram, its events drawn, the plots laid out, their menus and the runner's dump of them.
#include "TAEightPlotForm.h"

#include "TAEightPlotFormShared.h"
#include "TEventBlock.h"
#include "device/ILoaderPanel.h"
#include "device/TDeviceFormParts.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelSysteme32.h"
#include "plot/UDotBuffer.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclSets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

using namespace EightPlot;
using namespace EightPlotForm;

// ---------------------------------------------------------------------------------------------------------
// Parameters and channel names

bool TAEightPlotForm::LoadParameterInfo()
{
    if (!EngineHandle)
        return true;
    const int n = std::max(0, int(Core().ZarvoAssayEngine_GetNumParameters(EngineHandle)));
    LastParameterIndex = n - 1;
    // Sized by the engine's count: a build with more parameters than the original's 21 fits.
    ParamInfo.assign(size_t(n), TChannelParamInfo{});
    const TEightPlot2011Rows& rows = EightPlot2011();
    for (int b = 0; b < n; ++b)
    {
        char longName[129] = {};
        char shortName[129] = {};
        if (!rows.GetParameterName || rows.GetParameterName(EngineHandle, b, longName, 128, shortName, 128) != 0)
            continue;
        TChannelParamInfo& info = ParamInfo[size_t(b)];
        info.ShortName = QString::fromLatin1(shortName, int(qstrnlen(shortName, 128)));
        info.LongName = QString::fromLatin1(longName, int(qstrnlen(longName, 128)));
        int32_t channel = -1;
        info.Channel = Core().ZarvoAssayEngine_GetChannelForParam(EngineHandle, b, &channel) == 0 ? channel : -1;
        int32_t scale = 0, kind = 0;
        if (rows.GetParamType && rows.GetParamType(EngineHandle, b, &scale, &kind) == 0)
        {
            info.IsLog = scale == 0;
            info.Kind = int16_t(kind);
        }
    }
    return true;
}

void TAEightPlotForm::LoadChannelNames()
{
    for (QString& name : ChannelNames)
        name.clear();
    const int m = ChannelCount <= 3 ? 4 : ChannelCount;
    if (EngineHandle)
        for (int c = 0; c < m && c < int(ChannelNames.size()); ++c)
        {
            char buffer[11] = {};
            if (Core().ZarvoAssayEngine_GetChannelName(EngineHandle, c, buffer, 10) == 0)
                ChannelNames[size_t(c)] = QString::fromLatin1(buffer, int(qstrnlen(buffer, 10)));
        }
    CbMasterCh->clear();
    CbAreaWidthParam->clear();
    CbAreaWidthParam->addItem(QStringLiteral("None"));
    for (const QString& name : ChannelNames)
        if (!name.isEmpty())
        {
            CbMasterCh->addItem(name);
            CbAreaWidthParam->addItem(name);
        }
}

void TAEightPlotForm::FillChannelMenu()
{
    // One item per named parameter, however many the engine has.
    FillChannelMenuWith([](const TChannelParamInfo& info) { return !info.ShortName.isEmpty(); });
}

void TAEightPlotForm::FillChannelMenuWith(const std::function<bool(const TChannelParamInfo&)>& used,
                                          const std::function<void(QAction*, const TChannelParamInfo&)>& filled)
{
    size_t next = 0;
    for (int i = 0; i < int(ParamInfo.size()); ++i)
    {
        const TChannelParamInfo& info = ParamInfo[size_t(i)];
        if (!used(info))
            continue;
        if (next == ChannelMenuItems.size())
        {
            QAction* item = pmChannelSelector->addAction(QString());
            item->setObjectName(QStringLiteral("Param%1").arg(next + 1));
            connect(item, &QAction::triggered, this, [this, item] {
                SetPlotAxisParameter(AxisPlot, item->data().toInt(), true, ChannelMenuAxis);
            });
            ChannelMenuItems.push_back(item);
        }
        QAction* item = ChannelMenuItems[next++];
        item->setText(QString(info.LongName).replace(QLatin1Char('&'), QLatin1String("&&")));
        item->setData(i);
        item->setVisible(true);
        if (filled)
            filled(item, info);
    }
    for (; next < ChannelMenuItems.size(); ++next)
    {
        ChannelMenuItems[next]->setText(QStringLiteral("blank"));
        ChannelMenuItems[next]->setData(0);
        ChannelMenuItems[next]->setVisible(false);
    }
}

QString TAEightPlotForm::DisplayName(int parameter) const
{
    if (!ValidParameter(parameter))
        return QString();
    const TChannelParamInfo& info = ParamInfo[size_t(parameter)];
    QString name = info.LongName;
    const QString suffix = QLatin1Char('(') + info.ShortName + QLatin1Char(')');
    if (!info.ShortName.isEmpty() && name.trimmed().endsWith(suffix))
        name = name.trimmed().chopped(suffix.size());
    return name.trimmed();
}

void TAEightPlotForm::ShowThresholdChannelLabel()
{
    int32_t first = -1, second = -1;
    if (EngineHandle && EightPlot2011().GetParamsForChannel &&
        EightPlot2011().GetParamsForChannel(EngineHandle, MasterChannel, &first, &second) == 0 && ValidParameter(first))
        Label5->setText(DisplayName(first));
}

QString TAEightPlotForm::PlotParamTitle(int parameter) const
{
    if (!ValidParameter(parameter))
        return QString();
    const TChannelParamInfo& info = ParamInfo[size_t(parameter)];
    return info.Kind == 1 ? info.LongName + QStringLiteral(" (sec.)") : info.LongName;
}

void TAEightPlotForm::SetAxisTitles()
{
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        if (!ValidParameter(p.XParam))
            p.XParam = p.SavedXParam;
        if (ValidParameter(p.XParam))
        {
            p.AxeX->SetTitre(PlotParamTitle(p.XParam));
            p.AxeX->SetLogarithmic(ParamInfo[size_t(p.XParam)].IsLog);
        }
        if (p.IsHistogram)
            continue;
        if (!ValidParameter(p.YParam))
            p.YParam = p.SavedYParam;
        if (ValidParameter(p.YParam))
        {
            p.AxeY->SetTitre(PlotParamTitle(p.YParam));
            p.AxeY->SetLogarithmic(ParamInfo[size_t(p.YParam)].IsLog);
        }
    }
}

void TAEightPlotForm::ShowPmtColumn(int pmt, bool shown)
{
    PMTrack[pmt]->setVisible(shown);
    LbPMAd[pmt]->setVisible(shown);
    PMDisplay[pmt]->setVisible(shown);
    // A channel the instrument lacks leaves no name or calibration box behind.
    LbPMHead[pmt]->setVisible(shown);
    cbLowSensitivity[pmt]->setVisible(shown);
}

int TAEightPlotForm::SetupChannels(int type)
{
    InstrumentType = type;
    const TInstrumentConfig config = InstrumentConfig(type);
    GainPanel->setVisible(config.gainPanel);
    ChannelCount = config.channelCount;
    if (config.ssc >= 0)
        HasSSCChannel = config.ssc == 1;
    const bool shown[] = {true, true, config.grn, config.sscControls, config.nir, config.red2Nir2, config.red2Nir2};
    for (int pmt = 1; pmt <= kPmtCount; ++pmt)
        ShowPmtColumn(pmt, shown[pmt - 1]);
    LoadChannelNames();
    LoadParameterInfo();
    FillChannelMenu();
    if (EngineHandle)
    {
        SetMasterChannel(Core().ZarvoAssayEngine_GetMasterChannel(EngineHandle));
        SetMasterThresholdValue(Core().ZarvoAssayEngine_GetMasterThreashold(EngineHandle));
        char buffer[11] = {};
        if (Core().ZarvoAssayEngine_GetChannelName(EngineHandle, MasterChannel, buffer, 10) == 0)
        {
            const QString name = QString::fromLatin1(buffer);
            if (LThFSC)
                LThFSC->setText(name);
            Vcl::SetItemIndexQuietly(*CbMasterCh, CbMasterCh->findText(name));
        }
        Vcl::SetValueQuietly(*LbMasterThVal, std::max(1, MasterThreshold));
        ShowThresholdChannelLabel();
        const int areaWidth = Core().ZarvoAssayEngine_GetChannelForAreaWidthCalc(EngineHandle);
        if (areaWidth < 0 || areaWidth >= int(ChannelNames.size()))
            Vcl::SetItemIndexQuietly(*CbAreaWidthParam, 0);
        else
            Vcl::SetItemIndexQuietly(*CbAreaWidthParam, std::max(0, CbAreaWidthParam->findText(ChannelNames[size_t(areaWidth)])));
    }
    UpdateThresholdCursors();
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Plots

TPlotLayout TAEightPlotForm::CurrentLayout() const
{
    // The client's frame, not the client: a client that scrolls on a small screen is wider than its frame.
    const bool leftHidden = PApplications && SAAppClient->width() >= PApplications->width() - 54;
    // The plots keep clear of the 20 pixels the sliding group shows at the window's right edge.
    return FittedLayout(leftHidden ? WideLayout() : NarrowLayout(), PAppClient->width() - 20);
}

void TAEightPlotForm::ApplyPlotParams()
{
    if (!EngineHandle)
        return;
    uint16_t mask = 0;
    for (int n = 1; n <= kPlotCount; ++n)
    {
        const TDefaultPlot& row = DefaultPlots()[size_t(n - 1)];
        Core().ZarvoAssayEngine_SetPlotType(EngineHandle, n - 1, row.type, &mask);
        Core().ZarvoAssayEngine_SetHistoParam(EngineHandle, n - 1, row.histoParam, &mask);
        Core().ZarvoAssayEngine_SetDotplotParams(EngineHandle, n - 1, row.x, row.y, &mask);
        Plots[n].IsHistogram = row.histogram;
    }
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        if (WideScreen() || (n != 4 && n != 8))
            p.Minimised = false;
        else
        {
            p.Minimised = true;
            p.StatsShown = false;
            p.ResultsBox->hide();
        }
        p.GroupBox->setVisible(!p.Minimised);
        if (p.IsHistogram)
            ShowAsHistogram(n, false);
        else
            ShowAsDotPlot(n, false);
    }
    RedrawPlots(true);
}

void TAEightPlotForm::SetupAxis(TKrelAxes32& axis, int parameter)
{
    if (!ValidParameter(parameter))
        return;
    const TChannelParamInfo& info = ParamInfo[size_t(parameter)];
    axis.SetTitre(info.LongName);
    if (info.IsLog != axis.Logarithmic())
        axis.SetLogarithmic(info.IsLog);
    if (info.Kind == 1)
    {
        axis.LinMax = TimeScale;
        axis.SetMax(TimeScale);
    }
    else
    {
        axis.LinMax = LinearScale;
        axis.SetLogMax(10000);
        axis.SetMax(axis.GetMaxValue());
    }
}

void TAEightPlotForm::ShowAsDotPlot(int n, bool redraw)
{
    if (n < 1 || n > kPlotCount)
        return;
    TPlotStructure& p = Plots[n];
    uint16_t mask = 0;
    if (EngineHandle && Core().ZarvoAssayEngine_GetPlotType(EngineHandle, n - 1) != 1)
        Core().ZarvoAssayEngine_SetPlotType(EngineHandle, n - 1, 1, &mask);
    p.BasePlot->SetDecalGauche(10);
    p.BasePlot->SetDecalDroit(10);
    std::fill(p.Markers.begin(), p.Markers.end(), QString());
    p.MarkerCount = 0;
    p.Curve->Data().Clear();
    p.Curve->Fast = true;
    // Dots only: no line joins the events, which stay in their order (the oldest is the first dropped).
    p.Curve->PenCourbe.Style = Vcl::psClear;
    p.Curve->SetSortedX(false);
    p.Curve->Marker.Style = msSquare;
    p.Curve->Marker.Size = 1;
    p.Curve->Marker.Space = 1;
    p.BasePlot->SetAspectRatio(arSquare);
    p.AxeY->SetRotate(true);
    int32_t x = 0, y = 1;
    if (EngineHandle)
        Core().ZarvoAssayEngine_GetDotplotParams(EngineHandle, n - 1, &x, &y);
    p.XParam = x;
    p.YParam = y;
    SetupAxis(*p.AxeX, x);
    SetupAxis(*p.AxeY, y);
    p.IsHistogram = false;
    p.CountScale->hide();
    if (EngineHandle)
    {
        const int count = Core().ZarvoAssayEngine_GetNumMarkersInPlot(EngineHandle, n - 1);
        p.MarkerCount = std::max(0, count);
    }
    p.Curve->MaxDatas = Adjusting ? RefreshEventCount : 0;
    // The slots are rebuilt from the engine's markers of the plot's new kind.
    LoadPlotMarkers(n);
    UpdateThresholdCursors();
    p.BasePlot->RedrawAll();
    OnPlotResize(n);
    if (redraw)
    {
        if (mask)
            RefreshPlotsByMask(mask);
        else
        {
            DrawEvents(1, n);
            UpdateResultsBox(n, -1);
        }
    }
}

void TAEightPlotForm::ShowAsHistogram(int n, bool redraw)
{
    if (n < 1 || n > kPlotCount)
        return;
    TPlotStructure& p = Plots[n];
    uint16_t mask = 0;
    if (EngineHandle && Core().ZarvoAssayEngine_GetPlotType(EngineHandle, n - 1) != 2)
        Core().ZarvoAssayEngine_SetPlotType(EngineHandle, n - 1, 2, &mask);
    p.BasePlot->SetDecalGauche(0);
    p.BasePlot->SetDecalDroit(7);
    std::fill(p.Markers.begin(), p.Markers.end(), QString());
    p.MarkerCount = 0;
    p.Curve->MaxDatas = 0;
    p.Curve->Data().Clear();
    p.Curve->Fast = false;
    p.Curve->PenCourbe.Style = Vcl::psSolid;
    p.Curve->Marker.Style = msHisto;
    p.BasePlot->SetAspectRatio(arGoldenRatio);
    int32_t x = 0;
    if (EngineHandle)
        Core().ZarvoAssayEngine_GetHistoParam(EngineHandle, n - 1, &x);
    p.XParam = x;
    p.YParam = -10;
    SetupAxis(*p.AxeX, x);
    p.AxeY->SetTitre(QStringLiteral("Count"));
    if (p.AxeY->Logarithmic())
        p.AxeY->SetLogarithmic(false);
    p.AxeY->LinMax = p.CountScale->value();
    p.AxeY->SetMax(p.CountScale->value());
    p.IsHistogram = true;
    p.CountScale->show();
    p.BinnedEvents = 0;
    p.DotBuffer->Clear();
    const double w = BinWidth(p.AxeX->Logarithmic(), LinearScale);
    for (int j = 0; j < kBinCount; ++j)
    {
        p.Bins[size_t(j)] = TPlotBin{};
        p.Curve->Data().AddPoint(false, false, kPlainColour, j * w, 0);
    }
    if (EngineHandle)
    {
        for (int i = 0; i < int(p.Markers.size()); ++i)
        {
            char name[256] = {};
            if (Core().ZarvoAssayEngine_GetMarkerName(EngineHandle, n - 1, i, name, 255) == 0)
                p.MarkerCount = i + 1;
        }
    }
    LoadPlotMarkers(n);
    UpdateThresholdCursors();
    p.BasePlot->RedrawAll();
    OnPlotResize(n);
    if (redraw)
    {
        if (mask)
            RefreshPlotsByMask(mask);
        else
        {
            DrawEvents(1, n);
            UpdateResultsBox(n, -1);
        }
    }
}

void TAEightPlotForm::SetPlotAxisParameter(int n, int parameter, bool redraw, int axis)
{
    if (n < 1 || n > kPlotCount || !ValidParameter(parameter) || (axis != 0 && axis != 1))
        return;
    SetBusy(true);
    TPlotStructure& p = Plots[n];
    TKrelAxes32& a = axis == 1 ? *p.AxeY : *p.AxeX;
    (axis == 1 ? p.YParam : p.XParam) = parameter;
    const long double before = a.GetMaxValue();
    const TChannelParamInfo& info = ParamInfo[size_t(parameter)];
    a.SetTitre(info.LongName);
    if (info.Kind == 1)
    {
        if (a.Logarithmic())
            a.SetLogarithmic(false);
        const int scale = EngineHandle ? Core().ZarvoAssayEngine_GetTimeScale(EngineHandle) : TimeScale;
        a.LinMax = scale;
        a.SetMax(scale);
        a.SetTitre(info.LongName + QStringLiteral(" (sec.)"));
    }
    else
    {
        a.LinMax = LinearScale;
        a.SetMax(a.GetMaxValue());
        if (a.Logarithmic() != info.IsLog)
            a.SetLogarithmic(info.IsLog);
    }
    uint16_t mask = 0;
    if (EngineHandle)
    {
        if (p.IsHistogram)
            Core().ZarvoAssayEngine_SetHistoParam(EngineHandle, n - 1, p.XParam, &mask);
        else
            Core().ZarvoAssayEngine_SetDotplotParams(EngineHandle, n - 1, p.XParam, p.YParam, &mask);
        if (before > 0)
            mask |= ScaleMarkersOnAxis(n, axis, double(a.GetMaxValue() / before));
    }
    UpdateThresholdCursors();
    if (redraw)
    {
        if (mask)
            RefreshPlotsByMask(mask);
        else
        {
            DrawEvents(1, n);
            UpdateResultsBox(n, -1);
        }
    }
    SetBusy(false);
}

void TAEightPlotForm::UpdateThresholdCursors()
{
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        const bool x = ValidParameter(p.XParam) && ParamInfo[size_t(p.XParam)].Channel == MasterChannel;
        p.XThreshold->SetVisible(x);
        if (x)
            p.XThreshold->SetPosition(LbMasterThVal->value());
        const bool y = !p.IsHistogram && ValidParameter(p.YParam) && ParamInfo[size_t(p.YParam)].Channel == MasterChannel;
        p.YThreshold->SetVisible(y);
        if (y)
            p.YThreshold->SetPosition(LbMasterThVal->value());
    }
}

int TAEightPlotForm::PlotEventCount(int plot) const
{
    if (plot < 1 || plot > kPlotCount)
        return 0;
    const TPlotStructure& p = Plots[plot];
    if (!p.IsHistogram)
        return p.Curve->Data().Count();
    int sum = 0;
    for (const TPlotBin& bin : p.Bins)
        sum += bin.Count;
    return sum;
}

void TAEightPlotForm::DrawEvents(int mode, int n)
{
    if (n < 1 || n > kPlotCount || !CbEnablePlotUpdate->isChecked())
        return;
    TPlotStructure& p = Plots[n];
    ZarvoCoreTable::Functions& core = Core();
    const bool full = mode != 0;
    // Every full draw ends with the plot's overlays, on each of its paths.
    struct TOverlaysAfter
    {
        TAEightPlotForm* form;
        int plot;
        bool full;
        ~TOverlaysAfter()
        {
            if (full)
                form->DrawOverlays(plot);
        }
    } overlaysAfter{this, n, full};
    const ZarvoHandle engine = EngineHandle;
    const int32_t N = engine ? core.Zarvo13_GetNumEvents(engine) : 0;
    const int X = p.XParam, Y = p.YParam, g = p.GateIndex;
    const bool markers = p.HasMarkers();
    // The names the engine is asked by, made once a draw rather than once an event.
    // Kept last to first, as they are asked, with the texts' addresses and the call taken once too.
    std::vector<QByteArray> markerNames;
    for (const QString& name : p.Markers)
        if (!name.isEmpty())
            markerNames.push_back(name.toLatin1());
    std::vector<const char*> askedNames;
    for (auto name = markerNames.rbegin(); name != markerNames.rend(); ++name)
        askedNames.push_back(name->constData());
    const auto evaluateMarker = core.ZarvoAssayEngine_EvaluateMarker;
    const int32_t enginePlot = n - 1;
    // The last marker holding the event gives its colour: asked from the last one back, the first that
    // holds it ends the search.
    auto markerColour = [&](int32_t e) {
        for (const char* name : askedNames)
        {
            const int32_t r = evaluateMarker(engine, enginePlot, e, name);
            if (r != kOutsideColour)
                return r;
        }
        return kOutsideColour;
    };
    // The events are read a block at a time, each value, bit and colour of a block with one call: the
    // engine is not asked several times an event.
    TEventBlock block;
    auto readBlock = [&](int32_t start, int32_t count, bool withY, bool withColours) {
        block.Read(core, engine, start, count, X, withY ? Y : -1, g, p.BackGateIndex);
        if (withColours)
            block.ReadColours(core, engine, enginePlot, start, count, askedNames);
    };
    auto blockColour = [&](int32_t i) {
        for (const std::vector<int32_t>& colours : block.colours)
            if (colours[size_t(i)] != kOutsideColour)
                return colours[size_t(i)];
        return kOutsideColour;
    };
    if (full)
    {
        p.Curve->Data().Clear();
        if (p.IsHistogram)
        {
            p.BinnedEvents = 0;
            for (TPlotBin& bin : p.Bins)
                bin = TPlotBin{};
            for (int j = 0; j < kBinCount; ++j)
                p.Curve->Data().AddPoint(false, false, kPlainColour, 4.0L * j / kBinCount, 0);
            p.DotBuffer->Clear();
        }
    }
    if (!p.IsHistogram)
    {
        if (ValidParameter(X) && ValidParameter(Y) && engine)
        {
            const bool thin = full && !IsProtocolRunning() && p.DotsPercent != 100;
            const bool logX = p.AxeX->Logarithmic(), logY = p.AxeY->Logarithmic();
            // The axes' ends are whole values or their decades: clamped in double, the points keep them exactly.
            const double maxX = logX ? std::log10((double)p.AxeX->GetMaxValue()) : double(p.AxeX->GetMaxValue());
            const double maxY = logY ? std::log10((double)p.AxeY->GetMaxValue()) : double(p.AxeY->GetMaxValue());
            TKrelCourbe32& curve = *p.Curve;
            if (full && curve.MaxDatas <= 0)
                curve.Data().Reserve(N - curve.Data().AddedCount);
            for (int32_t start = curve.Data().AddedCount; start < N; start += TEventBlock::kSize)
            {
                const int32_t count = std::min(TEventBlock::kSize, N - start);
                readBlock(start, count, true, markers);
                for (int32_t i = 0; i < count; ++i)
                {
                    if (thin && (start + i) % 100 >= p.DotsPercent)
                        continue;
                    if (!block.Passes(i))
                        continue;
                    // The back gate's colour covers the markers'.
                    const int32_t c = block.InBackGate(i) ? p.BackGateColor : (markers ? blockColour(i) : kPlainColour);
                    curve.AddPoint(logX, logY, c, std::min<double>(block.x[size_t(i)], maxX),
                                   std::min<double>(block.y[size_t(i)], maxY));
                }
            }
        }
        p.Curve->Data().AddedCount = N;
        if (full || (Adjusting && RefreshEventCount > 0))
            p.BasePlot->RedrawAll();
        else
            p.BasePlot->DrawNewPoints();
        return;
    }
    // Histogram.
    if (!ValidParameter(X) || !engine)
    {
        for (TPlotBin& bin : p.Bins)
            bin.Count = 0;
        for (int j = 0; j < p.Curve->Data().Count(); ++j)
            p.Curve->Data().SetY(j, 0);
        if (full)
            p.BasePlot->RedrawAll();
        return;
    }
    const double w = ParamInfo[size_t(X)].Kind == 1 ? core.ZarvoAssayEngine_GetTimeScale(engine) / double(kBinCount)
                                                    : BinWidth(p.AxeX->Logarithmic(), LinearScale);
    const bool overlay = !IsProtocolRunning() && core.ZarvoAssayEngine_IsOverlayEnabled(engine, n - 1);
    const int32_t base = kPlainColour;
    if (!markers || overlay)
    {
        for (TPlotBin& bin : p.Bins)
            bin.Color = base;
    }
    else
    {
        for (TPlotBin& bin : p.Bins)
            bin.Color = kOutsideColour;
        for (const QString& name : p.Markers)
        {
            if (name.isEmpty())
                continue;
            const QByteArray latin = name.toLatin1();
            int32_t colour = kOutsideColour;
            core.ZarvoAssayEngine_GetMarkerColor(engine, n - 1, latin.constData(), &colour);
            float lo = 0, hi = 0;
            core.ZarvoAssayEngine_GetHistogramMarkerPos(engine, n - 1, latin.constData(), &lo, &hi);
            const int from = std::clamp(BinOf(lo, w), 0, kBinCount - 1);
            const int to = std::clamp(BinOf(hi, w), 0, kBinCount - 1);
            for (int j = from; j <= to; ++j)
                p.Bins[size_t(j)].Color = colour;
        }
    }
    const bool windowed = Adjusting && RefreshEventCount > 0;
    const bool coloured = markers && !overlay;
    // A bin takes the colour of its last event: outside the refresh window only that event is asked.
    std::array<int32_t, kBinCount> lastEvent;
    lastEvent.fill(-1);
    for (int32_t start = p.BinnedEvents; start < N; start += TEventBlock::kSize)
    {
        const int32_t count = std::min(TEventBlock::kSize, N - start);
        readBlock(start, count, false, windowed && coloured);
        for (int32_t i = 0; i < count; ++i)
        {
            if (!block.Passes(i))
                continue;
            const int bin = BinOf(block.x[size_t(i)], w);
            if (bin < 0 || bin >= kBinCount)
                continue;
            ++p.Bins[size_t(bin)].Count;
            if (!windowed)
            {
                lastEvent[size_t(bin)] = start + i;
                continue;
            }
            const int32_t c = coloured ? blockColour(i) : base;
            p.Bins[size_t(bin)].Color = c;
            if (TDotBuffer::TDotNode* dropped = p.DotBuffer->AddDot(bin, 0, c))
                if (dropped->X >= 0 && dropped->X < kBinCount && p.Bins[size_t(dropped->X)].Count > 0)
                    --p.Bins[size_t(dropped->X)].Count;
        }
    }
    for (int j = 0; j < kBinCount; ++j)
        if (lastEvent[size_t(j)] >= 0)
            p.Bins[size_t(j)].Color = coloured ? markerColour(lastEvent[size_t(j)]) : base;
    if (N > 0)
        p.BinnedEvents = N;
    TDataXY& data = p.Curve->Data();
    for (int j = 0; j < kBinCount && j < data.Count(); ++j)
    {
        data.SetX(j, j * w);
        data.SetY(j, p.Bins[size_t(j)].Count);
        data.SetTag(j, p.Bins[size_t(j)].Color);
    }
    if (data.Count() > 0)
        p.BasePlot->RedrawAll();
}

void TAEightPlotForm::RedrawPlots(bool full)
{
    TReentry guard(mInRedraw);
    if (!guard.Entered())
    {
        // A sample loaded while the plots are drawn (messages run between them) is drawn in full once this
        // redraw is through: plots already done would otherwise keep what the load cleared.
        mRedrawAgain = mRedrawAgain || full;
        return;
    }
    // Messages run between the plots: a script step can tell the redraw is done by this property.
    MarkRedrawing(true);
    QPointer<TAEightPlotForm> self(this);
    bool fullPass = full;
    do
    {
        mRedrawAgain = false;
        if (fullPass)
            PAppClient->setUpdatesEnabled(false);
        for (int n = 1; n <= kPlotCount; ++n)
        {
            if (Plots[n].Minimised)
                continue;
            DrawEvents(fullPass ? 1 : 0, n);
            // Messages run between the plots of a full draw, but not inside the show: a step met there could
            // close the window the show is still building. The new events of a refresh are drawn at once, as
            // at the end of a sample inside the library's call-back.
            if (fullPass && ProcessMessages && !mShowing)
            {
                ProcessMessages();
                if (!self)
                {
                    guard.Forget();
                    return;
                }
            }
        }
        if (fullPass)
            PAppClient->setUpdatesEnabled(true);
        fullPass = true;
    } while (mRedrawAgain);
    MarkRedrawing(false);
}

void TAEightPlotForm::RefreshDuringRun()
{
    if (NextPlotToRefresh % 2 == 0)
        ShowFlowInfo();
    NextPlotToRefresh = (NextPlotToRefresh + 1) % kPlotCount;
    for (int plot = NextPlotToRefresh + 1; plot <= kPlotCount; ++plot)
        if (!Plots[plot].Minimised)
        {
            DrawEvents(0, plot);
            NextPlotToRefresh = plot - 1;
            return;
        }
    NextPlotToRefresh = kPlotCount - 1;
}

void TAEightPlotForm::ResetPlots()
{
    ClearDotBuffers();
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        p.BinnedEvents = 0;
        if (p.IsHistogram)
            for (int j = 0; j < p.Curve->Data().Count(); ++j)
                p.Curve->Data().SetY(j, 0);
        else
            p.Curve->Data().Clear();
        p.BasePlot->RedrawAll();
    }
}

void TAEightPlotForm::ClearDotBuffers()
{
    for (int n = 1; n <= kPlotCount; ++n)
    {
        for (TPlotBin& bin : Plots[n].Bins)
            bin.Count = 0;
        if (Plots[n].DotBuffer)
            Plots[n].DotBuffer->Clear();
    }
}

void TAEightPlotForm::RefreshPlotsByMask(uint16_t mask)
{
    for (int n = 1; n <= kPlotCount; ++n)
        if ((mask & (1u << (n - 1))) && !Plots[n].Minimised)
        {
            DrawEvents(1, n);
            UpdateResultsBox(n, -1);
        }
}

void TAEightPlotForm::SetupPlots()
{
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        ClearPlotMarkers(n);
        p.BasePlot->RedrawAll();
        if (p.StatsShown)
        {
            p.ResultsBox->hide();
            if (EngineHandle)
                Core().ZarvoAssayEngine_SetStatSettings(EngineHandle, n - 1, 0, 0, 0, 0, 0);
            p.StatsShown = false;
        }
        if (!EngineHandle)
            continue;
        uint16_t mask = 0;
        Core().ZarvoAssayEngine_SetDotplotParams(EngineHandle, n - 1, std::max(p.XParam, 0), std::max(p.YParam, 0), &mask);
        Core().ZarvoAssayEngine_SetHistoParam(EngineHandle, n - 1, std::max(p.XParam, 0), &mask);
        Core().ZarvoAssayEngine_SetPlotType(EngineHandle, n - 1, p.Minimised ? 0 : p.IsHistogram ? 2 : 1, &mask);
    }
    Vcl::SetItemIndexQuietly(*CbCountGate, 0);
    while (CbCountGate->count() > 1)
        CbCountGate->removeItem(1);
    CountGateName.clear();
    if (EngineHandle)
        Core().ZarvoAssayEngine_SetTerminationCount(EngineHandle, LPeakNb ? LPeakNb->value() : 0, "");
}

QWidget* TAEightPlotForm::ShownLoaderFrame() const
{
    QWidget* frame = AutoLoader ? AutoLoader->PanelWidget() : nullptr;
    return frame && frame->parentWidget() == PAppClient && frame->isVisibleTo(PAppClient) ? frame : nullptr;
}

int TAEightPlotForm::PlotRowHeight(int column) const
{
    // While the loader frame shows and a plot of the standard grid would lie under it, both rows of that
    // plot's column end above the frame: the operator sees every plot while the worklist runs, and the
    // columns clear of the frame keep their full plots.
    const QWidget* frame = ShownLoaderFrame();
    if (!frame)
        return kPlotHeight;
    const TPlotLayout layout = CurrentLayout();
    bool covered = false;
    for (int n = 1; n <= kPlotCount; ++n)
        if ((column < 0 || (n - 1) % 4 == column) &&
            (!Plots[n].GroupBox->isHidden() ||
             std::find(PlotsCovered.begin(), PlotsCovered.end(), n) != PlotsCovered.end()) &&
            QRect(layout.lefts[size_t((n - 1) % 4)], n <= 4 ? 5 : 5 + kPlotHeight, layout.width, kPlotHeight)
                .intersects(frame->geometry()))
            covered = true;
    return covered ? std::clamp((frame->y() - 5 - 5) / 2, kLeastPlotHeight, kPlotHeight) : kPlotHeight;
}

void TAEightPlotForm::PlaceInGrid(int n, const TPlotLayout& layout)
{
    const int height = PlotRowHeight((n - 1) % 4);
    // A column shortened above the loader frame keeps the narrow layout's width: its plots are squares of
    // the shorter height, and a wider box would leave the number and the menu button over each other.
    const int width = height < kPlotHeight ? std::min(layout.width, NarrowLayout().width) : layout.width;
    TPlotStructure& p = Plots[n];
    p.GroupBox->setGeometry(layout.lefts[size_t((n - 1) % 4)], n <= 4 ? 5 : 5 + height, width, height);
    p.BasePlot->setGeometry(0, 0, width, height);
}

void TAEightPlotForm::OnPAppClientResize()
{
    ClientLaidOut = true;
    ShowSampleNavigation(SampleNavigationWanted());
    // The adjust group keeps to the client's right edge, as it is placed when shown, over the last column
    // whatever the left panel's slide made of the client's width.
    if (GBAdjust && GBAdjust->isVisibleTo(PAppClient))
        GBAdjust->move(PAppClient->width() - GBAdjust->width() - 2, GBAdjust->y());
    const TPlotLayout& layout = CurrentLayout();
    for (int n = 1; n <= kPlotCount; ++n)
    {
        PlaceInGrid(n, layout);
        OnPlotResize(n);
    }
    // Against the plots where they now stand (a zoomed plot covers its own once it is laid out again).
    if (ZoomedPlot > 0)
        LayoutPlot(ZoomedPlot);
    else
        CoverPlots();
}

// What the adjust group or a zoomed plot covers is covered whole: a plot either would leave a strip of (an
// axis title, a cut tick, the top of its number above the zoomed plot, which stands 5 pixels lower than the
// grid) is hidden while it is covered, and shown again when the cover goes or moves off it.
void TAEightPlotForm::CoverPlots()
{
    // Shown again, a plot places its controls over its plot area as it now stands.
    for (int n : PlotsCovered)
    {
        Plots[n].GroupBox->show();
        OnPlotResize(n);
    }
    PlotsCovered.clear();
    for (const QPointer<QWidget>& w : OthersCovered)
        if (w)
            w->show();
    OthersCovered.clear();
    const bool adjust = GBAdjust && GBAdjust->isVisibleTo(PAppClient);
    const bool zoomed = ZoomedPlot > 0 && ZoomedPlot <= kPlotCount;
    if (zoomed)
    {
        // Whatever else of the client the zoomed plot stands over goes with the plots (Kelvara's plate map
        // and rectangle box under its plot 2): the run's own frames and panels stay, as do the statistics
        // boxes, which are raised over the zoom.
        const QRect zoom = Plots[ZoomedPlot].GroupBox->geometry();
        const QWidget* page = WorklistPage ? WorklistPage->Widget() : nullptr;
        const auto plotPart = [this](const QWidget* w)
        {
            for (int n = 1; n <= kPlotCount; ++n)
                if (w == Plots[n].GroupBox || w == Plots[n].ResultsBox)
                    return true;
            return false;
        };
        for (QObject* object : PAppClient->children())
        {
            auto* w = qobject_cast<QWidget*>(object);
            if (!w || w->isHidden() || w == GBAdjust || w == GroupBox2 || w == GBButtonGroup || w == page ||
                w == ShownLoaderFrame() || plotPart(w) || !w->geometry().intersects(zoom))
                continue;
            w->hide();
            OthersCovered.push_back(w);
        }
    }
    for (int n = 1; n <= kPlotCount; ++n)
    {
        QWidget* box = Plots[n].GroupBox;
        if (box->isHidden())
            continue;
        // The zoomed plot itself stays: it is laid out clear of the adjust group, and its menu unzooms it.
        if ((adjust && n != ZoomedPlot && box->geometry().intersects(GBAdjust->geometry())) ||
            (zoomed && n != ZoomedPlot && box->geometry().intersects(Plots[ZoomedPlot].GroupBox->geometry())))
        {
            box->hide();
            PlotsCovered.push_back(n);
        }
    }
}

// While the left panel is slid out and the plots show: the worklist page has no samples to move between.
bool TAEightPlotForm::SampleNavigationWanted() const
{
    const bool pageShown = WorklistPage && WorklistPage->Widget()->isVisible();
    return LeftPanelSlid && LeftPanelHidden && !pageShown;
}

void TAEightPlotForm::TrovlanePageShown(bool shown)
{
    TADAQFormDevice::TrovlanePageShown(shown);
    ShowSampleNavigation(!shown && SampleNavigationWanted());
}

QPoint TAEightPlotForm::SampleNavigationPlace(const QSize& size) const
{
    return {CurrentLayout().lefts[0], PAppClient->height() - size.height() - 4};
}

// In front of the plot area.
void TAEightPlotForm::ShowSampleNavigation(bool shown)
{
    if (!GroupBox2 || GroupBox2->parentWidget() != PAppClient)
        return;
    if (shown)
    {
        const QSize size = GroupBox2->sizeHint().expandedTo(QSize(200, 0));
        GroupBox2->setGeometry(QRect(SampleNavigationPlace(size), size));
        GroupBox2->raise();
    }
    GroupBox2->setVisible(shown);
}

// About to slide in: the navigation goes first, as the panel's own buttons come back with it.
void TAEightPlotForm::OnShowLeftPanelClicked()
{
    if (LeftPanelHidden)
        ShowSampleNavigation(false);
    TADAQFormDevice::OnShowLeftPanelClicked();
}

void TAEightPlotForm::OnPlotResize(int n)
{
    TPlotStructure& p = Plots[n];
    // Room above the grid for the count box and the label, at the height the style gives them now (a change
    // moves the area, which comes back here once).
    p.BasePlot->SetTopRoom(std::max(p.CountScale->height() + 5, p.GatedByLabel->height() + 2));
    const Vcl::TRect r = p.BasePlot->PlotArea();
    p.ButtonPanel->move(r.Right - p.ButtonPanel->width(), std::max(0, r.Top - p.ButtonPanel->height() - 1));
    if (p.IsHistogram)
    {
        p.CountScale->move(r.Left, std::max(0, r.Top - p.CountScale->height() - 5));
        p.GatedByLabel->move(p.CountScale->x() + p.CountScale->width() + 5, std::max(0, r.Top - p.GatedByLabel->height() - 2));
    }
    else
        p.GatedByLabel->move(r.Left + 2, std::max(0, r.Top - p.GatedByLabel->height() - 2));
    // Clear of the plot's number, centred in the top 16 pixels: a label reaching up there ends before it
    // (a longer gate name wraps).
    constexpr int kCaptionBottom = 16;
    const int room = p.BasePlot->width() / 2 - 10 - p.GatedByLabel->x();
    const int needed = p.GatedByLabel->fontMetrics().horizontalAdvance(p.GatedByLabel->text()) + 2;
    if (p.IsHistogram && p.GatedByLabel->y() < kCaptionBottom && room < std::min(needed, 87))
    {
        // A low plot's histogram leaves no room between its count box and its number: the label stands right
        // of the number, before the menu button.
        const int left = p.BasePlot->width() / 2 + 10;
        p.GatedByLabel->move(left, p.GatedByLabel->y());
        p.GatedByLabel->setFixedWidth(std::clamp(p.ButtonPanel->x() - 4 - left, 40, 87));
        return;
    }
    p.GatedByLabel->setFixedWidth(p.GatedByLabel->y() < kCaptionBottom ? std::clamp(room, 40, 87) : 87);
}

void TAEightPlotForm::LayoutPlot(int n)
{
    if (n < 1 || n > kPlotCount)
        return;
    const TPlotLayout& layout = CurrentLayout();
    TPlotStructure& p = Plots[n];
    p.GroupBox->raise();
    // Zoomed, the plot stands in front of its neighbours on purpose (the window checks read this).
    p.GroupBox->setProperty("zoomed", true);
    // Zoomed while the loader frame shows, the plot ends above it too.
    const int zoomHeight = PlotRowHeight() < kPlotHeight ? 2 * PlotRowHeight() - kZoomTop + 5 : kZoomHeight;
    int left = ZoomLeft(layout, n, WideScreen());
    // While the adjust group stands on the right, a plot of the right columns is zoomed on the left, where the
    // operator watches it beside the gains being set.
    if (GBAdjust && GBAdjust->isVisibleTo(PAppClient) &&
        QRect(left, kZoomTop, layout.zoomWidth, zoomHeight).intersects(GBAdjust->geometry()))
        left = layout.lefts[0];
    p.GroupBox->setGeometry(left, kZoomTop, layout.zoomWidth, zoomHeight);
    p.BasePlot->setGeometry(0, 0, layout.zoomWidth, zoomHeight);
    // A plot whose aspect gives a grid lower than the zoom's room (a histogram's golden ratio) ends where its
    // grid does: it stays right under its number, not hung below it.
    if (const int spare = p.BasePlot->SpareAbove(); spare > 0)
    {
        p.GroupBox->setGeometry(left, kZoomTop, layout.zoomWidth, zoomHeight - spare);
        p.BasePlot->setGeometry(0, 0, layout.zoomWidth, zoomHeight - spare);
    }
    OnPlotResize(n);
    p.BasePlot->RedrawAll();
    for (int k = 1; k <= kPlotCount; ++k)
        if (Plots[k].ResultsBox->isVisible())
            Plots[k].ResultsBox->raise();
    // Laid out again while the worklist page is up (the client widened under it), the plot stays behind it.
    if (WorklistPage && WorklistPage->Widget()->isVisible())
        WorklistPage->Widget()->raise();
    if (EngineHandle)
        Core().ZarvoAssayEngine_SetZoomState(EngineHandle, n - 1, true);
    ZoomedPlot = n;
    CoverPlots();
    DrawEvents(1, n);
}

void TAEightPlotForm::RestorePlot(int n)
{
    if (n < 1 || n > kPlotCount)
        return;
    const TPlotLayout& layout = CurrentLayout();
    TPlotStructure& p = Plots[n];
    p.GroupBox->setProperty("zoomed", false);
    PlaceInGrid(n, layout);
    OnPlotResize(n);
    p.BasePlot->RedrawAll();
    if (EngineHandle)
        Core().ZarvoAssayEngine_SetZoomState(EngineHandle, n - 1, false);
    ZoomedPlot = 0;
    CoverPlots();
}

void TAEightPlotForm::SetPlotCursorsActive(bool active)
{
    CbCountGate->setEnabled(active && Adjusting);
    if (WorklistProtocol != 0 && IsProtocolRunning())
        active = active && (WorklistPaused || Adjusting);
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        p.GroupBox->setEnabled(active);
        p.BasePlot->setEnabled(active);
        for (int i = 0; i < p.Graph->CursorCount(); ++i)
            p.Graph->GetCursor(i)->SetActive(active);
        p.XThreshold->SetActive(active && Adjusting);
        p.YThreshold->SetActive(active && Adjusting);
    }
}

void TAEightPlotForm::SetPlotOff(int n)
{
    if (ZoomedPlot == n)
        RestorePlot(n);
    TPlotStructure& p = Plots[n];
    p.ResultsBox->hide();
    uint16_t mask = 0;
    if (EngineHandle)
    {
        Core().ZarvoAssayEngine_SetStatSettings(EngineHandle, n - 1, 0, 0, 0, 0, 0);
        Core().ZarvoAssayEngine_SetPlotType(EngineHandle, n - 1, 0, &mask);
    }
    p.StatsShown = false;
    p.Minimised = true;
    p.GroupBox->hide();
    RefreshPlotsByMask(mask);
}

void TAEightPlotForm::RestorePlotWindow(int n)
{
    SetBusy(true);
    TPlotStructure& p = Plots[n];
    p.Minimised = false;
    p.GroupBox->show();
    if (p.IsHistogram)
        ShowAsHistogram(n, true);
    else
        ShowAsDotPlot(n, true);
    DrawEvents(1, n);
    SetBusy(false);
}

void TAEightPlotForm::ShowResultsBoxes(bool show)
{
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        if (!show)
        {
            p.ResultsBox->hide();
            continue;
        }
        int32_t shown = 0, left = 0, top = 0, height = 0, width = 0;
        if (EngineHandle)
            // The engine's last two places hold height, then width.
            Core().ZarvoAssayEngine_GetStatSettings(EngineHandle, n - 1, &shown, &left, &top, &height, &width);
        if (p.Minimised && !WideScreen())
            shown = 0;
        p.StatsShown = shown != 0;
        if (p.StatsShown)
        {
            p.ResultsBox->setGeometry(left, top, StatBoxWidth(width), StatBoxHeight(height));
            p.ResultsBox->raise();
        }
        p.ResultsBox->setVisible(p.StatsShown);
    }
}

void TAEightPlotForm::OnAxisClicked(int plot, int axis)
{
    if (plot < 1 || plot > kPlotCount)
        return;
    AxisPlot = plot;
    ChannelMenuAxis = axis;
    pmChannelSelector->popup(QCursor::pos());
}

void TAEightPlotForm::OnPlotMenuPopup(int n)
{
    if (n < 1 || n > kPlotCount)
        return;
    TReentry guard(mInMenu);
    if (!guard.Entered())
        return;
    const TPlotStructure& p = Plots[n];
    int occupied = 0;
    bool quadrant = false;
    for (int i = 0; i < int(p.Markers.size()); ++i)
        if (!p.Markers[size_t(i)].isEmpty())
        {
            ++occupied;
            if (!p.IsHistogram && EngineHandle && Core().ZarvoAssayEngine_GetDotplotMarkerType(EngineHandle, n - 1, i) == 2)
                quadrant = true;
        }
    const auto& items = PlotMenuItems();
    for (size_t i = 0; i < items.size(); ++i)
    {
        QAction* a = PlotMenuActions[i];
        const QString path = CText(items[i].path);
        if (path == QLatin1String("Plot Type/DotPlot"))
            a->setEnabled(p.IsHistogram);
        else if (path == QLatin1String("Plot Type/Histogram"))
            a->setEnabled(!p.IsHistogram);
        else if (path == QLatin1String("Add Histogram Marker"))
        {
            a->setVisible(p.IsHistogram);
            a->setEnabled(occupied < 10);
        }
        else if (path.startsWith(QLatin1String("Add Markers/")))
        {
            a->setEnabled(!p.IsHistogram && occupied < 10 && (path != QLatin1String("Add Markers/QuadStat Marker") || !quadrant));
            if (QMenu* parent = qobject_cast<QMenu*>(a->parent()))
                parent->menuAction()->setVisible(!p.IsHistogram);
        }
        else if (path == QLatin1String("Edit Marker List"))
            a->setEnabled(occupied > 0);
        else if (path == QLatin1String("Overlay"))
            a->setEnabled(AnalysisMode && AnalysisFileOpen);
        else if (path == QLatin1String("Show Stats"))
            a->setEnabled(!p.StatsShown);
        else if (path == QLatin1String("Zoom"))
            a->setText(n == ZoomedPlot ? QStringLiteral("Normal Size Plot") : QStringLiteral("Zoom Plot"));
        else if (path.startsWith(QLatin1String("% Dots to Display/")))
        {
            a->setCheckable(true);
            const int position = int(i) - 16;
            if (position < 7)
                a->setChecked(DotsPercentValues()[size_t(position)] == p.DotsPercent);
            else
            {
                const bool custom = std::find(DotsPercentValues().begin(), DotsPercentValues().end(), p.DotsPercent) ==
                                    DotsPercentValues().end();
                a->setChecked(custom);
                a->setText(custom ? QStringLiteral("Custom (%1)").arg(p.DotsPercent) : QStringLiteral("Custom"));
            }
            if (QMenu* parent = qobject_cast<QMenu*>(a->parent()))
                parent->menuAction()->setEnabled(!p.IsHistogram);
        }
    }
}

void TAEightPlotForm::OnPlotActionMenuClicked(int n, int tag, int position)
{
    if (n < 1 || n > kPlotCount)
        return;
    TReentry guard(mInMenu);
    if (!guard.Entered())
        return;
    SetBusy(true);
    switch (tag)
    {
    case 1: ShowAsDotPlot(n, true); break;
    case 2: ShowAsHistogram(n, true); break;
    case 15:
    {
        // The copy names its plot and gate; the panel shows its number again afterwards.
        TPlotStructure& p = Plots[n];
        p.BasePlot->SetCaption(QStringLiteral("  Plot%1:  ").arg(n) + p.GatedByLabel->toolTip());
        CopyPlotToClipboard(*p.BasePlot);
        p.BasePlot->SetCaption(QString::number(n));
        break;
    }
    case 16: SetPlotOff(n); break;
    case 3: AddHistogramMarker(n, true); break;
    case 4: AddRectMarker(n, true); break;
    case 5: AddQuadStatMarker(n, true); break;
    case 6: AddOctagonalMarker(n, true); break;
    case 7: AddEllipseMarker(n, true); break;
    case 11: ShowPlotStats(n); break;
    case 18: ShowCSVTemplate(n); break;
    case 17: ShowGateList(0); break;
    case 8: ShowMarkerList(n); break;
    case 12: ShowOverlaySettings(n); break;
    case 9: ApplyPlotGate(n, QString()); break;
    case 10: ApplyPlotBackGate(n, QString()); break;
    case 13:
        if (position >= 0 && position < 7)
            Plots[n].DotsPercent = DotsPercentValues()[size_t(position)];
        DrawEvents(1, n);
        break;
    case 14:
        if (ZoomedPlot == n)
            RestorePlot(n);
        else
        {
            if (ZoomedPlot > 0)
                RestorePlot(ZoomedPlot);
            LayoutPlot(n);
        }
        break;
    default: break;
    }
    SetBusy(false);
}

QString TAEightPlotForm::ParameterShortName(int parameter) const
{
    return ValidParameter(parameter) ? ParamInfo[size_t(parameter)].ShortName : QString();
}

bool TAEightPlotForm::WritePlotDump(const QString& path) const
{
    QJsonArray plots;
    for (int n = 1; n <= kPlotCount; ++n)
    {
        const TPlotStructure& p = Plots[n];
        if (p.Minimised)
            continue;
        QJsonObject plot;
        plot[QStringLiteral("plot")] = n;
        plot[QStringLiteral("kind")] = p.IsHistogram ? QStringLiteral("histogram") : QStringLiteral("dot");
        plot[QStringLiteral("x")] = ParameterShortName(p.XParam);
        plot[QStringLiteral("log_x")] = p.AxeX->Logarithmic();
        plot[QStringLiteral("gate")] = p.GateIndex;
        plot[QStringLiteral("dots_percent")] = p.DotsPercent;
        QJsonObject colours;
        if (p.IsHistogram)
        {
            const bool time = ValidParameter(p.XParam) && ParamInfo[size_t(p.XParam)].Kind == 1;
            plot[QStringLiteral("bin_width")] =
                time && EngineHandle ? Core().ZarvoAssayEngine_GetTimeScale(EngineHandle) / double(kBinCount)
                                     : BinWidth(p.AxeX->Logarithmic(), LinearScale);
            // The bars as shown: the curve's 256 points.
            QJsonArray bins;
            int counted = 0;
            const TDataXY& data = p.Curve->Data();
            for (int j = 0; j < data.Count() && j < kBinCount; ++j)
            {
                const int count = int(data.GetY(j));
                bins.append(count);
                counted += count;
                if (count > 0)
                {
                    const QString key = QString::number(data.GetTag(j));
                    colours[key] = colours[key].toInt() + count;
                }
            }
            plot[QStringLiteral("bins")] = bins;
            plot[QStringLiteral("dots")] = counted;
        }
        else
        {
            plot[QStringLiteral("y")] = ParameterShortName(p.YParam);
            plot[QStringLiteral("log_y")] = p.AxeY->Logarithmic();
            const TDataXY& data = p.Curve->Data();
            for (int i = 0; i < data.Count(); ++i)
            {
                const QString key = QString::number(data.GetTag(i));
                colours[key] = colours[key].toInt() + 1;
            }
            plot[QStringLiteral("dots")] = data.Count();
        }
        plot[QStringLiteral("colours")] = colours;
        // The overlay samples drawn over the plot: their numbers and dots or bars.
        QJsonArray overlays;
        for (size_t k = 0; k < p.OverlayCurves.size(); ++k)
        {
            QJsonObject overlay;
            overlay[QStringLiteral("sample")] = p.OverlaySamples[k] + 1;
            const TDataXY& data = p.OverlayCurves[k]->Data();
            if (p.IsHistogram)
            {
                QJsonArray bins;
                for (int j = 0; j < data.Count(); ++j)
                    bins.append(int(data.GetY(j)));
                overlay[QStringLiteral("bins")] = bins;
            }
            else
                overlay[QStringLiteral("dots")] = data.Count();
            overlays.append(overlay);
        }
        plot[QStringLiteral("overlays")] = overlays;
        plots.append(plot);
    }
    QJsonObject dump;
    dump[QStringLiteral("events")] = EngineHandle ? Core().Zarvo13_GetNumEvents(EngineHandle) : 0;
    dump[QStringLiteral("linear_scale")] = LinearScale;
    dump[QStringLiteral("plots")] = plots;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(QJsonDocument(dump).toJson()) > 0;
}

void TAEightPlotForm::ShowGateLabel(int n, const QString& gate)
{
    QLabel* label = Plots[n].GatedByLabel;
    if (gate.isEmpty())
    {
        label->setText(QStringLiteral("Not Gated"));
        label->setToolTip(QStringLiteral("Not Gated"));
        return;
    }
    const QString text = QStringLiteral("Gated by: ") + gate;
    label->setToolTip(text);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 2 * 87 - 8));
}
