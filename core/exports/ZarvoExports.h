// Shared steps of the exported functions: handle look-ups by kind, text conversion and bounded copies,
// and the engine adoption that each library build's engine factory uses.
#pragma once

#include "ZarvoCoreExports.h"
#include "platform/ZarvoExport.h"

#include <QString>

#include <memory>

class CZarvoAssayEngine;
class CZarvoCSVFile;
class CZarvoFCSSession;
class CZarvoInstrumentDriver;
class CZarvoLoadDriver;
class CZarvoProtocol;
class CZarvoRegion;
class CZarvoRegionGatingEngine;
class CZarvoRunDriver;
class CZarvoWorklist;

namespace ZarvoExports
{
CZarvoAssayEngine* Engine(ZarvoHandle handle);
CZarvoInstrumentDriver* Driver(ZarvoHandle handle);
CZarvoRunDriver* RunDriver(ZarvoHandle driver);
CZarvoLoadDriver* LoadDriver(ZarvoHandle driver);
// A session or CSV file of that engine.
CZarvoFCSSession* Session(ZarvoHandle engine, ZarvoHandle session);
CZarvoFCSSession* AnySession(ZarvoHandle session);
CZarvoCSVFile* CSVFile(ZarvoHandle engine, ZarvoHandle file);
CZarvoWorklist* Worklist(ZarvoHandle handle);
// A protocol handed out by ZarvoAssayEngine_FindProtocol or by an engine's start call-back.
CZarvoProtocol* Protocol(ZarvoHandle handle);
CZarvoRegionGatingEngine* Gating(ZarvoHandle engine);

// 8-bit Latin-1 text in and out; a null pointer reads as empty.
QString FromC(const char* text);
// Copies text and terminator when size exceeds the text's length; false (nothing written) otherwise.
bool CopyOut(const QString& text, char* buffer, int32_t size);
void SetModified(CZarvoAssayEngine* engine);

// A library build's engine factory: runs Initialize with the driver (null for 0 or a bad handle) and
// lists the engine. status receives Initialize's result when given.
ZARVO_EXPORT ZarvoHandle AdoptEngine(std::unique_ptr<CZarvoAssayEngine> engine, ZarvoHandle driver,
                                     int* status = nullptr);
// Forgets every handle (tests and library reset).
ZARVO_EXPORT void ResetHandles();
} // namespace ZarvoExports
