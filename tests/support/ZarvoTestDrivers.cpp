/*
 * Plays the instrument's run, load and top-level drivers and the assay engine in memory: setters
 * store values in fields, getters hand them back, and many actions add a line to the list named
 * calls, which a test can compare. Index-taking int methods answer 0 for success and 6 for an
 * index out of range. The load driver keeps one capillary position as a row and a column, row 0
 * being the tubes and the rows from 1 the plate. Mixing and loading are two-step: the matching
 * position must be set first, or the action answers 5.
 */
#include "support/ZarvoTestDrivers.h"

#include <cstdio>
#include <cstring>

namespace
{
// The answer for an index out of range. It is returned before anything is stored, so the state and
// the caller's output argument stay as they were.
constexpr int kInvalid = 6;

// Tubes count from 1 here, whereas GetTubePositionName counts from 0: its position 0 is named "#1"
// and is tube 1.
bool IsTube(int tube)
{
    return tube >= 1 && tube <= CTestLoadDriver::kNumTubes;
}

// The plate must be number 0, and its wells count from 0 along rows of twelve. As no other plate
// passes, the positions set later store the well alone.
bool IsWell(int plate, int well)
{
    return plate == 0 && well >= 0 && well < CTestLoadDriver::kNumWells;
}

// Copies text into size bytes, or writes an empty text when it does not fit.
void CopyText(const char* text, char* buffer, int size)
{
    // Without at least one byte there is no room even for the terminator.
    if (!buffer || size <= 0)
        return;
    const size_t length = std::strlen(text);
    // The terminator needs a byte too: "1.0" takes four, so a size of 3 gives an empty text and
    // not a shortened one.
    if (length >= static_cast<size_t>(size))
        buffer[0] = '\0';
    else
        std::memcpy(buffer, text, length + 1);
}
} // namespace

CTestRunDriver::CTestRunDriver(int channels, int rate, int bits) : m_bits(bits)
{
    m_nSupportedNumChannels = channels;
    m_lnRawDataRate = rate;
}

int CTestRunDriver::Log(const char* call)
{
    calls << QString::fromLatin1(call);
    return 0;
}

// The status is built from the two flags at each call: detection adds 32 and raw data collection
// 64, so both together read 96.
int CTestRunDriver::GetStatus(long& status)
{
    status = (m_bEventDetectionOn ? 32 : 0) | (m_bRawDataCollectionOn ? 64 : 0);
    return 0;
}

int CTestRunDriver::Connect()
{
    m_connected = true;
    return 0;
}

int CTestRunDriver::Disconnect()
{
    // A second disconnect in a row is an error, while a repeated Connect succeeds.
    if (!m_connected)
        return 1;
    m_connected = false;
    return 0;
}

// The line number is ignored; any line gets a default-constructed description.
void CTestRunDriver::GetLaserLineInfo(int, CZarvoLaserLineInfo& info)
{
    info = CZarvoLaserLineInfo{};
}

int CTestRunDriver::GetLaserLineCurrent(int line, int& current)
{
    if (line != 0)
        return kInvalid;
    current = m_laserCurrent;
    return 0;
}

int CTestRunDriver::SetLaserLineCurrent(int line, int current)
{
    if (line != 0)
        return kInvalid;
    m_laserCurrent = current;
    return 0;
}

// The measured value is the stored setting itself, so a test reads back exactly what it set. Power
// and high voltage are measured the same way.
int CTestRunDriver::GetMeasuredLaserLineCurrent(int line, int& current)
{
    return GetLaserLineCurrent(line, current);
}

int CTestRunDriver::GetLaserLinePower(int line, int& power)
{
    if (line != 0)
        return kInvalid;
    power = m_laserPower;
    return 0;
}

// Power and current are stored independently; setting one leaves the other alone.
int CTestRunDriver::SetLaserLinePower(int line, int power)
{
    if (line != 0)
        return kInvalid;
    m_laserPower = power;
    return 0;
}

int CTestRunDriver::GetMeasuredLaserLinePower(int line, int& power)
{
    return GetLaserLinePower(line, power);
}

