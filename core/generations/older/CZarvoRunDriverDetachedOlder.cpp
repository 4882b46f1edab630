/*
 * Sets up playback for one of two forms and, in the quantitation form, lets the chosen recording
 * override the defaults. The constructor fills in defaults, Initialize runs the base set-up and
 * then reads the header, and each failed check there returns early with the values so far kept.
 */
#include "generations/older/CZarvoRunDriverDetachedOlder.h"

#include <QFile>
#include <QFileInfo>

namespace
{
// The headed recordings these builds write: magic, version, header length, channels, period (us), names.
constexpr int kMinHeader = 32;
constexpr int kMaxHeader = 4096;
constexpr int kMaxRecordedChannels = 14;

// Text that is no number gives 0, which callers reject as a length, channel count or period.
int DecimalField(const QByteArray& header, int from, int length)
{
    bool ok = false;
    const int value = header.mid(from, length).trimmed().toInt(&ok);
    return ok ? value : 0;
}
} // namespace

CZarvoRunDriverDetachedOlder::CZarvoRunDriverDetachedOlder(EZarvoOlderForm form, QObject* parent)
    : CZarvoRunDriverDetached(parent), m_form(form)
{
    m_lnRawDataRate = kDefaultRate;
    // Bit masks: 1 is photodiode 0 alone, 3 (binary 11) is PMTs 0 and 1.
    m_nPDstoUse = 1;
    m_nPMTstoUse = 3;
    m_nSupportedNumChannels = form == EZarvoOlderForm::Quantitation ? 6 : 5;
}

int CZarvoRunDriverDetachedOlder::Initialize()
{
    // Held across the base set-up, so the form's count stands whatever that call leaves in the
    // member.
    const int channels = m_nSupportedNumChannels;
    CZarvoRunDriverDetached::Initialize();
    m_nSupportedNumChannels = channels;
    m_fFlowConstant = kFlowConstant;
    if (m_form == EZarvoOlderForm::Quantitation)
        ReadRecordingHeader();
    return 0;
}

// The header's length and channel count are the file's word: both are checked (a header within the file
// and 1 to 14 channels) before they are used; these builds trusted them.
void CZarvoRunDriverDetachedOlder::ReadRecordingHeader()
{
    const QString path = GetPlaybackPath();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = file.read(16);
    if (head.size() < 16 || !head.startsWith("RawD"))
        return;
    const int length = DecimalField(head, 8, 4);
    if (length < kMinHeader || length > kMaxHeader || length > file.size())
        return;
    file.seek(0);
    const QByteArray header = file.read(length);
    if (header.size() != length)
        return;
    const int channels = DecimalField(header, 12, 4);
    if (channels < 1 || channels > kMaxRecordedChannels)
        return;
    m_nSupportedNumChannels = channels;
    const int period = DecimalField(header, 16, 8);
    // The period is in microseconds: 50 gives 20000 samples a second, and integer division drops
    // any fraction.
    if (period > 0)
        m_lnRawDataRate = 1000000 / period;
    if (channels == 4 && header.mid(32, 6) == "UNUSED")
        m_nSupportedNumChannels = 3;
    // Unlike the four-channel case, the count stays 6 and only side scatter is switched off.
    if (channels == 6 && header.size() >= 102 && header.mid(96, 6) == "UNUSED")
        SetSideScatterState(false);
}

bool CZarvoRunDriverDetachedOlder::CanUseThisRAWFile(QString& path)
{
    if (m_form != EZarvoOlderForm::Quantitation)
        return CZarvoRunDriverDetached::CanUseThisRAWFile(path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(8);
    if (head.size() < 8)
        return false;
    // A file without the magic passes here, but one shorter than 8 bytes was already refused.
    return !head.startsWith("RawD") || head.mid(4, 4) == "1001";
}
