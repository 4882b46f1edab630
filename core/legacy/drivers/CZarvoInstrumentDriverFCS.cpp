// The detector settings every data set carries, in the form of the instrument that writes and reads them.
#include "legacy/drivers/CZarvoInstrumentDriver.h"

#include "files/CZarvoFileException.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/events/ZarvoLegacyForms.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/files/ZarvoLegacyText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace ZarvoLegacy
{
namespace
{
constexpr int kMinGain = 1;

bool Lookup(const CZarvoFCSFile* file, const std::string& keyword, std::string& value)
{
    QString text;
    if (file->GetKeywordValue(QString::fromStdString(keyword), text) != 0)
        return false;
    value = text.trimmed().toStdString();
    return true;
}

// A whole decimal number and nothing else.
bool Integer(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == 0;
}
} // namespace

CZarvoInstrumentDriver::SettingsForm CZarvoInstrumentDriver::FormOfBuild()
{
    const ZarvoLegacyTraits traits = CZarvoLegacyClasses::Current().Traits();
    SettingsForm form;
    if (!traits.twoPhotomultipliers)
        return form;
    form.secondGain = traits.secondGain;
    form.voltagesByMask = false;
    // The plate's gain is three bits; a voltage goes out as voltage x 1024 / 5000 - 1 in 0 to 1023.
    form.maxGain = 8;
    form.minVolts = 5;
    form.maxVolts = 5000;
    return form;
}

int CZarvoInstrumentDriver::ReadSettingsInForm(CZarvoFCSFile* file, const SettingsForm& form)
{
    if (!file)
        return 1;
    CZarvoRunDriver* run = GetRunDriver();
    if (!run)
        return 0;
    using ZarvoLegacyText::Format;
    std::string text;
    long value = 0;
    if (Lookup(file, "$P1G", text))
    {
        const bool whole = Integer(text, value);
        if (whole && form.limitGain)
            value = std::clamp<long>(value, kMinGain, form.maxGain);
        if (whole && value >= kMinGain && value <= form.maxGain)
            run->SetPDGain(form.gainIndex, int(value));
        else
            SettingsWarning("Gain " + text + " of the data set is out of range; the gain is unchanged.");
    }
    const unsigned mask = form.voltagesByMask ? run->GetPMTstoUse() : 0x3u;
    for (int i = 0; i <= 7; ++i)
    {
        if (!((mask >> i) & 1u))
            continue;
        const std::string keyword = i == 0 ? std::string("$P4V") : Format("$P%dV", i + 6);
        if (!Lookup(file, keyword, text))
            continue;
        if (Integer(text, value) && value >= form.minVolts && value <= form.maxVolts)
            run->SetPMHighVoltage(i, int(value));
        else
            SettingsWarning(keyword + " " + text + " of the data set is out of range; the voltage is unchanged.");
    }
    if (Lookup(file, "$TIMESTEP", text))
    {
        char* end = nullptr;
        const double step = std::strtod(text.c_str(), &end);
        if (step != 0.0)
        {
            const double rate = 1.0 / step;
            const int maximum = run->GetMaxRawDataRate();
            if (std::isfinite(rate) && rate >= 1.0 && (maximum <= 0 || rate <= double(maximum)))
                run->SetRawDataRate(int(rate));
            else
                SettingsWarning("Time step " + text + " of the data set is out of range; the rate is unchanged.");
        }
    }
    if (Lookup(file, "$CYTSN", text))
        TakeSerialNumber(text);
    return 0;
}

int CZarvoInstrumentDriver::WriteSettingsInForm(CZarvoFCSFile* file, const SettingsForm& form)
{
    if (!file)
        return 1;
    using ZarvoLegacyText::Format;
    CZarvoRunDriver* run = GetRunDriver();
    ZarvoLegacyDataset::Keywords keywords;
    int gain = 0;
    if (!run || run->GetPDGain(form.gainIndex, gain) != 0)
    {
        SettingsWarning("The gain could not be read; 0 is written.");
        gain = 0;
    }
    keywords.emplace_back("$P1G", Format("%d", gain));
    keywords.emplace_back("$P2G", form.secondGain);
    for (int i = 3; i <= 13; ++i)
        keywords.emplace_back(Format("$P%dG", i), "1.0");
    const unsigned mask = !run ? 0u : form.voltagesByMask ? run->GetPMTstoUse() : 0x3u;
    auto volts = [&](int index)
    {
        int v = 0;
        if (!((mask >> index) & 1u))
            return 0;
        if (run->GetPMHighVoltage(index, v) != 0)
        {
            SettingsWarning(Format("The voltage of PMT %d could not be read; 0 is written.", index));
            return 0;
        }
        return v;
    };
    keywords.emplace_back("$P1V", "0");
    keywords.emplace_back("$P2V", "0");
    keywords.emplace_back("$P3V", "0");
    keywords.emplace_back("$P4V", Format("%d", volts(0)));
    keywords.emplace_back("$P5V", "0");
    keywords.emplace_back("$P6V", "0");
    for (int i = 1; i <= 7; ++i)
        keywords.emplace_back(Format("$P%dV", i + 6), Format("%d", volts(i)));
    std::string serial;
    if (GetSerialNumber(serial) != 0)
        serial = " ";
    keywords.emplace_back("$CYTSN", serial);
    const int rate = run ? run->GetRawDataRate() : 0;
    // A rate of 0 gives a step of 0, in the same "%f" as any other.
    keywords.emplace_back("$TIMESTEP", Format("%f", rate != 0 ? 1.0 / double(rate) : 0.0));
    std::string start = run ? run->GetDataAcquisitionStartTime() : std::string();
    keywords.emplace_back("$BTIM", start.empty() ? std::string("00:00:00") : start);
    // One block behind the TEXT, then the HEADER: a write that fails leaves the file as it was.
    const qint64 length = file->size();
    try
    {
        return ZarvoLegacyDataset::AddKeywords(*file, file->pos(), keywords);
    }
    catch (const CZarvoFileException&)
    {
        file->resize(length);
        return 1;
    }
}
} // namespace ZarvoLegacy