int CTestRunDriver::GetLaserLineState(int line, bool& on)
{
    if (line != 0)
        return kInvalid;
    on = m_laserOn;
    return 0;
}

int CTestRunDriver::SetLaserLineState(int line, bool on)
{
    if (line != 0)
        return kInvalid;
    m_laserOn = on;
    return 0;
}

int CTestRunDriver::GetLaserLineUsageCounter(int line, long& counter)
{
    if (line != 0)
        return kInvalid;
    counter = 0;
    return 0;
}

void CTestRunDriver::GetPDParameterInfo(int, CZarvoPDParameterInfo& info)
{
    info = CZarvoPDParameterInfo{};
}

int CTestRunDriver::GetPDParameterState(int channel, bool& on)
{
    if (channel < 0 || channel >= kNumPD)
        return kInvalid;
    on = m_pdOn[channel];
    return 0;
}

int CTestRunDriver::SetPDParameterState(int channel, bool on)
{
    if (channel < 0 || channel >= kNumPD)
        return kInvalid;
    m_pdOn[channel] = on;
    return 0;
}

int CTestRunDriver::GetPDGain(int channel, int& index)
{
    if (channel < 0 || channel >= kNumPD)
        return kInvalid;
    index = m_pdGain[channel];
    return 0;
}

int CTestRunDriver::SetPDGain(int channel, int index)
{
    if (channel < 0 || channel >= kNumPD)
        return kInvalid;
    m_pdGain[channel] = index;
    return 0;
}

void CTestRunDriver::GetPMParameterInfo(int, CZarvoPMParameterInfo& info)
{
    info = CZarvoPMParameterInfo{};
}

int CTestRunDriver::GetPMParameterState(int channel, bool& supplyOn)
{
    if (channel < 0 || channel >= kNumPM)
        return kInvalid;
    supplyOn = m_pmOn[channel];
    return 0;
}

int CTestRunDriver::SetPMParameterState(int channel, bool supplyOn)
{
    if (channel < 0 || channel >= kNumPM)
        return kInvalid;
    m_pmOn[channel] = supplyOn;
    return 0;
}

int CTestRunDriver::GetPMHighVoltage(int channel, int& setting)
{
    if (channel < 0 || channel >= kNumPM)
        return kInvalid;
    setting = m_pmVoltage[channel];
    return 0;
}

int CTestRunDriver::SetPMHighVoltage(int channel, int setting)
{
    if (channel < 0 || channel >= kNumPM)
        return kInvalid;
    m_pmVoltage[channel] = setting;
    return 0;
}

int CTestRunDriver::GetMeasuredPMHighVoltage(int channel, int& voltage)
{
    return GetPMHighVoltage(channel, voltage);
}

void CTestRunDriver::GetFlowRateRange(int& minimum, int& maximum, int& step)
{
    minimum = 1;
    maximum = 100;
    step = 1;
}

int CTestRunDriver::GetFlowRate(int& rate)
{
    rate = m_flowRate;
    return 0;
}

int CTestRunDriver::SetFlowRate(int rate)
{
    m_flowRate = rate;
    return 0;
}

int CTestRunDriver::GetFlowConstant(float& constant)
{
    constant = m_flowConstant;
    return 0;
}

int CTestRunDriver::SetFlowConstant(float constant)
{
    m_flowConstant = constant;
    return 0;
}

// The motor stands still whatever the flow rate: position and speed both read zero.
int CTestRunDriver::GetMotorPosition(float& position)
{
    position = 0.0f;
    return 0;
}

int CTestRunDriver::GetMotorActualSpeed(float& speed)
{
    speed = 0.0f;
    return 0;
}

int CTestRunDriver::SetMicrosteppingStatus(bool on)
{
    m_microstepping = on;
    return 0;
}

// Like the real drivers: enabling twice does nothing, and disabling forgets the detection.
int CTestRunDriver::EnableEventDetection(CZarvoEventDetection* detection)
{
    // Logged before the check, so a repeated enable still shows in calls although the first
    // detection object stays in use.
    calls << QStringLiteral("EnableEventDetection");
    if (m_bEventDetectionOn)
        return 0;
    m_pEventDetection = detection;
    m_bEventDetectionOn = true;
    return 0;
}

