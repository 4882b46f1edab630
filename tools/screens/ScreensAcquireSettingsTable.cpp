// The "Instrument Settings" panel as a technician meets it after a row of a plate: eight wells with their
// counts, volumes, gains, high-calibration states, compensation and operator; and the empty table shown
// while a sample group, not an analysed group, is selected.
#include "TScreenRegistry.h"

#include "acq/TInstrumentSettingsPanel.h"
#include "acq/TInstrumentSettingsTableView.h"
#include "model/CZarvoEventTransform2.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroup.h"
#include "model/TRunItem.h"

#include <QCoreApplication>
#include <QScrollBar>

namespace
{
// A well of a three-laser plate run: six detectors, their gain settings and the recorded conditions.
class TSettingsScreenRun : public TRunItem
{
public:
    explicit TSettingsScreenRun(int k)
    {
        // The order of the entries fixes each parameter's index. There are eight of them, matching
        // the 8 by 8 transform the runs are given.
        const std::pair<const char*, double> detectors[] = {{"FSC-HLin", 16},    {"SSC-HLin", 40},
                                                            {"GRN-B-HLin", 72},  {"YEL-B-HLin", 80},
                                                            {"RED-B-HLin", 88},  {"NIR-B-HLin", 96},
                                                            {"RED-R-HLin", 64},  {"NIR-R-HLin", 70}};
        for (const auto& [name, gain] : detectors)
        {
            TParamInfo info;
            info.name = QString::fromLatin1(name);
            info.bytes = 4;
            info.bits = 32;
            info.range = 100000.0;
            info.gain = gain;
            // Index and offset are taken before the append, while the list's size still equals the
            // new entry's position: GRN-B-HLin, the third, gets source index 2 and byte offset 8.
            info.sourceIndex = int16_t(mParameters.size());
            info.byteOffset = int16_t(4 * mParameters.size());
            mParameters.append(info);
        }
        // Copied after the loop, so that the raw list is complete too.
        mRawParameters = mParameters;
        // Eight parameters of four bytes make 32 bytes an event, in step with the offsets above.
        mEventSize = int32_t(4 * mParameters.size());
        mSampleNumber = QString::number(k + 1);
        mSampleId = QStringLiteral("Donor %1, CD4/CD8").arg(k + 1);
        setName(0, mSampleId);
        // Runs from 4000 to 9117 for k = 7, so each of the eight wells stays below the termination
        // count of 10000.
        mEventCount = 4000 + 731 * k;
        mTerminationCount = 10000;
        // True for k = 3 and k = 7, so A04 and A08 carry a gate name and the other wells an empty
        // one.
        mCountGate = k % 4 == 3 ? QStringLiteral("Lymphocytes") : QString();
        mDilutionFactor = k < 4 ? 1.0 : 2.0;
        mOriginalVolume = 10.0;
        mTotalReadings = 3000 + 250 * k;
        mTimeStep = 0.01;
        mPumpSampleSpeed = 1.0;
        mFlowRateCalibration = 0.59;
        // Derived from the four members set just above, so it must follow them. With k = 0 it is
        // 1.0 * 0.59 * 0.01 * 3000 = 17.7; with k = 7 and 4750 readings it is 28.025.
        mAcquiredVolume = mPumpSampleSpeed * mFlowRateCalibration * mTimeStep * mTotalReadings;
        mAcquisitionDate = QStringLiteral("18-DEC-2026");
        // Both fields are padded to two digits: k = 0 gives 14:12:00 and k = 7 gives 14:19:49.
        mAcquisitionTime = QStringLiteral("14:%1:%2").arg(12 + k, 2, 10, QLatin1Char('0')).arg(7 * k % 60, 2, 10, QLatin1Char('0'));
        // The third entry alternates from well to well and the fourth is false throughout, so the
        // table shows both states within a row and within a column.
        mHighVoltageSet = {true, true, k % 2 == 0, false, true, true, true};
        mThresholdParameterName = QStringLiteral("FSC-HLin");
        mThresholdValue = 120;
        mHighConcentrationTrigger = 500;
        mErrorCount = k == 5 ? 2 : 0;
        mUserName = QStringLiteral("mlind");
        mFullUserName = QStringLiteral("Maria Lind");
        mWorklistName = QStringLiteral("CD4 panel, plate 3");
        mSerialNumber = QStringLiteral("TV96-00417");
        // The ID, A01 to A08, is set before the position is parsed.
        setWellId(QStringLiteral("A%1").arg(k + 1, 2, 10, QLatin1Char('0')));
        parseWellPosition();
    }
};

struct TSettingsScreenData : QObject
{
    TSettingsScreenData()
    {
        plate.setName(0, QStringLiteral("Plate 3 - CD4 panel"));
        auto* transform = new CZarvoEventTransform2(&plate, QStringLiteral("Comp"),
                                                    QStringLiteral("{4f1c2a9e-0000-4000-8000-000000000417}"));
        // The size comes first, then the identity, then the four off-diagonal coefficients on top
        // of it; resetting later would lose them.
        transform->initialize(8, 8);
        transform->resetToIdentity();
        transform->setCoefficient(3, 2, 0.124f);
        transform->setCoefficient(2, 3, 0.018f);
        transform->setCoefficient(4, 3, 0.153f);
        transform->setCoefficient(5, 4, 0.071f);
        for (int k = 0; k < 8; ++k)
        {
            auto* run = new TSettingsScreenRun(k);
            // All eight runs point to the same transform.
            run->setEventTransform(transform);
            plate.appendChild(run);
        }
        group.setName(0, QStringLiteral("CD4 panel, plate 3"));
        group.setGroup(&plate);
    }
    // Lets go of the plate while it still exists. The group is declared after the plate and so is
    // also destroyed before it.
    ~TSettingsScreenData() override { group.setGroup(nullptr); }
    TGroup plate;
    TAnalysedGroup group;
};

QWidget* makePanel(bool withGroup, int firstColumn = 0)
{
    auto* data = new TSettingsScreenData;
    auto* panel = new TInstrumentSettingsPanel(nullptr);
    // The data must outlive the panel. QObject emits destroyed from its own destructor, after the
    // panel's destructor and its child widgets are done, so the group is there until nothing of
    // the panel can use it.
    QObject::connect(panel, &QObject::destroyed, [data] { delete data; });
    if (withGroup)
        panel->slotCurrentGroupChanged(&data->group);
    // Several rounds, so that work queued while one round runs is handled by a later one before
    // the panel is arranged.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // As after the panel's first showing: the Show row hidden.
    panel->slotShowSetup();
    // Sized before scrolling: the scroll bar's range depends on the visible width, and a value
    // beyond that range is clamped.
    panel->resize(900, 380);
    // Scrolled, a column at a time, so that the given column stands at the left.
    if (firstColumn > 0)
        panel->tableView()->horizontalScrollBar()->setValue(firstColumn);
    return panel;
}

const TScreenRegistry::Add kTable("acquire", "instrument-settings", [] { return makePanel(true); });
const TScreenRegistry::Add kGains("acquire", "instrument-settings-gains", [] { return makePanel(true, 12); });
const TScreenRegistry::Add kCompensation("acquire", "instrument-settings-compensation",
                                         [] { return makePanel(true, 75); });
const TScreenRegistry::Add kEmpty("acquire", "instrument-settings-empty", [] { return makePanel(false); });
} // namespace
