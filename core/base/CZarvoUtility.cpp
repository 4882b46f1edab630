/*
 * Gathers static helpers whose only data is a CRC table fixed at compile time. The CRC and gain
 * functions are plain arithmetic; questions about the system go to ZarvoSystem, Qt or the password
 * database, and the answers are fitted to the caller's strings and buffers. Failure shows as a
 * return code, a substitute text or an untouched buffer, depending on the function.
 */
#include "base/CZarvoUtility.h"

#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"

#include "platform/usb/CZarvoUsbRegistry.h"
#include "platform/usb/ZarvoUsbTypes.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QUuid>

#include <pwd.h>
#include <vector>

#include <algorithm>
#include <cstring>

#include <array>
#include <cmath>

namespace
{
constexpr std::array<unsigned, 256> makeCrc16Table()
{
    std::array<unsigned, 256> table{};
    for (unsigned i = 0; i < 256; ++i)
    {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        // Bits shifted past bit 15 pile up in the wider unsigned and are cut off here; entry 1,
        // for example, becomes 0x1021.
        table[i] = crc & 0xFFFF;
    }
    return table;
}
constexpr std::array<unsigned, 256> kCrc16Table = makeCrc16Table();
} // namespace

unsigned long CZarvoUtility::GetTickCount()
{
    return ZarvoClock::TickCount();
}

unsigned CZarvoUtility::ComputeCRC16(unsigned start, const unsigned char* data, long length)
{
    // Only the low 16 bits take part; bits above them in the start value pass through unchanged.
    const unsigned high = start & ~0xFFFFu;
    unsigned crc = start & 0xFFFF;
    // Each byte enters at the low end, so a message takes full effect only once two zero bytes
    // follow it: from start 0, byte 0x01 gives 0x0001, then 0x0100, then 0x1021. Null data or a
    // length below 1 returns start unchanged.
    for (long i = 0; data && i < length; ++i)
        crc = ((((crc & 0xFF) << 8) | data[i]) ^ kCrc16Table[(crc >> 8) & 0xFF]) & 0xFFFF;
    return high | crc;
}

float CZarvoUtility::GetGainFromIndex(int index)
{
    return static_cast<float>(std::pow(2.0, index / 16.0));
}

int CZarvoUtility::GetIndexFromGain(float gain)
{
    // A half step rounds down, anything above it up. Gains at or below zero have no index: they are
    // clamped to the smallest representable gain instead of producing -inf.
    const double g = gain > 0.0f ? static_cast<double>(gain) : 1e-6;
    const double x = 16.0 * std::log10(g) / std::log10(2.0);
    // Measured from the floor, the fraction is never negative, even for gains below 1. Gain 1.5
    // gives x near 9.36 and index 9; gain 0 gives x near -318.9 and index -319.
    const double fraction = x - std::floor(x);
    return static_cast<int>(fraction <= 0.5 ? std::floor(x) : std::ceil(x));
}

float CZarvoUtility::GetGainOffsetFromIndex(int index)
{
    // Index 0 gives 1.0 and 255 gives 3.0; an index outside that range is not clamped.
    return 2.0f * index / 255.0f + 1.0f;
}

void CZarvoUtility::GetOsVersion(QString& text)
{
    text += ZarvoSystem::OsVersion() + QLatin1Char(' ');
}

bool CZarvoUtility::GetExeVersion(char* buffer, int size)
{
    // The terminating zero must fit too: "1.2.3" needs a size of at least 6.
    const QByteArray version = QCoreApplication::applicationVersion().toLatin1();
    // A version that does not fit leaves the buffer as it was rather than cut in the middle.
    if (buffer && size > 0 && !version.isEmpty() && version.size() < size)
        std::memcpy(buffer, version.constData(), static_cast<size_t>(version.size()) + 1);
    return false;
}

void CZarvoUtility::GetUserInfo(QString& loginName, QString& fullName)
{
    const ZarvoSystem::UserIdentity user = ZarvoSystem::CurrentUser();
    loginName = user.loginName.trimmed().left(511);
    fullName = user.fullName.trimmed().left(511);
    // Tested after trimming, so a name made only of blanks counts as unknown too.
    if (loginName.isEmpty())
        loginName = QStringLiteral("Unknown");
    if (fullName.isEmpty())
        fullName = QStringLiteral("Unknown");
}

void CZarvoUtility::GetUserNameA(char* buffer, unsigned long size)
{
    if (!buffer || size == 0)
        return;
    // The zero fill supplies the terminator, as the copy below moves only the name's own bytes.
    // With size 8 a seven-byte name fits, while an eight-byte one leaves an empty string.
    std::memset(buffer, 0, size);
    const QByteArray name = ZarvoSystem::CurrentUser().loginName.section(QLatin1Char('\\'), -1).toLocal8Bit();
    if (static_cast<unsigned long>(name.size()) < size)
        std::memcpy(buffer, name.constData(), static_cast<size_t>(name.size()));
}

bool CZarvoUtility::IsUserAllowedToSetAdminConfiguration()
{
    return ZarvoSystem::IsAdministrator(ZarvoSystem::CurrentUser());
}

int CZarvoUtility::IsMinimumDiskSpaceAvailable(const QString& path, long minimumMB, long& freeMB)
{
    // Results 1 and -1 leave the minimum in freeMB; it is a measured value only with result 0.
    freeMB = minimumMB;
    const qint64 available = ZarvoSystem::FreeBytes(path);
    if (available < 0)
        return -1;
    if (available >= static_cast<qint64>(minimumMB) * 1048576)
        return 1;
    // Rounds down: one byte short of a 100 MB minimum reports 99.
    freeMB = static_cast<long>(available / 1048576);
    return 0;
}

bool CZarvoUtility::LookupAccountNameA(const char* system, const char* account, char* domain, unsigned long size)
{
    // Only the local computer's accounts can be looked up here; its "domain" is the host name.
    if (!account || (system && system[0] && QString::fromLocal8Bit(system) != QSysInfo::machineHostName()))
        return false;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> scratch(16384);
    // A lookup error counts as an unknown account, and domain stays untouched.
    if (getpwnam_r(account, &entry, scratch.data(), scratch.size(), &found) != 0 || !found)
        return false;
    const QByteArray host = QSysInfo::machineHostName().toLocal8Bit();
    if (domain && size > 0)
    {
        // A host name too long for the buffer is cut, keeping one byte for the terminator.
        const size_t n = std::min<size_t>(static_cast<size_t>(host.size()), size - 1);
        std::memcpy(domain, host.constData(), n);
        domain[n] = '\0';
    }
    return true;
}

int CZarvoUtility::RegisterDvcNotification(long window)
{
    return CZarvoUsbRegistry::Instance().RegisterWindow(QUuid(QString::fromLatin1(ZarvoUsb::kPlateInterfaceId)), window)
               ? -1
               : 0;
}

QByteArray CZarvoUtility::ToEightBit(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        // Works on UTF-16 units, so a character outside the basic plane becomes two question marks
        // and the length stays that of the text.
        const char16_t c = text[i].unicode();
        bytes[i] = c == 0x2122 ? char(0x99) : c < 0x100 ? char(c) : '?';
    }
    return bytes;
}
