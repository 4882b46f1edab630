// Sessions of the blue-laser builds: the session file is written in place by CZarvoBlueFcsSession (no
// working copy), every file error is told to the operator and logged by the session itself, and the close
// stores the engine's log in the file. The handles the exports pass around are this engine's own sessions.
#pragma once

#include "engine/CZarvoPersistenceEngine.h"
#include "generations/blue/CZarvoBlueFcsSession.h"

#include <QByteArray>

#include <memory>
#include <vector>

class CZarvoEventRepository;

class ZARVO_EXPORT CZarvoPersistenceEngineBlue : public CZarvoPersistenceEngine
{
    Q_OBJECT
public:
    CZarvoPersistenceEngineBlue();
    ~CZarvoPersistenceEngineBlue() override;

    // The blue session behind a handle of this engine; null for any other.
    CZarvoBlueFcsSession* BlueSession(const CZarvoFCSSession* session) const;

    int OpenFCSSession(const char* fileName, ZarvoAccessMode mode, CZarvoFCSSession*& session, bool settingsSession,
                       bool analysisSession) override;
    int CloseFCSSession(CZarvoFCSSession*& session, const char* targetName) override;
    int CloseFCSSessionWithoutChanges(CZarvoFCSSession*& session) override;
    bool IsSessionUsable(const CZarvoFCSSession* session) const override;
    int AppendFCSDataset(CZarvoFCSSession* session, bool fcs30) override;
    int AppendFCSDatasetNoEvents(CZarvoFCSSession* session) override;
    int UpdateFCSDataset(CZarvoFCSSession* session, int index) override;
    int ReadFCSDataset(CZarvoFCSSession* session, int index, bool evaluate) override;
    int ReadFCSDatasetNoEvents(CZarvoFCSSession* session, int index) override;
    int ReadFCSDatasetRegionsGates(CZarvoFCSSession* session, int index) override;
    // 11 after a file error, told to the operator and logged as a warning.
    int ExportFCS20(CZarvoFCSSession* session, int index, const QString& baseName, int leaveOutParameter) override;
    int GetNumDatasets(const CZarvoFCSSession* session) const override;
    int AppendCSVDataset(CZarvoCSVFile* file) override;

    // The keywords of the engine, the driver, the regions, gates and plots, as the core's writers give
    // them, without those the blue layout writes itself.
    int CollectKeywords(QByteArray& keywords, int parameters);

private:
    struct Handle;
    Handle* Find(const CZarvoFCSSession* session) const;
    int PrepareWrite(const CZarvoFCSSession* session, Handle*& handle, CZarvoEventRepository*& repository,
                     QByteArray& keywords);
    void Destroy(CZarvoFCSSession*& session);
    bool AskOperator(const QString& message, const QString& first, const QString& second) const;
    void Connect(CZarvoBlueFcsSession& session);
    enum class Part
    {
        Events,
        Settings,
        RegionsGates,
    };
    int Read(CZarvoFCSSession* session, int index, Part part, bool evaluate);

    std::vector<std::unique_ptr<Handle>> m_handles;
};
