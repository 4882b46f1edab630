/*
 * Opens a serial device raw and exclusive, then moves tray text through it without waiting. Open
 * leaves either a fully configured port or a negative handle, and the read, write and flush
 * methods test that handle before touching the port. System errors traced here go to the tray
 * controller's trace, and callers see just a bool or a count.
 */
#include "legacy/drivers/kemwa/CZarvoTraySerialCOM.h"

#include "legacy/drivers/kemwa/CZarvoKemwaTray.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace ZarvoLegacy
{
namespace
{
void TraceError(const char* format, int error)
{
    char text[96];
    std::snprintf(text, sizeof text, format, error);
    CZarvoKemwaTray::Instance().Trace(QString::fromLatin1(text));
}
} // namespace

bool CZarvoTraySerialCOM::Open()
{
    // An existing device only, not shared with another process.
    m_handle = ::open(m_device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_handle < 0)
    {
        TraceError("CreateFile returned error - %d.", errno);
        return false;
    }
    // Both queues are emptied before the line is configured, so bytes left from an earlier use are
    // not taken for a reply.
    if (::ioctl(m_handle, TIOCEXCL) != 0 || !FlushWriteBuffer() || !FlushReadBuffer())
    {
        Close();
        m_handle = -1;
        return false;
    }
    termios settings{};
    if (::tcgetattr(m_handle, &settings) != 0)
    {
        // The trace comes before Close, which may overwrite errno.
        TraceError("GetCommState returned error - %d.", errno);
        Close();
        m_handle = -1;
        return false;
    }
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B19200);
    ::cfsetospeed(&settings, B19200);
    settings.c_cflag &= ~(CSIZE | PARENB);
    // CLOCAL ignores the modem control lines, so a cable without carrier detect still works.
    settings.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
    // A read returns at once with whatever has arrived.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(m_handle, TCSANOW, &settings) != 0)
    {
        TraceError("SetCommState returned error - %d.", errno);
        Close();
        m_handle = -1;
        return false;
    }
    return true;
}

bool CZarvoTraySerialCOM::Close()
{
    if (m_handle < 0)
        return true;
    const bool closed = ::close(m_handle) == 0;
    m_handle = -1;
    return closed;
}

int CZarvoTraySerialCOM::WriteString(const char* text)
{
    if (m_handle < 0 || !text || !*text)
        return -1;
    const size_t length = std::strlen(text);
    size_t written = 0;
    while (written < length)
    {
        // A write may accept part of the text, so the loop goes on from the first unsent byte. If
        // 5 of 8 bytes are taken and the next call fails, the result is 5, not -1.
        const ssize_t count = ::write(m_handle, text + written, length - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return written > 0 ? static_cast<int>(written) : -1;
        written += static_cast<size_t>(count);
    }
    return static_cast<int>(written);
}

int CZarvoTraySerialCOM::ReadString(char* buffer, int size)
{
    if (m_handle < 0 || !buffer || size <= 0)
        return -1;
    const ssize_t count = ::read(m_handle, buffer, static_cast<size_t>(size));
    // An empty non-blocking port counts as 0 bytes, not as a failure. No terminator is added to
    // the buffer, so the returned count is the text's length.
    if (count < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    return static_cast<int>(count);
}

bool CZarvoTraySerialCOM::FlushReadBuffer()
{
    if (m_handle < 0)
        return false;
    if (::tcflush(m_handle, TCIFLUSH) != 0)
    {
        TraceError("PurgeComm(Read) returned error - %d.", errno);
        return false;
    }
    return true;
}

bool CZarvoTraySerialCOM::FlushWriteBuffer()
{
    if (m_handle < 0)
        return false;
    if (::tcflush(m_handle, TCOFLUSH) != 0)
    {
        TraceError("PurgeComm(Write) returned error - %d.", errno);
        return false;
    }
    return true;
}
} // namespace ZarvoLegacy
