// The worklist of one plate and tube rack: which positions are acquired and how, the run-wide settings, and
// the companion program's block (ZarvoLink). The editor edits it, the acquisition manager builds the core
// library's worklist from it, and it reads and writes its XML file.
#pragma once

#include "model/TTrovlaneTray.h"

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
    // A copy has a tray of its own: the readers fill a copy and keep it only when the file was read.
    TTrovlaneWorklist(const TTrovlaneWorklist&) = default;
    TTrovlaneWorklist& operator=(const TTrovlaneWorklist&) = default;
    TTrovlaneWorklist(TTrovlaneWorklist&&) noexcept = default;
    TTrovlaneWorklist& operator=(TTrovlaneWorklist&&) noexcept = default;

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

    // Every reader and writer answers 0, or -1 with errorText set; a failed read leaves the worklist as it
    // was (errorText aside) and a failed write leaves the file as it was.
    int writeXml(const QString& path);
    // The tray is replaced; settings the file does not name keep their values.
    int readXml(const QString& path);
    // Every position, one line each, Latin-1 with CR LF line ends.
    int writeCsv(const QString& path);
    // 2 when the file was read but some cells were replaced by defaults: errorText lists them ("E3, F4,").
    int readCsv(const QString& path);
    // A binary ".zwl" worklist of the suite, read by the core library; a name with ".xml" is read as XML.
    int readBinary(const QString& path);

    // "E3": the 0-based column as a letter from "A", then the 1-based line.
    static QString cellReference(int column, int line);
    // The text of a general-settings cell of CSV line 2 to 10, empty for any other line.
    QString generalSettingsCsvCell(int line) const;
    // Brings every setting and position into the bounds the editor keeps them in: what the readers do last.
    void clampToEditorLimits();
    // Tubes the editor cannot mark: the cleaning tube 10 and the special positions 11 to 16.
    static bool isSelectableTube(int tube) { return tube >= 1 && tube <= 9; }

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
    int readXmlInto(const QString& path);
    int readCsvInto(const QString& path);
    int readBinaryInto(const QString& path);

    // Owns the tray; a copied worklist gets a copy of it.
    class TrayHolder
    {
    public:
        TrayHolder() = default;
        TrayHolder(const TrayHolder& other) : tray(other.tray ? new TTrovlaneTray(*other.tray) : nullptr) {}
        TrayHolder& operator=(const TrayHolder& other)
        {
            tray.reset(other.tray ? new TTrovlaneTray(*other.tray) : nullptr);
            return *this;
        }
        TrayHolder(TrayHolder&&) noexcept = default;
        TrayHolder& operator=(TrayHolder&&) noexcept = default;
        TrayHolder& operator=(std::unique_ptr<TTrovlaneTray> other)
        {
            tray = std::move(other);
            return *this;
        }
        TTrovlaneTray* get() const { return tray.get(); }
        TTrovlaneTray* operator->() const { return tray.get(); }
        explicit operator bool() const { return bool(tray); }

    private:
        std::unique_ptr<TTrovlaneTray> tray;
    };
    TrayHolder mTray;
};
