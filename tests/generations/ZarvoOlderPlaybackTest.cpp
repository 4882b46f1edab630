// The older simulated (playback) instrument: its defaults by form, the quantitation form's reading of a
// recording's header (checked before use), and which recordings it plays.
#include "generations/older/CZarvoRunDriverDetachedOlder.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{
// A headed recording: magic, version, header length, channels, period and names, padded to its length.
QByteArray Header(const char* version, int length, int channels, int period, const QByteArray& names = {})
{
    // The fields sit at fixed places: magic at byte 0, version at 4, length at 8, channels at 12
    // and period at 16. The version has to be four characters long, or everything after it shifts.
    // The "long-header.RAW" case below overwrites bytes 8 to 11 and relies on this layout.
    QByteArray h = QByteArray("RawD") + version + QByteArray::number(length).leftJustified(4, ' ') +
                   QByteArray::number(channels).leftJustified(4, ' ') + QByteArray::number(period).leftJustified(8, ' ');
    // The fields take 24 bytes and blanks fill up to 32, so the names start at byte 32.
    h = h.leftJustified(32, ' ') + names;
    // The last argument also cuts, so the result has exactly the given length even when the names
    // would run past it.
    return h.leftJustified(length, '\0', true);
}

// A generated recording of a few cells in the given header form.
QByteArray Generated(int channels, ZarvoRawGenerator::Options::HeaderForm header)
{
    ZarvoRawGenerator::Options options;
    options.channels = channels;
    options.pulses = 20;
    options.header = header;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ZarvoRawGenerator::Recording recording;
    QString error;
    EXPECT_TRUE(ZarvoRawGenerator::Generate(options, buffer, recording, &error)) << error.toStdString();
    return bytes;
}
using Form = ZarvoRawGenerator::Options::HeaderForm;

struct Playback : ::testing::Test
{
    QTemporaryDir dir;
    // The file closes when it goes out of scope on return, so its bytes are written out before a
    // driver opens the path.
    QString Write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(Playback, DefaultsByForm)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::Quantitation, EZarvoOlderForm::FiveParameter})
    {
        CZarvoRunDriverDetachedOlder run(form);
        EXPECT_EQ(run.GetRawDataRate(), 19240);
        EXPECT_EQ(run.GetPDstoUse(), 1);
        EXPECT_EQ(run.GetPMTstoUse(), 3);
        EXPECT_EQ(run.GetSupportedNumChannels(), form == EZarvoOlderForm::Quantitation ? 6 : 5);
        EXPECT_EQ(run.GetSwitchStatus(0), 1);
        EXPECT_EQ(run.GetSwitchStatus(7), 1);
        EXPECT_EQ(run.Initialize(), 0);
        float flow = 0.0f;
        run.GetFlowConstant(flow);
        EXPECT_FLOAT_EQ(flow, 0.0995f);
        EXPECT_EQ(run.GetSupportedNumChannels(), form == EZarvoOlderForm::Quantitation ? 6 : 5);
    }
}

TEST_F(Playback, TheQuantitationFormPlaysHeaderlessRecordingsAndVersion1001Only)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool quant;
    };
    // The two "v100x" files differ only in the header form they are generated with, so the version
    // alone decides between them. "short.RAW" ends after the magic, before a version could be
    // read.
    const Case cases[] = {
        {"headerless.RAW", Generated(6, Form::None), true},
        {"v1001.RAW", Generated(4, Form::Current), true},
        {"v1000.RAW", Generated(4, Form::Version1000), false},
        {"short.RAW", QByteArray("RawD"), false},
        {"empty.RAW", QByteArray(), false},
    };
    CZarvoRunDriverDetachedOlder run(EZarvoOlderForm::Quantitation);
    for (const Case& c : cases)
    {
        QString path = Write(c.name, c.bytes);
        EXPECT_EQ(run.CanUseThisRAWFile(path), c.quant) << c.name;
    }
    QString missing = dir.filePath("missing.RAW");
    EXPECT_FALSE(run.CanUseThisRAWFile(missing));
    QString none;
    EXPECT_FALSE(run.CanUseThisRAWFile(none));
}

TEST_F(Playback, TheQuantitationSetUpTakesAHeadersChannelsAndRateWhenTheyAreSound)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int channels;
        int rate;
        bool sideScatter; // whether side scatter was switched off
    };
    // "UNUSED" at byte 64 of the names is byte 96 of the header. There it switches side scatter
    // off and keeps six channels, while "UNUSED" as the first name turns four channels into three.
    QByteArray sixNames(80, ' ');
    sixNames.replace(64, 6, "UNUSED");
    // The period gives the rate as 1000000 / period: 50 gives 20000 and 25 gives 40000. A period
    // of 0 leaves the default 19240 but still takes the channels. A header that fails the check is
    // dropped whole: "many-channels.RAW" has a usable period of 50, yet its rate stays 19240.
    const Case cases[] = {
        {"five.RAW", Header("1001", 128, 5, 50) + QByteArray(100, '\0'), 5, 20000, false},
        {"generated-five.RAW", Generated(5, Form::Current), 5, 40000, false},
        {"four-unused.RAW", Header("1001", 128, 4, 25, "UNUSED") + QByteArray(100, '\0'), 3, 40000, false},
        {"six-unused.RAW", Header("1001", 128, 6, 25, sixNames) + QByteArray(100, '\0'), 6, 40000, true},
        {"no-period.RAW", Header("1001", 128, 5, 0) + QByteArray(100, '\0'), 5, 19240, false},
        // The header's own numbers are checked: a header longer than the file, or 99 channels.
        {"long-header.RAW", Header("1001", 64, 5, 50).replace(8, 4, "9000") + QByteArray(10, '\0'), 6, 19240, false},
        {"many-channels.RAW", Header("1001", 128, 99, 50) + QByteArray(100, '\0'), 6, 19240, false},
        {"headerless.RAW", Generated(5, Form::None), 6, 19240, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CZarvoRunDriverDetachedOlder run(EZarvoOlderForm::Quantitation);
        // Side scatter is switched on first, so finding it off after Initialize can only come from
        // the recording. The path too must be set before Initialize, which reads the header.
        run.SetSideScatterState(true);
        run.SetPlaybackPath(Write(c.name, c.bytes));
        EXPECT_EQ(run.Initialize(), 0);
        EXPECT_EQ(run.GetSupportedNumChannels(), c.channels);
        EXPECT_EQ(run.GetRawDataRate(), c.rate);
        EXPECT_EQ(!run.CanUseSideScatter(), c.sideScatter);
    }
}
} // namespace