int CTestRunDriver::DisableEventDetection()
{
    calls << QStringLiteral("DisableEventDetection");
    m_bEventDetectionOn = false;
    m_pEventDetection = nullptr;
    return 0;
}

void CTestRunDriver::SetRawDataRate(long rate)
{
    calls << QStringLiteral("SetRawDataRate(%1)").arg(rate);
    m_lnRawDataRate = rate;
}

int CTestRunDriver::EnableRawDataCollection()
{
    calls << QStringLiteral("EnableRawDataCollection");
    m_bRawDataCollectionOn = true;
    return 0;
}

// Succeeds with zero bytes and leaves the buffer untouched, so a polling caller sees an instrument
// that has no data yet.
int CTestRunDriver::GetRawData(short*, long, long& bytes)
{
    bytes = 0;
    return 0;
}

int CTestRunDriver::DisableRawDataCollection()
{
    calls << QStringLiteral("DisableRawDataCollection");
    m_bRawDataCollectionOn = false;
    return 0;
}

// The valve setters store the state without a line in calls; tests see them through the getters.
int CTestRunDriver::SetIntakeValveStatus(bool open)
{
    m_intakeOpen = open;
    return 0;
}

int CTestRunDriver::GetIntakeValveStatus(bool& open)
{
    open = m_intakeOpen;
    return 0;
}

int CTestRunDriver::SetVXLValveStatus(bool open)
{
    m_vxlOpen = open;
    return 0;
}

int CTestRunDriver::GetVXLValveStatus(bool& open)
{
    open = m_vxlOpen;
    return 0;
}

int CTestRunDriver::SetWaterValveStatus(bool open)
{
    m_waterOpen = open;
    return 0;
}

int CTestRunDriver::GetWaterValveStatus(bool& open)
{
    open = m_waterOpen;
    return 0;
}

int CTestRunDriver::SetCompensationPM1(float value)
{
    m_compensationPM1 = value;
    return 0;
}

int CTestRunDriver::SetCompensationPM3(float value)
{
    m_compensationPM3 = value;
    return 0;
}

// Returns 0 so that an action can record itself and report success in one return statement.
int CTestLoadDriver::Log(const QString& call)
{
    calls << call;
    return 0;
}

void CTestLoadDriver::SetTrayMoving(bool moving)
{
    // The signal marks a change: setting the same state twice emits once. The flag is stored
    // first, so a directly connected slot already finds the new state.
    if (m_bTrayMoving == moving)
        return;
    m_bTrayMoving = moving;
    emit NotifyTrayMoving(moving);
}

int CTestLoadDriver::GetStatus(long& state)
{
    state = m_trayOut ? 1 : 0;
    return 0;
}

// The state changes before the signal, and the button value 1 equals what GetStatus now reports.
// HomeTray mirrors this with 0.
int CTestLoadDriver::EjectTray()
{
    m_trayOut = true;
    emit UpdateLoadButton(1);
    return Log(QStringLiteral("EjectTray"));
}

int CTestLoadDriver::HomeTray()
{
    m_trayOut = false;
    emit UpdateLoadButton(0);
    return Log(QStringLiteral("HomeTray"));
}

int CTestLoadDriver::GetTubePositionName(int position, char* name, int size)
{
    if (position < 0 || position >= kNumTubes)
        return kInvalid;
    char text[32];
    std::snprintf(text, sizeof text, "Test Tube Position #%d", position + 1);
    CopyText(text, name, size);
    return 0;
}

void CTestLoadDriver::GetPlateFormatInfo(int format, CZarvoPlateFormatInfo* info)
{
    if (!info)
        return;
    *info = CZarvoPlateFormatInfo{};
    // The description was cleared above, so an unknown format gives an empty one with no rows or
    // columns and not the caller's leftovers.
    if (format != 0)
        return;
    CopyText("96 Well Plate", info->szName, sizeof info->szName);
    info->nRows = 8;
    info->nColumns = 12;
}

