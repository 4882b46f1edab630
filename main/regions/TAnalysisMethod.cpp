#include "regions/TAnalysisMethod.h"

#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegionManager.h"
#include "stats/TStatTemplate.h"

#include <utility>

namespace
{
constexpr std::pair<const char*, const char*> kOldNames[] = {
    {"FS-P", "FSC-HLin"},     {"FS-W", "FSC-WLin"},     {"FL1-P", "YEL-B-HLin"}, {"FL1-W", "YEL-B-WLin"},
    {"FL2-P", "RED-B-HLin"},  {"FL2-W", "RED-B-WLin"},  {"FS-PL", "FSC-HLog"},   {"FL1-PL", "YEL-B-HLog"},
    {"FL2-PL", "RED-B-HLog"}, {"FS", "FSC-HLin"},       {"FL1", "YEL-B-HLin"},   {"FL2", "RED-B-HLin"},
};

constexpr std::pair<const char*, const char*> kColourPrefixes[] = {
    {"YLW-", "YEL-"},
    {"NI2-", "NIR2-"},
    {"RD2-", "RED2-"},
};

const char* const kMetricNames[] = {"kNone",           "kPercent",        "kCount",
                                    "kConcentration",  "kArithmeticMean", "kGeometricMean",
                                    "kArithmeticMeanRatio", "kGeometricMeanRatio", "kMedian",
                                    "kMode"};
const char* const kMetricTexts[] = {"None", "Percent",    "Count",      "Concentration", "Mean",
                                    "Mean", "Mean Ratio", "Mean Ratio", "Median",        "Mode"};
} // namespace

TAnalysisMethod::TAnalysisMethod(QObject* parent)
    : TObjectItem(parent)
    , mGateManager(new TGateManager(this))
    , mRegionManager(mGateManager->regionManager())
{
    connect(mRegionManager, &TRegionManager::signalRegionChanged, this, &TAnalysisMethod::slotRegionChanged);
    connect(mRegionManager, &TRegionManager::signalRegionManagerChanged, this, &TAnalysisMethod::slotRegionChanged);
    connect(mGateManager, &TGateManager::signalGateManagerChanged, this, &TAnalysisMethod::slotGateManagerChanged);
    mStatTemplate = new TStatTemplate(this);
}

// The template goes first: its rows refer to the regions and gates that die with the managers.
TAnalysisMethod::~TAnalysisMethod()
{
    delete mStatTemplate;
}

void TAnalysisMethod::setMetric(int metric)
{
    mMetric = metric;
    slotMethodChanged();
}

QString TAnalysisMethod::metricName(int metric)
{
    return metric >= 0 && metric <= kMode ? QLatin1String(kMetricNames[metric]) : QStringLiteral("kNone");
}

QString TAnalysisMethod::metricText(int metric)
{
    return metric >= 0 && metric <= kMode ? QLatin1String(kMetricTexts[metric]) : tr("None");
}

TGate* TAnalysisMethod::statGate() const
{
    return mStatGate;
}

TGate* TAnalysisMethod::controlGate() const
{
    return mControlGate;
}

void TAnalysisMethod::setStatGate(TGate* gate)
{
    mStatGate = gate;
    slotMethodChanged();
}

void TAnalysisMethod::setControlGate(TGate* gate)
{
    mControlGate = gate;
    slotMethodChanged();
}

void TAnalysisMethod::setMeanParamString(const QString& name)
{
    mMeanParamString = name;
    slotMethodChanged();
}

void TAnalysisMethod::setRequiredParams(const QStringList& names)
{
    mRequiredParams = names;
}

void TAnalysisMethod::setControlList(const QList<TWellLocation>& wells)
{
    mControlList = wells;
    slotMethodChanged();
}

void TAnalysisMethod::setLogDisplay(bool on)
{
    mLogDisplay = on;
    slotMethodChanged();
}

void TAnalysisMethod::slotRegionChanged()
{
    emit signalRegionChanged();
    slotMethodChanged();
}

void TAnalysisMethod::slotMethodChanged()
{
    emit signalMethodChanged();
}

void TAnalysisMethod::slotMethodChanging()
{
    emit signalMethodChanging();
}

void TAnalysisMethod::slotGateManagerChanged()
{
    emit signalMethodChanged();
}

QString TAnalysisMethod::convertParameterName(const QString& name)
{
    QString result = name;
    for (const auto& [from, to] : kOldNames)
    {
        if (result == QLatin1String(from))
        {
            result = QLatin1String(to);
            break;
        }
    }
    for (const auto& [from, to] : kColourPrefixes)
        result.replace(QLatin1String(from), QLatin1String(to));
    if (result.endsWith(QLatin1String("-A")))
        result += QLatin1String("Lin");
    return result;
}

QString TAnalysisMethod::convertShortName(const QString& name)
{
    QString result = name;
    for (const auto& [from, to] : kColourPrefixes)
        result.replace(QLatin1Char('(') + QLatin1String(from), QLatin1Char('(') + QLatin1String(to));
    if (result.endsWith(QLatin1String("-A)")))
        result.replace(result.size() - 3, 3, QStringLiteral("-ALin)"));
    return result;
}
