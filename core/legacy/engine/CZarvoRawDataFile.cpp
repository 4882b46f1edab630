/*
 * Records raw samples into numbered part files. SetFileName splits a name into base and extension
 * and has NextFile open a part, which Write then fills, RestartFile empties and Close ends. The
 * part's name is rebuilt from base, number and extension at each use, so Close and RestartFile
 * reach the open part only while those three are unchanged.
 */
#include "legacy/engine/CZarvoRawDataFile.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace ZarvoLegacy
{
namespace
{
bool EndsWithFcs(const std::string& name)
{
    if (name.size() < 4)
        return false;
    const std::string tail = name.substr(name.size() - 4);
    return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'f' &&
           std::tolower(static_cast<unsigned char>(tail[2])) == 'c' &&
           std::tolower(static_cast<unsigned char>(tail[3])) == 's';
}
} // namespace

std::string CZarvoRawDataFile::PartFileName() const
{
    return m_strBaseName + "_" + std::to_string(m_nPartNumber) + m_strExtension;
}

void CZarvoRawDataFile::SetFileName(const std::string& name)
{
    m_strBaseName = name;
    if (EndsWithFcs(name))
    {
        m_strBaseName = name.substr(0, name.size() - 4);
        // A dot fourth from the end marks an inner three-character extension: "A.001.fcs" gives
        // "A" and ".001.RAW", but "A.01.fcs" gives "A.01" and ".RAW".
        if (m_strBaseName.size() >= 4 && m_strBaseName[m_strBaseName.size() - 4] == '.')
        {
            m_strExtension = m_strBaseName.substr(m_strBaseName.size() - 4) + ".RAW";
            m_strBaseName.erase(m_strBaseName.size() - 4);
        }
        else
            m_strExtension = ".RAW";
    }
    NextFile();
}

void CZarvoRawDataFile::Open()
{
    m_pFile = std::fopen(PartFileName().c_str(), "wb");
}

// A part of an earlier run (another process, another session of the same name) is never overwritten: the
// next number no file holds yet is taken; "x" makes the open fail rather than truncate one made meanwhile.
void CZarvoRawDataFile::NextFile()
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    for (int attempt = 0; attempt < 100000 && !m_pFile; ++attempt)
    {
        // The number is not reset for a new name: after part 3 the search goes on at 4.
        ++m_nPartNumber;
        m_pFile = std::fopen(PartFileName().c_str(), "wbx");
        // Only a taken number is worth another try; any other error leaves no part open, and Write
        // then returns false.
        if (!m_pFile && errno != EEXIST)
            return;
    }
}

void CZarvoRawDataFile::RestartFile()
{
    if (!m_pFile)
        return;
    std::fclose(m_pFile);
    Open();
}

void CZarvoRawDataFile::Close()
{
    if (!m_pFile)
        return;
    // At the end of the file the position equals its length, which decides whether the part is
    // removed.
    std::fseek(m_pFile, 0, SEEK_END);
    const long length = std::ftell(m_pFile);
    std::fclose(m_pFile);
    m_pFile = nullptr;
    if (length == 0)
        std::remove(PartFileName().c_str());
}

bool CZarvoRawDataFile::Write(const short* samples, long count)
{
    if (!m_pFile || !samples || count <= 0)
        return false;
    // Little-endian whatever the host's order.
    std::vector<unsigned char> bytes(static_cast<size_t>(count) * 2);
    for (long i = 0; i < count; ++i)
    {
        // The cast keeps the bit pattern of negative samples: -2 becomes 0xfffe, stored as fe ff.
        const auto value = static_cast<uint16_t>(samples[i]);
        bytes[static_cast<size_t>(i) * 2] = static_cast<unsigned char>(value & 0xff);
        bytes[static_cast<size_t>(i) * 2 + 1] = static_cast<unsigned char>(value >> 8);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), m_pFile) == bytes.size();
    // The flush comes first in the test, so it runs even after a short write.
    return std::fflush(m_pFile) == 0 && written;
}
} // namespace ZarvoLegacy
