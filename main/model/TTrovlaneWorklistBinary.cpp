// The suite's binary worklist (".zwl"): the core library reads the file into a worklist of its own, which
// bounds every count by the file and is left untouched when the file is unsound; what the main program's
// worklist holds is copied from there.
#include "model/TTrovlaneWorklist.h"

#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"
#include "worklist/CZarvoWorklistFile.h"
#include "worklist/ZarvoWorklistProperties.h"

namespace
{
void copyPosition(CZarvoSampleContainer& from, TSampleContainer& to)
{
    to.acquire = from.GetAcquisitionState();
    to.eventsToAcquire = from.GetEventsToAcquire();
    to.timeToAcquire = from.GetTimeToAcquire();
    from.GetSampleID(to.sampleID);
    to.autoSaveFCS = from.GetAutoSaveFCS20Flag();
    to.replicates = from.GetNumReplicates();
    to.mixSpeed = from.GetMixSpeed();
    to.mixTime = from.GetMixTime();
    to.dilutionFactor = from.GetDilutionFactor();
    to.originalVolume = from.GetOriginalVolume();
}

QString fieldText(const char* field, std::size_t size)
{
    return QString::fromLatin1(field, qsizetype(qstrnlen(field, size)));
}
} // namespace

int TTrovlaneWorklist::readBinaryInto(const QString& path)
{
    CZarvoWorklist file;
    if (CZarvoWorklistFile::Read(path, file) != 0)
    {
        errorText = QStringLiteral("The file format is incorrect. Please verify that the specified file "
                                   "is a valid binary worklist file.");
        return -1;
    }
    CZarvoTray* fileTray = nullptr;
    if (file.GetTray(fileTray) != 0 || !fileTray)
    {
        errorText = QStringLiteral("The worklist file holds no tray.");
        return -1;
    }
    ZarvoWorklistProperties properties;
    file.GetWorklistProperties(&properties);

    fileName = path;
    assayType = QStringLiteral("Quorla");
    acquisitionOrder = file.GetAcquisitionOrder() == CZarvoWorklist::ZarvoByColumn ? 1 : 0;
    file.GetSampleGroupName(sampleGroupName);
    washCapillaryState = file.GetCapillaryWashState();
    washCapillaryTime = int(file.GetCapillaryWashTime());
    washMixerState = file.GetMixerWashState();
    if (washMixerState)
        washCapillaryState = false;
    doMixing = file.GetMixerState();
    mixerTime = int(file.GetMixTime());
    mixerSpeed = int(file.GetMixSpeed());
    maxTimeAfterMix = 120;
    file.GetDocVersion(docVersion);
    quickCleanFrequency = file.GetQuickCleanFrequency();
    file.GetHighConcWarningLimit(limitConcentration);

    // Settings file, clog action and adjust-settings well come only with versions above 4.
    settingsFile.clear();
    clogAction = 0;
    adjustSettingWell = QStringLiteral("A1");
    if (docVersion > 4)
    {
        file.GetSettingsFileName(settingsFile);
        clogAction = properties.automaticClogDetection;
        const QString adjust = fieldText(properties.adjustSettingsWell, sizeof(properties.adjustSettingsWell));
        if (!adjust.isEmpty())
            adjustSettingWell = adjust;
        backflushWell = fieldText(properties.backflushWell, sizeof(properties.backflushWell));
        quickCleanWell = fieldText(properties.quickCleanWell, sizeof(properties.quickCleanWell));
        if (backflushWell.isEmpty())
            backflushWell = QStringLiteral("w1");
        if (quickCleanWell.isEmpty())
            quickCleanWell = QStringLiteral("w4");
        clogThreshold = double(properties.clogThreshold);
    }
    if (docVersion >= 8)
        washingTube = short(properties.capillaryWashTube);
    // The core reads the clean type from version 9 on; earlier files clean and rinse.
    cleanType = file.GetCleanType();
    if (cleanType == 1 && quickCleanFrequency == 12)
        quickCleanFrequency = 24;

    const int plateType = fileTray->GetPlateFormat() == CZarvoTray::ZarvoPlate384 ? 1 : 0;
    newTray(plateType, 10);
    // Core positions are 1-based; the worklist's wells and tubes 0-based.
    for (int row = 1; row <= fileTray->GetNumRows(); ++row)
        for (int column = 1; column <= fileTray->GetNumColumns(); ++column)
        {
            CZarvoWell* well = nullptr;
            TSampleContainer* position = sample(row - 1, column - 1);
            if (fileTray->GetWell(row, column, well) == 0 && well && position)
                copyPosition(*well, *position);
        }
    for (int tube = 1; tube <= 10; ++tube)
    {
        CZarvoTube* container = nullptr;
        TSampleContainer* position = sample(-1, tube - 1);
        if (fileTray->GetTube(tube, container) == 0 && container && position)
            copyPosition(*container, *position);
    }
    // The bounds the editor keeps (tube 10 unmarked among them) follow when the copy is kept.
    return 0;
}
