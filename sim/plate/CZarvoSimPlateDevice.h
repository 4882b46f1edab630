// The simulated plate instrument as a USB device: descriptors, command packets and replies, registers,
// high voltages, pump with a syringe model, gains, acquisition parameters and the settings image on the
// bulk pipes, with named fault switches and a log of everything the host sent.
#pragma once

#include "platform/usb/IZarvoUsbDevice.h"
#include "platform/usb/ZarvoUsbTypes.h"
#include "sim/common/CZarvoSimFaultSwitches.h"
#include "sim/plate/ZarvoSimPlateTypes.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <array>
#include <deque>
#include <map>
#include <vector>

class IZarvoSimPlateExtension;

class CZarvoSimPlateDevice : public IZarvoUsbDevice
{
public:
    static constexpr const char* kInterfaceId = ZarvoUsb::kPlateInterfaceId;
    static constexpr int kNumRegisters = 32;
    static constexpr int kNumDetectors = 16;
    static constexpr double kSyringeStroke = 1200.0;

    struct AcquisitionParameters
    {
        quint8 a = 0;
        quint8 channelMask = 0;
        quint32 rate = 0;
        quint32 blockSize = 0;
    };

    explicit CZarvoSimPlateDevice(const ZarvoSimPlateConfig& config = ZarvoSimPlateConfig());
    ~CZarvoSimPlateDevice() override;
    CZarvoSimPlateDevice(const CZarvoSimPlateDevice&) = delete;
    CZarvoSimPlateDevice& operator=(const CZarvoSimPlateDevice&) = delete;

    // Arrival and removal in the USB registry.
    bool Plug();
    void Unplug();
    bool IsPlugged() const { return m_plugged; }
    const ZarvoSimPlateConfig& Config() const { return m_config; }
    // Puts the device in the legacy firmware form (see ZarvoSimPlateConfig::legacyFirmware) or back.
    void SetLegacyFirmware(bool on) { m_config.legacyFirmware = on; }
    bool IsLegacyFirmware() const { return m_config.legacyFirmware; }

    // The plate instrument's fault switches, all off.
    static CZarvoSimFaultSwitches FaultSwitches();
    // Fault switches: each affects the next `times` occurrences (-1: until cleared); the card's faults are
    // not the plate instrument's and are ignored.
    void SetFault(EZarvoSimFault fault, int times = 1);
    void ClearFaults();
    // True when the fault is armed, counting one occurrence (extensions use it too).
    bool ConsumeFault(EZarvoSimFault fault);

    const QList<ZarvoSimLogEntry>& Log() const { return m_log; }
    QStringList LogLines() const;
    // Every event entry since the device was made (the log keeps only the latest entries).
    const QStringList& Events() const { return m_events; }
    // Codes of the command packets received, in order.
    QList<quint16> CommandCodes() const;
    void ClearLog() { m_log.clear(); }
    // The oldest entries give way beyond 100,000.
    void AddLog(const ZarvoSimLogEntry& entry);
    // Times the host started the bulk driver on this device (once per open).
    int StartCount() const { return m_startCount; }
    int OpenPipeCount() const;

    quint8 Register(int reg);
    void SetRegister(int reg, quint8 value);
    void SetAutoloaderPresent(bool present) { m_config.autoloaderPresent = present; }
    void SetVersionWord(int index, quint32 value);
    // A value set here holds until the next one; otherwise the input reads what the signal last gave it.
    void SetMonitorValue(int input, quint16 value);
    void SetSignalMonitorValue(int input, quint16 value);
    quint16 MonitorValue(int input) const;
    QByteArray SettingsImage() const { return m_image; }
    void SetSettingsImage(const QByteArray& image);
    quint16 HighVoltageCode(int channel) const;
    // The volts the channel's code stands for in the device's firmware form; 0 for a supply that is off.
    double HighVoltageVolts(int channel) const;
    // Legacy firmware form: the gain code of register 6, bits 0-2.
    int GainCode() const { return m_registers[6] & 0x7; }
    quint16 GainDivider(int detector) const;
    quint16 GainOffset(int detector) const;
    quint16 PumpDivider() const { return m_pumpDivider; }
    double PumpPosition();
    bool IsAtWasteEnd();
    AcquisitionParameters Acquisition() const { return m_acquisition; }
    bool IsAcquisitionRunning() const { return m_acquiring; }
    int DataRequestCount() const { return m_dataRequests; }

    // The bulk-in pipe: each chunk is one device-side transfer, delivered to the host's reads in order.
    void QueueBulkIn(const QByteArray& chunk);
    void ClearBulkIn() { m_bulkIn.clear(); }
    qsizetype BulkInQueued() const;

    // Extensions are not owned and are offered commands in the order added.
    void AddExtension(IZarvoSimPlateExtension* extension);
    void RemoveExtension(IZarvoSimPlateExtension* extension);

    // IZarvoUsbDevice
    EZarvoUsbResult ControlTransfer(const ZarvoUsbSetupPacket& setup, unsigned char* data, int& transferred) override;
    EZarvoUsbResult DriverRequest(quint32 code, quint32 value) override;
    bool OpenPipe(int pipe) override;
    void ClosePipe(int pipe) override;
    EZarvoUsbResult SubmitBulk(int pipe, CZarvoUsbTransfer* transfer) override;
    void CancelBulk(int pipe) override;
    void Service() override;

private:
    QByteArray DeviceDescriptor() const;
    QByteArray ConfigurationDescriptor() const;
    EZarvoUsbResult ReceiveCommand(const unsigned char* packet);
    bool HandleCoreCommand(quint16 code, const QByteArray& data, QByteArray& reply);
    void BuildReply(quint32 sequence, quint16 code, const QByteArray& data);
    void CompleteReads();
    void ReceiveBulkOut(CZarvoUsbTransfer* transfer);
    void AdvancePump();
    bool PumpRunning() const;
    void LogLaserChanges(int reg, quint8 before, quint8 after);
    void LogPumpStroke();
    void Refuse(const QString& why);

    ZarvoSimPlateConfig m_config;
    bool m_plugged = false;
    CZarvoSimFaultSwitches m_faults;
    QList<ZarvoSimLogEntry> m_log;
    QStringList m_events;
    int m_startCount = 0;
    std::vector<bool> m_pipeOpen;
    std::vector<CZarvoUsbTransfer*> m_pending;

    std::array<quint8, kNumRegisters> m_registers{};
    std::array<quint16, kNumDetectors> m_hv{};
    std::array<quint16, kNumDetectors> m_gain{};
    std::array<quint16, kNumDetectors> m_gainOffset{};
    std::map<int, quint16> m_monitor;
    std::map<int, quint16> m_signalMonitor;
    quint16 m_pumpDivider = 0;
    double m_pumpPosition = 0.0;
    qint64 m_pumpLastMs = 0;
    AcquisitionParameters m_acquisition;
    bool m_acquiring = false;
    int m_dataRequests = 0;
    bool m_expectImage = false;
    QByteArray m_image;
    std::array<unsigned char, 64> m_reply{};
    std::deque<QByteArray> m_bulkIn;
    QList<IZarvoSimPlateExtension*> m_extensions;
};
