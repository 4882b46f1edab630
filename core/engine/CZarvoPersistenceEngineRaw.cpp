// The persistence engine's raw-data recordings: the library's one recording in progress.
#include "engine/CZarvoPersistenceEngine.h"
#include "engine/CZarvoPersistenceEngineParts.h"

#include "engine/CZarvoAssayEngine.h"

#include <cstring>

using namespace ZarvoPersistenceParts;

CZarvoRAWDataFile* CZarvoPersistenceEngine::GetRAWDataFile()
{
    return RawDataFile().get();
}

bool CZarvoPersistenceEngine::IsRecording()
{
    return RawDataFile() && CZarvoLibraryContext::Instance().IsRAWDataFileGenerationEnabled();
}

void CZarvoPersistenceEngine::SetRAWDataBaseName(const QString& sessionFile)
{
    if (RawDataFile())
        RawDataFile()->SetBaseName(sessionFile);
}

void CZarvoPersistenceEngine::PrepareRAWDataFile()
{
    if (!RawDataFile())
        return;
    CZarvoAssayEngine* engine = RawDataFile()->GetEngine();
    RawDataFile()->Prepare(engine ? engine->GetSampleCounter() : 0);
}

void CZarvoPersistenceEngine::PrepareNextRAWDataFile()
{
    if (!RawDataFile())
        return;
    CZarvoAssayEngine* engine = RawDataFile()->GetEngine();
    RawDataFile()->Prepare((engine ? engine->GetSampleCounter() : 0) + 1);
}

int CZarvoPersistenceEngine::WriteRAWData(const short* samples, int bytes)
{
    return RawDataFile() ? int(RawDataFile()->Write(samples, bytes)) : 0;
}

void CZarvoPersistenceEngine::BuildRAWDataHeader(char* header, int& padding)
{
    padding = -1;
    if (!RawDataFile() || !header)
        return;
    ZarvoRawFormat::Header built;
    padding = RawDataFile()->BuildHeader(built);
    if (padding >= 0)
        std::memcpy(header, built.data(), built.size());
}

void CZarvoPersistenceEngine::CloseRAWDataFile()
{
    if (RawDataFile())
        RawDataFile()->CloseRecording();
}
