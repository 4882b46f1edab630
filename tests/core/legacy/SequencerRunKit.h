// What a worklist run on the test clock stands on: a recording loader whose tray goes out and in and stands
// at A01, the recording instrument with it, children that end after a few ticks, a plate engine whose
// adjustment, sampling and quick clean such children replace, and the host's answers to the file question.
#pragma once

#include "RecordingPlateDrivers.h"
#include "legacy/runner/CZarvoProtocol.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace ZarvoLegacyTest
{
class CTrayLoader : public CRecordingLoader
{
public:
    static constexpr int kEjected = 0x08;
    int EjectTray() override
    {
        trace.push_back("eject");
        word |= kEjected;
        return 0;
    }
    int HomeTray() override
    {
        trace.push_back("home");
        word &= ~kEjected;
        return 0;
    }
    int UnloadTray() override
    {
        trace.push_back("unload");
        return 0;
    }
    int GetTrayPosition(int& row, int& column, char&) override
    {
        row = column = 1;
        return 0;
    }
};

template <class Loader = CTrayLoader> class CTrayInstrument : public CRecordingPlateInstrument
{
public:
    Loader trayLoader;
    CZarvoLoadDriver* GetLoadDriver() override { return &trayLoader; }
};

// A child protocol that ends after ticksToRun ticks and counts its runs.
class CStubChild : public CZarvoProtocol
{
public:
    explicit CStubChild(std::string n, int ticks = 3) : name(std::move(n)), ticksToRun(ticks) {}
    std::string name;
    int ticksToRun;
    int runs = 0;
    int GetProtocolName(std::string& out) const override
    {
        out = name;
        return 0;
    }
    int GetProtocolVersion(std::string& out) const override
    {
        out = "1.3";
        return 0;
    }
    int Create(ZarvoLegacy::CZarvoAssayEngine*) override { return 0; }
    int OnStart() override
    {
        m_ticks = 0;
        ++runs;
        return CZarvoProtocol::OnStart();
    }
    int OnService() override
    {
        if (++m_ticks >= ticksToRun)
            SetStatus(kIdle);
        return 0;
    }

private:
    int m_ticks = 0;
};

// The engine with a stub in place of one of its protocols.
template <class Engine> class CStubbedEngine : public Engine
{
public:
    CStubChild* Replace(const std::string& name, int ticks = 3)
    {
        for (CZarvoProtocol*& p : this->m_Protocols)
        {
            std::string n;
            p->GetProtocolName(n);
            if (n == name)
            {
                delete p;
                auto* stub = new CStubChild(name, ticks);
                p = stub;
                return stub;
            }
        }
        return nullptr;
    }
};
// The worklist files the host names, one per question; with none left the operator cancels.
inline std::deque<std::string> g_worklistFiles;
inline bool NextWorklistFile(intptr_t, char* buffer, int size)
{
    if (g_worklistFiles.empty() || int(g_worklistFiles.front().size()) >= size)
        return false;
    std::strcpy(buffer, g_worklistFiles.front().c_str());
    g_worklistFiles.pop_front();
    return true;
}
} // namespace ZarvoLegacyTest
