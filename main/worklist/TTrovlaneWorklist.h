// The worklist of one plate and tube rack: which positions are acquired and how, the run-wide settings, and
// the companion program's block (ZarvoLink). The editor edits it, the acquisition manager builds the core
// library's worklist from it, and it reads and writes its XML file.
#pragma once

#include "worklist/TTrovlaneTray.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QXmlStreamAttributes>

#include <memory>

// The run-wide settings in the order the core worklist's SetGeneralProperties takes them.
struct TTrovlaneGeneralProperties
{
    QString assayName;
    short acquisitionOrder = 0;
    short washChoice = 1; // 1 capillary and mixer, 0 capillary only, 2 none
    bool mixerState = true;
    bool mixPerWell = true;
    int docVersion = 11;
    int quickCleanFrequency = 96;
    int highConcWarningLimit = 500;
    short cleanType = 1;

    // The same, as names and values in that order.
    QList<QPair<QString, QVariant>> toList() const;
};

// One position's settings in the order the core worklist's SetSampleProperties takes them.
struct TTrovlaneSampleProperties
{
    bool acquire = false;
    QString sampleID;
    int eventsToAcquire = 5000;
    int timeToAcquire = 600;
    float dilutionFactor = 1.0f;
    float originalVolume = 10.0f;
    bool autoSaveFCS = false;
    int replicates = 1;
    int mixSpeed = 2;
    int mixTime = 2;
};

class TTrovlaneWorklist
{
public:
    TTrovlaneWorklist() = default;

    // A new tray; the editor starts with (0, 16): an 8 x 12 plate and 16 tube positions.
    void newTray(int trayType, int tubeCount);
    TTrovlaneTray* tray() const { return mTray.get(); }

    // The position at 0-based (row, column), row -1 for tube column + 1; null outside the tray.
    TSampleContainer* sample(int row, int column) const;
    void setAcquire(int row, int column, bool acquire);
    // Marks the position for acquisition and gives it for its settings to be filled in; null outside the
    // tray.
    TSampleContainer* selectSample(int row, int column);

    void setWashCapillaryState(bool on) { washCapillaryState = on; }
    void setWashMixerState(bool on) { washMixerState = on; }
    void setDoMixing(bool on) { doMixing = on; }

    // The run-wide settings as the core worklist takes them; the assay is "Quorla" when none is named.
    int generalProperties(QString& assayName, short& order, short& washChoice, bool& mixing,
                          bool& mixPerSample, int& version, int& frequency, int& limit, short& clean) const;
    TTrovlaneGeneralProperties generalProperties() const;
    // -1, outputs untouched, when there is no such position.
    int sampleProperties(int row, int column, bool& acquireSample, QString& id, int& events, int& time,
                         float& dilution, float& volume, bool& autoSave, int& replicateCount, int& speed,
                         int& mixSeconds) const;
    int sampleProperties(int row, int column, TTrovlaneSampleProperties& properties) const;

    void settingsFileName(QString& name) const { name = settingsFile; }
    // 1 backflush, 2 quick clean, 3 abort for any other action.
    int clogActionCode() const;
    int clogThresholdValue(float& threshold) const;

    // 0, or -1 when the file cannot be written (the file is then left as it was).
    int writeXml(const QString& path);
    // 0, or -1 with errorText set. The tray is replaced; settings the file does not name keep their values.
    int readXml(const QString& path);

    // Run-wide settings.
    int acquisitionOrder = 0; // 0 by row, 1 by column
    int washCapillaryTime = 0;
    int mixerTime = 2;  // index 0 to 9 meaning 1 to 10 seconds
    int mixerSpeed = 2; // index 0 to 5 meaning 2500 to 5000 rpm
    int tubeCount = 10;
    QString assayType = QStringLiteral("Quorla");
    QString sampleGroupName;
    QString fileName;
    bool washCapillaryState = false;
    bool washMixerState = true;
    bool doMixing = true;
    bool mixPerWell = true;
    int maxTimeAfterMix = 120;
    int docVersion = 11;
    int quickCleanFrequency = 96; // 12, 24, 48, or 96 once at the end of the plate
    short limitConcentration = 500;
    // The companion program's block.
    bool zarvoLinkEnabled = false;
    QString settingsFile;
    int clogAction = 0;
    QString adjustSettingWell = QStringLiteral("A1");
    QString backflushWell = QStringLiteral("w1");
    QString quickCleanWell = QStringLiteral("w4");
    double clogThreshold = 1.0;
    bool parkCapillary = false;
    short parkingTube = 0; // 1 to 9; 0 none
    short cleanType = 1;   // 1 clean and rinse, 2 quick clean
    QString errorText;
    int cleanShutDownParking = 0;
    bool cleanAndShutdown = false;
    short washingTube = 0;

private:
    void readPosition(const QXmlStreamAttributes& attributes);

    std::unique_ptr<TTrovlaneTray> mTray;
};
