// The raw-data file writer: the raw detector samples of each acquisition in numbered part files
// "<base>_<n><extension>", 16-bit little-endian samples and nothing else. One per process, made by the first
// persistence engine; the acquisition tick writes to it while raw-data file generation is on.
#pragma once

#include "platform/ZarvoExport.h"

#include <cstdio>
#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoRawDataFile
{
public:
    CZarvoRawDataFile() = default;
    ~CZarvoRawDataFile() { Close(); }
    CZarvoRawDataFile(const CZarvoRawDataFile&) = delete;
    CZarvoRawDataFile& operator=(const CZarvoRawDataFile&) = delete;

    // "Run.fcs" records into "Run_1.RAW" on; "Run.abc.fcs" into "Run_1.abc.RAW"; a name without ".fcs" is
    // the base as it stands, with the extension kept. Then the next part.
    void SetFileName(const std::string& name);
    // Closes the open part and opens the next number no file holds yet; an existing part is never truncated.
    void NextFile();
    // Opens the current part again, truncated (detection starting over): only a part of this run is open.
    void RestartFile();
    // Closes the open part; an empty one is deleted.
    void Close();
    std::FILE* GetFile() const { return m_pFile; }
    // The samples, little-endian, then a flush; false when nothing is open or the write fails.
    bool Write(const short* samples, long count);

    const std::string& GetBaseName() const { return m_strBaseName; }
    const std::string& GetExtension() const { return m_strExtension; }
    int GetPartNumber() const { return m_nPartNumber; }
    std::string PartFileName() const;

private:
    void Open();

    std::string m_strBaseName;
    std::string m_strExtension = ".RAW";
    int m_nPartNumber = 0;
    std::FILE* m_pFile = nullptr;
};
} // namespace ZarvoLegacy
