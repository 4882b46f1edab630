/*
 * Computes the figures of a finished check and writes them as one row of the history file.
 * AppendTo builds the row with FormatRow, puts heading rows before it in an empty file and passes
 * everything to the file in one piece. FormatRow takes its channels from the mask and must keep
 * the column order of the heading layout in CZarvoCheckHistoryFormat. Averages and CVs are worked
 * out from the replicate values while the row is written, not stored.
 */
#include "check/CZarvoCheckResult.h"

#include "check/CZarvoCheckHistoryFile.h"
#include "check/CZarvoCheckHistoryFormat.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace
{
using Format = CZarvoCheckHistoryFormat;

QByteArray Cell(const QByteArray& text)
{
    return ' ' + text + ',';
}

QByteArray IntCell(qint64 value)
{
    return Cell(QByteArray::number(value));
}

QByteArray RealCell(double value, int decimals)
{
    return Cell(QByteArray::number(value, 'f', decimals));
}
} // namespace

float CZarvoCheckResult::ParticlesPerMl(int32_t events, double lower, double upper, double flowRate)
{
    const float volume = static_cast<float>((upper - lower) * flowRate);
    // Written as a negated comparison so that NaN is refused along with zero and with swapped
    // bounds. The test is on the float, so a volume too small for float counts as zero.
    if (!(volume > 0.0f) || !std::isfinite(volume))
        return 0.0f;
    return static_cast<float>(events) * 1000.0f / volume;
}

float CZarvoCheckResult::GainFactor(int index)
{
    // Sixteen index steps double the gain: 0 gives 1, 16 gives 2 and 32 gives 4.
    return static_cast<float>(std::pow(2.0, index * 0.0625));
}

float CZarvoCheckResult::Average(const std::array<float, 3>& values)
{
    float sum = 0.0f;
    for (float v : values)
        sum += v;
    return sum / 3.0f;
}

float CZarvoCheckResult::CoefficientOfVariation(const std::array<float, 3>& values)
{
    const float average = Average(values);
    if (average == 0.0f)
        return 0.0f;
    float squares = 0.0f;
    for (float v : values) {
        const float d = average - v;
        squares += d * d;
    }
    // Half the sum is the sample variance of three values (n − 1 = 2). For 90, 100 and 110 the
    // squares sum to 200, the deviation is 10 and the CV is 10 percent.
    const float sd = std::sqrt(squares * 0.5f);
    return sd * 100.0f / average;
}

QByteArray CZarvoCheckResult::FormatRow(int mask) const
{
    const QList<int> channels = Format::ChannelsInMask(mask);
    const QDateTime when = QDateTime::fromSecsSinceEpoch(timeStamp);
    // The C locale keeps month names in English whatever the system language.
    const QLocale c = QLocale::c();

    QByteArray row;
    row += Cell(c.toString(when, QStringLiteral("dd-MMM-yyyy")).toUpper().toLatin1());
    row += Cell(when.toString(QStringLiteral("HH:mm:ss")).toLatin1());
    row += Format::FormulaCell(beadLot) + ',';
    row += Format::FormulaCell(beadExpirationDate) + ',';
    row += Cell(Format::PlainCell(serialNumber));
    row += Cell(Format::PlainCell(automationMode ? softwareName + QStringLiteral(" for ZarvoLink Automation Server")
                                                 : softwareName));
    row += Cell(Format::PlainCell(version));
    row += IntCell(totalEvents) + IntCell(sampleCounter) + IntCell(expectedParticles);

    row += IntCell(Format::Round(Average(particles)));
    for (int ch : channels)
        row += IntCell(Format::Round(Average(this->channels[ch].mfi)));
    row += RealCell(CoefficientOfVariation(particles), 2);
    for (int ch : channels)
        row += RealCell(CoefficientOfVariation(this->channels[ch].mfi), 2);

    // The replicate groups are written as one piece after one blank, so the first cell has two.
    row += ' ';
    for (int r = 0; r < 3; ++r) {
        row += IntCell(r + 1) + IntCell(Format::Round(particles[r]));
        for (int ch : channels)
            row += IntCell(Format::Round(this->channels[ch].mfi[r]));
        for (int ch : channels)
            row += IntCell(this->channels[ch].count[r]);
    }

    // One pass over the channels fills every group, while the file wants the groups one after
    // another, so each collects in its own buffer.
    QByteArray gains, multipliers, dc[3], high, low, thresholds;
    for (int ch : channels) {
        const ZarvoCheckChannelResult& value = this->channels[ch];
        const ZarvoCheckChannel& channel = Format::Channel(ch);
        gains += RealCell(value.gain, 1);
        if (channel.hasGainMultiplier)
            multipliers += RealCell(value.gainMultiplier, 1);
        for (int r = 0; r < 3; ++r)
            dc[r] += IntCell(value.dcLevel[r]);
        // A channel without voltages has no column and gets no cell, just as in the heading
        // layout. A channel with the column but no value needs the blank cell, or later cells
        // would shift left.
        if (channel.hasVoltages) {
            high += value.highVoltage ? IntCell(*value.highVoltage) : QByteArray(" ,");
            low += value.lowVoltage ? IntCell(*value.lowVoltage) : QByteArray(" ,");
        }
        thresholds += IntCell(Format::Round(value.threshold));
    }
    row += gains + multipliers + dc[0] + dc[1] + dc[2] + high + low + thresholds;
    row += Cell(Format::PlainCell(userLoginName));
    row += "\r\n";
    return row;
}

void CZarvoCheckResult::AppendTo(CZarvoCheckCSVFile& file, int mask) const
{
    // The old length decides whether headings are needed and is also the point to cut back to. In
    // a file that already has rows, the mask must be the one its headings were written for.
    const qint64 length = file.SeekToEnd();
    QByteArray piece;
    // Headings of another mask would put every title over the wrong cell.
    if (length == 0)
        piece = Format::CaptionRow(mask) + Format::TitleRow(mask);
    piece += FormatRow(mask);
    try {
        file.Write(piece);
    } catch (const CZarvoFileException&) {
        // A partial row would join the next one; leave the file as it was.
        file.SetLength(length);
        file.SeekToEnd();
        throw;
    }
}
