// The result codes that run and load drivers answer, and the bits of a run driver's status word.
#pragma once

enum EZarvoDriverStatus : int
{
    kDriverOk = 0,
    kDriverFailed = 1,
    kDriverNotAvailable = 2,
    kDriverNotSupported = 4,
    kDriverRefused = 5,
    kDriverInvalid = 6,
    kDriverOutOfTable = 7,
};

// The same on every instrument; GetStatus reports them.
enum EZarvoRunStatus : long
{
    kStatusReady = 1,
    kStatusBackFlush = 2,
    kStatusCapillaryRun = 4,
    kStatusWaste = 8,
    kStatusReset = 16,
    kStatusEventDetection = 32,
    kStatusRawData = 64,
    kStatusInitialising = 128,
    kStatusShutDown = 256,
    kStatusPumpStopped = 512,
    // The pump stopped (at an end or by an abort), ready for the next run.
    kStatusStopped = kStatusPumpStopped | kStatusReady,
};
