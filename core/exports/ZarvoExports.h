// Shared steps of the exported functions, hand-written and generated: handle look-ups by kind, argument
// checks, result mappings, text conversion and bounded copies, and the engine adoption of the factories.
#pragma once

#include "ZarvoCoreExports.h"
#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <new>

class CZarvoAssayEngine;
class CZarvoCSVFile;
class CZarvoEventDetection;
class CZarvoEventRepository;
class CZarvoFCSSession;
class CZarvoHandleRegistry;
class CZarvoInstrumentDriver;
class CZarvoLoadDriver;
class CZarvoPersistenceEngine;
class CZarvoProtocol;
class CZarvoProtocolEngine;
class CZarvoRegion;
class CZarvoRegionGatingEngine;
class CZarvoRunDriver;
class CZarvoSequencerProtocol;
class CZarvoWorklist;

namespace ZarvoExports
{
CZarvoHandleRegistry& Registry();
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
// Parts of the engine behind a handle; null for a refused handle.
CZarvoEventDetection* Detection(ZarvoHandle engine);
CZarvoEventRepository* Repository(ZarvoHandle engine);
CZarvoPersistenceEngine* PersistenceEngine(ZarvoHandle engine);
CZarvoProtocolEngine* ProtocolEngine(ZarvoHandle engine);
CZarvoSequencerProtocol* Sequencer(ZarvoHandle engine);
// The protocol named "Zarvo Sequencer" of whatever kind the build prepared.
CZarvoProtocol* SequencerProtocol(ZarvoHandle engine);
// The engine's own worklist, not the host's active one.
CZarvoWorklist* EngineWorklist(ZarvoHandle engine);

// Argument checks.
bool IsScaleSetting(int32_t scale);
bool IsPercent(float value);
bool IsLaserLine(ZarvoHandle driver, int32_t line);
bool IsParameter(ZarvoHandle engine, int32_t parameter);
bool IsEvent(ZarvoHandle engine, int32_t event);
bool IsPlot(int32_t plot);
// A gate definition with its region numbers counted from 1 (up) or from 0.
QString Renumbered(const QString& definition, bool up);

// Result mappings.
int32_t Clamp32(long value);
// A percentage in hundredths, NaN as 0.
int32_t Hundredths(float percent);
// Marks the engine's data modified when status is 0; status.
int32_t Changed(ZarvoHandle engine, int32_t status);
// Marks the engine's data modified; value.
int32_t Modified(ZarvoHandle engine, int32_t value = 0);

// 8-bit Latin-1 text in and out; a null pointer reads as empty.
QString FromC(const char* text);
// A path from the host: UTF-8, as every path crosses the interface (texts are Latin-1).
QString PathFromC(const char* path);
// The text's length in 8-bit characters.
int32_t Latin1Length(const QString& text);
// Copies text and terminator when size exceeds the text's length; false (nothing written) otherwise.
// The same in UTF-8, for the texts that name paths (the left working copies' questions and messages).
bool CopyOutUtf8(const QString& text, char* buffer, int32_t size);
bool CopyOut(const QString& text, char* buffer, int32_t size);
// The same, giving the text's length when it was copied and -1 otherwise.
int32_t CopyOutLength(const QString& text, char* buffer, int32_t size);
// A text the core wrote into 256 bytes, cut or cleared to fit: copied only whole, with its terminator;
// false (nothing written) otherwise.
bool CopyWhole(const char* text, char* buffer, int32_t size);
void SetModified(CZarvoAssayEngine* engine);
// A copy of bytes, NUL-terminated, that the host releases with FreeLogBuffer; null when out of memory.
char* HostText(const QByteArray& bytes);

// A library build's engine factory: runs Initialize with the driver (null for 0 or a bad handle) and
// lists the engine. status receives Initialize's result when given.
ZARVO_EXPORT ZarvoHandle AdoptEngine(std::unique_ptr<CZarvoAssayEngine> engine, ZarvoHandle driver,
                                     int* status = nullptr);
// The same for an engine that is of use only initialised: 0 (and the engine shut down) when Initialize
// failed.
ZARVO_EXPORT ZarvoHandle AdoptInitialisedEngine(std::unique_ptr<CZarvoAssayEngine> engine,
                                                ZarvoHandle driver);
// A build's engine factory: a new Engine initialised with the driver; result receives Initialize's status,
// or 1 with a null handle when the engine cannot be made.
template <class Engine> ZarvoHandle CreateBuildEngine(ZarvoHandle driver, int* result)
{
    std::unique_ptr<CZarvoAssayEngine> engine(new (std::nothrow) Engine());
    int status = 1;
    const ZarvoHandle handle = engine ? AdoptEngine(std::move(engine), driver, &status) : 0;
    if (result)
        *result = handle ? status : 1;
    return handle;
}
// Forgets every handle (tests and library reset).
ZARVO_EXPORT void ResetHandles();
} // namespace ZarvoExports
