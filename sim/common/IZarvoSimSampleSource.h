// Where a simulated instrument's detector samples come from: frames of interleaved 16-bit samples.
#pragma once

#include <QString>
#include <QtGlobal>

class IZarvoSimSampleSource
{
public:
    virtual ~IZarvoSimSampleSource() = default;
    // Prepares frames of this many channels for an acquisition at this rate; false, with the reason,
    // when the source cannot give them.
    virtual bool Start(int channels, int rate, QString* error) = 0;
    // frames x channels samples; at its end a recording starts again from its beginning, the generator
    // goes on with new cells.
    virtual void Fill(qint16* samples, int frames) = 0;
    // A recording's frames played since it was opened, its loops counted in (frame n of the recording is
    // played at n, n + length, ...), so that the cells of an acquisition can be told from its truth; -1 for
    // a source that plays no recording.
    virtual qint64 FramesPlayed() const { return -1; }
};
