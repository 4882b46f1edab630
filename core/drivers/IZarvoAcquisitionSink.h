// Receives what run drivers report of an acquisition: its start, filled buffers and faults.
#pragma once

#include "platform/ZarvoExport.h"

class QString;

class ZARVO_EXPORT IZarvoAcquisitionSink
{
public:
    virtual ~IZarvoAcquisitionSink() = default;
    // Event detection is about to start on a new sample.
    virtual void OnAcquisitionStarting() = 0;
    // A sample's acquisition started and its first buffer is still to come.
    virtual void OnRecordingStart() = 0;
    // Filled buffers wait in the library's pool; timerId is the driver's data timer, 0 for a final drain.
    virtual void OnBuffersFilled(unsigned timerId) = 0;
    // The instrument stopped acquiring; text is the error for the log.
    virtual void OnAcquisitionFault(const QString& text) = 0;
};
