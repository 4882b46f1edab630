#include "drivers/plate/CZarvoTrayComm.h"

#include <algorithm>
#include <cstring>

bool CZarvoTrayComm::Open()
{
    return true;
}

bool CZarvoTrayComm::Close()
{
    return true;
}

int CZarvoTrayComm::WriteString(const char* text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

// The dummy line is cut to the caller's buffer rather than written past it.
int CZarvoTrayComm::ReadString(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const int length = std::min(static_cast<int>(std::strlen(kDummyReply)), size);
    std::memcpy(buffer, kDummyReply, static_cast<size_t>(length));
    return length;
}

bool CZarvoTrayComm::FlushReadBuffer()
{
    return true;
}

bool CZarvoTrayComm::FlushBuffers()
{
    return true;
}
