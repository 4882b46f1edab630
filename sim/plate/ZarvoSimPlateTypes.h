// Configuration, fault switches and command-log entries of the simulated plate instrument.
#pragma once

#include "sim/common/ZarvoSimFault.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <utility>
#include <vector>

// What the instrument's persistent-settings image says about it.
struct ZarvoSimInstrumentSettings
{
    int instrumentType = 17;
    int channelOption = 0;
    bool sideScatterAbsent = false;
    bool redLaserAbsent = false;
    bool violetLaserAbsent = true;
    float flowConstant = 0.118f;
    QByteArray serialNumber = "ZRV0123456";
    char formatDigit = '3';
    // 16-bit words written over the image at these byte offsets (little-endian), after everything else.
    std::vector<std::pair<int, quint16>> words;
};

struct ZarvoSimPlateConfig
{
    QString path = QStringLiteral("sim:zarvo-tivan96-0");
    // Device version words of command 2; word 0 is the DSP version.
    std::array<quint32, 12> versionWords{705, 0x0100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Register 12: high nibble major (the analog PLD version), low nibble minor.
    quint8 firmwareByte = 0x42;
    int numEndpoints = 2;
    bool autoloaderPresent = true;
    // Samples per second whatever rate the host asks for (a blue-laser instrument's one rate); 0: the asked.
    quint32 fixedRate = 0;
    // Samples per frame whatever the channel mask says (the blue-laser three-channel instrument's four, its
    // first unused); 0: as the mask and the instrument type give.
    int frameChannels = 0;
    ZarvoSimInstrumentSettings settings;
    // When not empty, served as the configuration descriptor instead of the built one.
    QByteArray configurationDescriptor;
    // The end switch of register 0 (bit 7) reads 1, not at the end, wherever the syringe is.
    bool endSwitchStuck = false;
    // The legacy firmware form the oldest library generation drives: code 7 answers at payload byte 4,
    // code 8 takes the plain code volts x 1024 / 5000 - 1, register 6 holds the gain code in bits 0-2 and
    // every code 26 arms one transfer of 32,768 bytes of 12-bit samples shifted left by 3.
    bool legacyFirmware = false;
};

// The early plate instrument: a DSP of 12-bit samples and four detectors (instrument type 12).
ZarvoSimPlateConfig EarlyPlateConfig();

struct ZarvoSimLogEntry
{
    enum EKind
    {
        Arrival,
        Removal,
        Descriptor,
        DriverRequest,
        Command,
        Reply,
        BulkIn,
        BulkOut,
        Refused,
        Event, // what the instrument did, in words: a laser switched, a pump stroke started or stopped
    };
    EKind kind = Command;
    quint32 code = 0;     // command code, descriptor value, driver request code, bulk byte count
    quint32 sequence = 0; // command packets; the driver request's value
    QByteArray data;      // command data; the first bytes of a bulk transfer
    QString ToString() const;
};
