// The simulated plate's samples when wells carry concentrations: the generated cells of every well, with
// one detector channel's pulses scaled by (concentration + offset) / reference, so that a well's mean
// fluorescence on that channel is linear in its concentration. The well is the one the tray stands at
// when an acquisition starts; wells without a concentration play the cells unscaled.
#pragma once

#include "sim/common/IZarvoSimSampleSource.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CZarvoSimGeneratorSource;

class CZarvoRunWellSource : public IZarvoSimSampleSource
{
public:
    static constexpr double kOffset = 10.0;
    static constexpr double kReference = 30.0;

    // concentrations: by well text ("A01"); location: the tray's position now.
    CZarvoRunWellSource(int channel, QMap<QString, double> concentrations, std::function<QByteArray()> location);
    ~CZarvoRunWellSource() override;

    bool Start(int channels, int rate, QString* error) override;
    void Fill(qint16* samples, int frames) override;
    // The factor a concentration scales the channel's pulses by.
    static double Scale(double concentration) { return (concentration + kOffset) / kReference; }
    // A well's row and column (1-based) of "A1" ... "H12".
    static bool ParseWell(const QString& name, int& row, int& column);
    // "A1=10,B2=2.5": false for a text that is not such a list.
    static bool ParseConcentrations(const QString& text, QMap<QString, double>& concentrations);

private:
    int m_channel;
    QMap<QString, double> m_concentrations;
    std::function<QByteArray()> m_location;
    std::unique_ptr<CZarvoSimGeneratorSource> m_pCells;
    int m_channels = 0;
    double m_scale = 1.0;
    double m_baseline = 0.0; // the channel's floor, measured on the first samples
    bool m_baselineKnown = false;
};
