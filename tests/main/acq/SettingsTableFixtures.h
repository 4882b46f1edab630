// Runs whose recorded settings are set directly, for the instrument settings table and its panel: named
// parameters with their gain settings (steps of a sixteenth of a doubling) and the keywords' values.
#pragma once

#include "../model/AnalysedFixtures.h"

#include "model/CZarvoEventTransform2.h"

#include <QList>
#include <QPair>
#include <QString>

class TSettingsRun : public TTestRun
{
public:
    // Parameters with their gain settings; every run has two events.
    explicit TSettingsRun(const QList<QPair<QString, double>>& parameters)
        : TTestRun(names(parameters))
    {
        for (int i = 0; i < parameters.size(); ++i)
            mParameters[i].gain = parameters[i].second;
        mRawParameters = mParameters;
        fill(2, [](int e, int p) { return float(e + p); });
    }
    static QStringList names(const QList<QPair<QString, double>>& parameters)
    {
        QStringList list;
        for (const auto& p : parameters)
            list << p.first;
        return list;
    }
    void setCounts(int events, int termination) { mEventCount = events, mTerminationCount = termination; }
    void setTimes(double readings, double step) { mTotalReadings = readings, mTimeStep = step; }
    void setFlow(double pumpSpeed, double calibration) { mPumpSampleSpeed = pumpSpeed, mFlowRateCalibration = calibration; }
    void setCountGate(const QString& gate) { mCountGate = gate; }
    void setDateTime(const QString& date, const QString& time) { mAcquisitionDate = date, mAcquisitionTime = time; }
    void setHighVoltage(int flag, bool set) { mHighVoltageSet[size_t(flag)] = set; }
    void setThreshold(const QString& name, int value) { mThresholdParameterName = name, mThresholdValue = value; }
    void setOperator(const QString& user, const QString& full, const QString& worklist)
    {
        mUserName = user, mFullUserName = full, mWorklistName = worklist;
    }
    void setWarnings(int trigger, int errors) { mHighConcentrationTrigger = trigger, mErrorCount = errors; }
    void setSerialNumber(const QString& serial) { mSerialNumber = serial; }
    // Quiet setters: no change reaches the tree.
    void setSampleNumberQuietly(const QString& number) { mSampleNumber = number; }
    void setSampleIdQuietly(const QString& id) { mSampleId = id; }
};

// A compensation of the given size: identity with the given coefficients.
inline CZarvoEventTransform2* makeTransform(QObject* owner, int size,
                                            const QList<std::tuple<int, int, float>>& coefficients)
{
    auto* transform = new CZarvoEventTransform2(owner, QStringLiteral("Comp"), QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    transform->initialize(size, size);
    transform->resetToIdentity();
    for (const auto& [row, column, value] : coefficients)
        transform->setCoefficient(row, column, value);
    return transform;
}