// First step of mixing. Mix and load positions are kept apart, so this does not permit a LoadTube
// of the same tube.
int CTestLoadDriver::SetMixTubePosition(int position)
{
    if (!IsTube(position))
        return kInvalid;
    m_mixTube = position;
    return 0;
}

int CTestLoadDriver::MixTube(int tube, int speed, int time)
{
    if (!IsTube(tube))
        return kInvalid;
    // The tube is valid but is not the one last set for mixing. A successful mix leaves the
    // capillary's row and column unchanged.
    if (tube != m_mixTube)
        return 5;
    return Log(QStringLiteral("MixTube(%1,%2,%3)").arg(tube).arg(speed).arg(time));
}

int CTestLoadDriver::GetCurrentTubePosition(int& tube)
{
    // In row 0 the column is the tube number itself; with the capillary in a well there is no
    // tube, given as -1.
    tube = m_row == 0 ? m_column : -1;
    return 0;
}

int CTestLoadDriver::SetMixWellPosition(int plate, int well)
{
    if (!IsWell(plate, well))
        return kInvalid;
    m_mixWell = well;
    return 0;
}

int CTestLoadDriver::MixWell(int plate, int well, int speed, int time)
{
    if (!IsWell(plate, well))
        return kInvalid;
    if (well != m_mixWell)
        return 5;
    return Log(QStringLiteral("MixWell(%1,%2,%3,%4)").arg(plate).arg(well).arg(speed).arg(time));
}

int CTestLoadDriver::GetCurrentWellPosition(int& plate, int& well)
{
    if (m_row > 0)
    {
        plate = 0;
        // Reverses the arithmetic of LoadWell: row 2, column 3 is 1 * 12 + 2, well 14.
        well = (m_row - 1) * 12 + (m_column - 1);
    }
    else
    {
        plate = -1;
        well = -1;
    }
    return 0;
}

int CTestLoadDriver::SetLoadTubePosition(int position)
{
    if (!IsTube(position))
        return kInvalid;
    m_loadTube = position;
    return 0;
}

int CTestLoadDriver::LoadTube(int tube)
{
    if (!IsTube(tube))
        return kInvalid;
    if (tube != m_loadTube)
        return 5;
    m_row = 0;
    m_column = tube;
    return Log(QStringLiteral("LoadTube(%1)").arg(tube));
}

// The loaded position is simply where the capillary is, so PlaceCapillaryInTube changes it as
// well.
int CTestLoadDriver::GetLoadedTubePosition(int& tube)
{
    return GetCurrentTubePosition(tube);
}

int CTestLoadDriver::SetLoadWellPosition(int plate, int well)
{
    if (!IsWell(plate, well))
        return kInvalid;
    m_loadWell = well;
    return 0;
}

int CTestLoadDriver::LoadWell(int plate, int well)
{
    if (!IsWell(plate, well))
        return kInvalid;
    if (well != m_loadWell)
        return 5;
    // Well 14 gives 14 / 12 + 1 = row 2 and 14 % 12 + 1 = column 3. The added 1 keeps row 0 free
    // for the tubes.
    m_row = well / 12 + 1;
    m_column = well % 12 + 1;
    return Log(QStringLiteral("LoadWell(%1,%2)").arg(plate).arg(well));
}

int CTestLoadDriver::GetLoadedWellPosition(int& plate, int& well)
{
    return GetCurrentWellPosition(plate, well);
}

// Washing is recorded with its arguments, but the capillary's position stays as it was.
int CTestLoadDriver::WashCapillaryAndMixer(int washTime, int mixSpeed, int mixTime, int washTube)
{
    return Log(QStringLiteral("WashCapillaryAndMixer(%1,%2,%3,%4)")
                   .arg(washTime)
                   .arg(mixSpeed)
                   .arg(mixTime)
                   .arg(washTube));
}

