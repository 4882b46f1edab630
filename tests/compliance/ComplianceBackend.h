// One instrument backend of the compliance suite: its simulator and drivers on the test clock, the
// recording it plays, and what the instrument supports.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class CZarvoInstrumentDriver;
class CZarvoManualClock;
class CZarvoProtocolEngine;

// What an instrument has; an operation it lacks answers "not supported" (4) and changes nothing.
struct ZarvoComplianceTraits
{
    bool loader = true;         // a tray loader: without one the sequencer refuses a worklist
    bool settableValves = true; // valves the driver opens and closes
    bool settableLaserState = true;
    bool microstepping = true;
    // Before each sample of a worklist the operator may choose the next recording: the run pauses for it.
    bool pausesForNextRecording = false;
    int channels = 14;             // channels of its recordings
    double recordingHeights = 1.0; // their cells' heights, as a fraction of the demo populations'
    int instrumentChannels = 14;   // channels it acquires
    QStringList engineChannels;    // the channels an engine on it measures, forward scatter last
    // A photodiode gain index it takes, and one at half that gain.
    int pdGainIndex = 16;
    int pdGainLowIndex = 0;
};

class IComplianceBackend
{
public:
    virtual ~IComplianceBackend() = default;

    virtual ZarvoComplianceTraits Traits() const = 0;
    // The simulator up on the test clock with the recording as its sample stream, the library started and
    // the instrument driver made; nothing is connected yet.
    virtual void Start(const QString& recording) = 0;
    virtual void Stop() = 0;
    virtual CZarvoInstrumentDriver& Instrument() = 0;
    virtual CZarvoManualClock& Clock() = 0;
    // Moves the test clock on by ms in the instrument's ticks, running every driver timer that falls due
    // and, when given, the protocol engine's tick every 100 ms.
    virtual void Advance(qint64 ms, CZarvoProtocolEngine* protocols = nullptr) = 0;
    // Samples are flowing from the simulator to the driver, or the driver's data tick still runs.
    virtual bool IsAcquiring() = 0;
    // The simulator has been sent a command, or the recording opened.
    virtual bool SimulatorTouched() = 0;
    // Positions the loader was sent to ("A01", "T14" ...), as the simulator's side of the link saw them.
    virtual QStringList LoadedPositions() = 0;
};

std::unique_ptr<IComplianceBackend> MakePlaybackBackend();
std::unique_ptr<IComplianceBackend> MakePlateBackend();
std::unique_ptr<IComplianceBackend> MakeCardBackend();
