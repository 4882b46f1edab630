// The instrument data module: it decides at creation between the plate instrument and the detached
// (RAW-file playback) instrument, applies the instrument's command-line switches and the machine's demo-mode
// setting, and leaves the one program-wide driver handle every form uses; destroyed, it shuts that driver
// down. It answers whether the instrument is connected and the sample loader up, and lets the library ask
// the operator for a RAW playback file.
#pragma once

#include "ZarvoCoreExports.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CZarvoSingleApplication;

// The program-wide driver handle (0: none) and whether the real instrument is connected and initialised.
ZarvoHandle& InstrumentDriver();
bool& Connected();

// The RAW playback file dialog: its accept runs the module's can-close check.
class TRAWFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    explicit TRAWFileDialog(QWidget* parent = nullptr);

    // The check; refusing, it warns through the dialog seam.
    std::function<bool(const QString& path)> CanClose;

    void accept() override;
};

class THard
{
public:
    // The switches of the command line it honours, by their lower-case names ("-demo", "-channels",
    // "-nossc"); a program that leaves one out ignores it.
    THard(const QString& title, const QStringList& arguments, const QStringList& switches);
    virtual ~THard();
    THard(const THard&) = delete;
    THard& operator=(const THard&) = delete;

    static THard* Instance(); // while it exists

    static bool IsDemoModeAllowed();
    bool IsConnected();
    bool IsSampleLoaderUp() const;
    QString GetFirmwareVersion() const;
    // The forward-scatter gain step (1-based) as the run driver reads it; 0 when it cannot be read.
    int GetFSCGain() const;
    // Sends the step, 4 for one outside 1..8; the driver's status is not looked at.
    void SetFSCGain(int step) const;
    // The serial number keeps at most 10 characters.
    void SetSerialNumber(const QString& serial) { SerialNumber = serial.left(kSerialNumberLength); }

    // The library's call for a RAW playback file: the 1,024-byte buffer holds the proposed path.
    static bool SelectRAWFile(intptr_t host, char* buffer);
    bool OnCanCloseRAWFileDlg(const QString& path);
    // The warning for a file the driver cannot play: "x.raw is in the old format.\r\nPlease select ...".
    static QString OldFormatText(const QString& path);

    static constexpr int kSerialNumberLength = 10;
    static constexpr int kPathBufferSize = 1024;
    // How long a second copy waits for the first to take its message and come forward.
    static constexpr int kRaiseTimeoutMs = 1000;

    bool ConnectedAtStart = false;
    bool DemoMode = false;
    bool CreateFailed = false;
    // The factory gave no driver while another program held the library's instance marker.
    bool AnotherAssayRuns = false;
    // Another copy of this program runs: it was raised, and this one ends.
    bool AlreadyRunning = false;
    bool QuitRequested = false;
    float FlowConstant = 0.0995f;
    QString HardwareCode;
    QString SerialNumber = QStringLiteral("N/A");
    std::function<void(bool connected)> OnStatus;

    TRAWFileDialog dlgOpenRAWFile;
    std::unique_ptr<CZarvoSingleApplication> OneInstance;

protected:
    // A data module of another instrument start: the one-copy check alone, its own start to follow when
    // CreateFailed is not set.
    struct TOwnStart
    {
    };
    THard(const QString& title, TOwnStart);

private:
    void DataModuleCreate(const QStringList& arguments, const QStringList& switches);
};
