// The tray controller's text tunnelled through command packets of the shared USB link.
#pragma once

#include "drivers/plate/CZarvoTrayComm.h"

class CZarvoUSBLink;

class ZARVO_EXPORT CZarvoTrayUSB : public CZarvoTrayComm
{
public:
    CZarvoTrayUSB() = default;
    ~CZarvoTrayUSB() override;

    bool Open() override;
    bool Close() override;
    int WriteString(const char* text) override;
    int ReadString(char* buffer, int size) override;
    bool FlushReadBuffer() override;
    bool FlushBuffers() override;

    CZarvoUSBLink* GetLink() const { return m_pLink; }

private:
    CZarvoUSBLink* m_pLink = nullptr;
};