int CTestLoadDriver::WashCapillary(int washTime, int washTube)
{
    return Log(QStringLiteral("WashCapillary(%1,%2)").arg(washTime).arg(washTube));
}

int CTestLoadDriver::GetTrayLocation(int& row, int& column, char& state)
{
    row = m_row;
    column = m_column;
    state = m_trayOut ? 'O' : 'I';
    return 0;
}

// Moves straight there, without the position having been set beforehand as LoadTube requires.
int CTestLoadDriver::PlaceCapillaryInTube(int tube)
{
    if (!IsTube(tube))
        return kInvalid;
    m_row = 0;
    m_column = tube;
    return Log(QStringLiteral("PlaceCapillaryInTube(%1)").arg(tube));
}

int CTestLoadDriver::PlaceCapillaryInWell(int plate, int well)
{
    if (!IsWell(plate, well))
        return kInvalid;
    m_row = well / 12 + 1;
    m_column = well % 12 + 1;
    return Log(QStringLiteral("PlaceCapillaryInWell(%1,%2)").arg(plate).arg(well));
}

void CTestInstrumentDriver::GetInstrumentName(char* buffer, int size)
{
    CopyText("Test Instrument", buffer, size);
}

int CTestInstrumentDriver::GetFirmwareVersion(char* buffer, int size)
{
    CopyText("1.0", buffer, size);
    return 0;
}

int CTestRunDriver::GetPMGain(int channel, int& index)
{
    if (channel < 0 || channel >= kNumPM)
        return 6;
    index = m_pmGain[channel];
    return 0;
}

int CTestRunDriver::SetPMGain(int channel, int index)
{
    if (channel < 0 || channel >= kNumPM)
        return 6;
    m_pmGain[channel] = index;
    // Choosing a gain by index clears the factor set by SetPMGainFloat; the reverse does not hold,
    // as that method leaves the index alone.
    m_pmGainFactor[channel] = 0.0f;
    return 0;
}

int CTestRunDriver::SetPMGainFloat(int channel, float requested, float& actual)
{
    if (channel < 0 || channel >= kNumPM)
        return 6;
    // The request is granted unrounded: the caller's actual and the stored factor both become the
    // requested value.
    m_pmGainFactor[channel] = actual = requested;
    return 0;
}

CTestInstrumentDriver::CTestInstrumentDriver(int channels, int rate, int bits)
    : m_run(std::make_shared<CTestRunDriver>(channels, rate, bits)), m_load(std::make_shared<CTestLoadDriver>()),
      m_settings(512, '\0')
{
    // The rest of the 512 bytes start as zero. Bytes 416 to 420 are words 208 to 210 to
    // SetSettingsWord, so writing one of those words replaces part of this content.
    m_settings[416] = 4;
    m_settings[417] = 'E';
    m_settings[418] = 'E';
    m_settings[419] = '0';
    m_settings[420] = '2';
}

// Stores the low byte first: 0x1234 in word 3 puts 0x34 in byte 6 and 0x12 in byte 7. The block
// holds words 0 to 255, and the caller must stay within them.
void CTestInstrumentDriver::SetSettingsWord(int word, short value)
{
    m_settings[2 * word] = static_cast<char>(value & 0xFF);
    m_settings[2 * word + 1] = static_cast<char>((value >> 8) & 0xFF);
}

int CTestInstrumentDriver::RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length)
{
    // Cleared first, so that a failed read reports no bytes.
    length = 0;
    if (!m_settingsReadable || !buffer)
        return 1;
    // A short buffer gets the beginning of the block and a longer one all 512 bytes. Each call
    // starts again at byte 0.
    length = std::min<long>(size, m_settings.size());
    std::memcpy(buffer, m_settings.constData(), static_cast<size_t>(length));
    return 0;
}

int CTestAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("Test");
    return 0;
}

int CTestAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("TST");
    return 0;
}

void CTestAssayEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

// A test can install prepareDetection to act on this engine and choose the result; without one,
// preparation succeeds.
int CTestAssayEngine::PrepareEventDetection()
{
    return prepareDetection ? prepareDetection(*this) : 0;
}
