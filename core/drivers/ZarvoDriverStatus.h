// The result codes that run and load drivers answer.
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
