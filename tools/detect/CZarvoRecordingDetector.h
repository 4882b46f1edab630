// Runs a ".RAW" recording through the buffer pool, the acquisition tick and event detection, the way
// a plate instrument streams it, and compares the events with a generator's ground truth.
#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <vector>

struct ZarvoDetectionOptions
{
    long threshold = 100; // master threshold in linear-scale units
    int preset = 1;       // up-sampling cut-off preset
    int masterChannel = -1; // -1: the last channel (forward scatter)
    long terminationCount = 0; // events that end the sample; 0 for none
    // A rectangle on the master channel (x) and the channel before it (y), in event units, whose gate the
    // statistics are also given for; empty for none.
    QList<float> gateRect;
    int bitsPerSample = 16;
    // The channel count and rate of a recording without header (0: headed recordings only).
    int headerlessChannels = 0;
    int headerlessRate = 0;
};

struct ZarvoGateStatistics
{
    QString gate;
    int count = 0;
    float mean = 0;
    float median = 0;
    float stdev = 0;
};

struct ZarvoDetectedEvents
{
    QStringList channels;
    int rate = 0;
    int linearScale = 0;
    qint64 frames = 0;
    long readingsProcessed = 0; // as the repository counted them
    int columns = 0;           // channels, then time (s), width, area
    std::vector<float> rows;   // events x columns
    int boundedVelocityEvents = 0;
    int droppedEvents = 0;
    double processingSeconds = 0;
    short instrumentType = 0;
    int pmtMask = 0;
    int endOfSample = 0; // how often the engine reported the termination count reached
    std::vector<ZarvoGateStatistics> statistics; // of the master channel: all events, then the gate
    QString error;

    int EventCount() const { return columns ? static_cast<int>(rows.size() / columns) : 0; }
    const float* Event(int i) const { return rows.data() + static_cast<size_t>(i) * columns; }
    // A height column back in raw counts above baseline (undoing the linear-scale conversion).
    double RawHeight(float value) const;
};

struct ZarvoTruthComparison
{
    int pulses = 0;
    int separable = 0;
    int found = 0;      // separable pulses matched by exactly one event
    int missed = 0;     // separable pulses without an event
    int duplicated = 0; // separable pulses matched by more than one event
    int phantoms = 0;   // events near no pulse at all
    double worstMasterError = 0; // largest |measured - true| / true of the master height, found pulses
    double meanMasterError = 0;
    QString error;
};

namespace ZarvoRecordingDetector
{
bool Run(const QString& recording, const ZarvoDetectionOptions& options, ZarvoDetectedEvents& result);
bool WriteEventsCsv(const ZarvoDetectedEvents& events, const QString& path, QString& error);
// untilLastEvent: only the pulses up to the last event's time count (a sample cut by its termination count).
ZarvoTruthComparison CompareWithTruth(const ZarvoDetectedEvents& events, const QString& truthCsv,
                                      int masterChannel = -1, bool untilLastEvent = false);
} // namespace ZarvoRecordingDetector
