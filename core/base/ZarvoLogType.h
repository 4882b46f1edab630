// Severity of an engine event-log entry; a mask of these bits selects severities (0xF all).
#pragma once

enum EZarvoLogType
{
    ZarvoLogAction = 1,
    ZarvoLogStatus = 2,
    ZarvoLogWarning = 4,
    ZarvoLogError = 8
};
