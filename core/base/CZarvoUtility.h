// Small library-wide helpers: tick count and detector gain conversions.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>

class ZARVO_EXPORT CZarvoUtility
{
public:
    static unsigned long GetTickCount();
    // Table-driven CRC-16 (polynomial 0x1021, augmented form, no reflection or final XOR).
    static unsigned ComputeCRC16(unsigned start, const unsigned char* data, long length);
    // Gain factor 2^(index/16).
    // 8-bit text as the host programs take it: Latin-1, with the trade-mark sign as byte 0x99 (its
    // Windows-1252 code); other characters outside Latin-1 become "?".
    static QByteArray ToEightBit(const QString& text);
    static float GetGainFromIndex(int index);
    static int GetIndexFromGain(float gain);
    static float GetGainOffsetFromIndex(int index);

    // Appends the operating system's name and version.
    static void GetOsVersion(QString& text);
    // The running program's product version; always false, the buffer carries the answer (left as it
    // was when the program has no version).
    static bool GetExeVersion(char* buffer, int size);
    // Login name ("host\name") and full name of the current user; "Unknown" where none is known.
    static void GetUserInfo(QString& loginName, QString& fullName);
    static void GetUserNameA(char* buffer, unsigned long size);
    static bool IsUserAllowedToSetAdminConfiguration();
    // Looks the account up (none: the local computer) and gives the name of the domain it was found in.
    static bool LookupAccountNameA(const char* system, const char* account, char* domain, unsigned long size);
    // Registers the window for arrival and removal notices of the instrument's USB device interface:
    // -1 when registered, 0 otherwise.
    static int RegisterDvcNotification(long window);
    // 1 when at least minimumMB megabytes are free on the path's volume, 0 when fewer (freeMB then
    // holds what is free), -1 when the system cannot tell.
    static int IsMinimumDiskSpaceAvailable(const QString& path, long minimumMB, long& freeMB);
};
