// The persistent-settings image: CRC against independent computations, decoding and the serial field.
#include "UsbTestRig.h"

#include "drivers/plate/CZarvoTivan96SettingsImage.h"
#include "sim/plate/CZarvoSimSettingsImage.h"

#include <QRandomGenerator>

#include <cstring>

namespace
{
using Image = CZarvoTivan96SettingsImage;

QByteArray DefaultImage()
{
    // Zeroing the buffer first means that a byte FillDefault leaves alone reads as 0 on every run.
    QByteArray image(512, '\0');
    Image::FillDefault(reinterpret_cast<unsigned char*>(image.data()));
    return image;
}

int StoredCrc(const QByteArray& image)
{
    // The CRC is stored high byte first: 0x31 at 510 and 0xC3 at 511 give 0x31C3. Without the
    // quint8 casts, a char of 0x80 or more could be sign-extended and the OR would set all the
    // upper bits.
    return (static_cast<quint8>(image[510]) << 8) | static_cast<quint8>(image[511]);
}
} // namespace

// The driver's table CRC, the simulator's bit-by-bit CRC and Python's crc_hqx agree on bytes 0 to 509.
TEST(SettingsImage, CrcAgreesWithIndependentComputations)
{
    QList<QByteArray> images{DefaultImage(), CZarvoSimSettingsImage::Build(ZarvoSimInstrumentSettings()),
                             QByteArray(512, '\xFF'), QByteArray(512, '\0')};
    // The fixed seed yields the same four random images on each run, so a mismatch can be
    // reproduced.
    QRandomGenerator random(20240917);
    for (int i = 0; i < 4; ++i)
    {
        QByteArray image(512, '\0');
        for (char& c : image)
            c = static_cast<char>(random.bounded(256));
        images << image;
    }
    QByteArray all;
    // The images are joined so that one Python call covers them all, with one CRC per 510-byte
    // slice. Bytes 510 and 511 stay out because they hold the CRC itself.
    for (const QByteArray& image : images)
        all += image.left(510);
    const QList<int> python = PythonCrcHqxEach(all, 510);
    // This failure is not fatal: the loop below still compares the driver with the simulator, and
    // its size test keeps python[i] in range when the list is short.
    if (python.size() != images.size())
        ADD_FAILURE() << "Python's binascii is needed for the independent CRC";
    for (int i = 0; i < images.size(); ++i)
    {
        const QByteArray& image = images[i];
        const unsigned crc = Image::ComputeCRC(reinterpret_cast<const unsigned char*>(image.constData()));
        EXPECT_EQ(crc, CZarvoSimSettingsImage::Crc16(image.left(510)));
        if (i < python.size())
        {
            EXPECT_EQ(static_cast<int>(crc), python[i]);
        }
    }
    // The check itself is sound: the standard check value of CRC-16/XMODEM.
    EXPECT_EQ(PythonCrcHqx("123456789"), 0x31C3);
}

TEST(SettingsImage, CheckNeedsTheCrcAndTheTag)
{
    QByteArray good = CZarvoSimSettingsImage::Build(ZarvoSimInstrumentSettings());
    // The image is taken by value and data() detaches it, so the CRC that CheckImage writes back
    // lands in a copy and neither good nor bad changes.
    auto check = [](QByteArray image) { return Image::CheckImage(reinterpret_cast<unsigned char*>(image.data())); };
    EXPECT_TRUE(check(good));
    const struct
    {
        const char* name;
        int offset;
        // An XOR mask, not a replacement value; 0 stands for the mask 0x01. As no mask is zero,
        // each row really changes its byte.
        char value;
    } damage[] = {{"CRC high byte", 510, 0}, {"CRC low byte", 511, 0}, {"data byte", 300, 0x55},
                  {"tag length", 416, 5},     {"tag letter", 418, 'F'}, {"tag digit", 419, '1'}};
    for (const auto& d : damage)
    {
        QByteArray bad = good;
        bad[d.offset] = static_cast<char>(bad[d.offset] ^ (d.value ? d.value : 0x01));
        // With the CRC made right again, only the tag can cause the refusal. The other rows keep
        // the old CRC, so there the CRC must catch the damage.
        if (d.offset >= 416 && d.offset < 420)
            CZarvoSimSettingsImage::Stamp(bad); // a correct CRC over a wrong tag
        EXPECT_FALSE(check(bad)) << d.name;
    }
    // The check writes the computed CRC back.
    QByteArray stale = good;
    // Comparing the whole image afterwards also shows that the check alters nothing but the CRC.
    stale[511] = static_cast<char>(stale[511] ^ 0xFF);
    Image::CheckImage(reinterpret_cast<unsigned char*>(stale.data()));
    EXPECT_EQ(stale, good);
}

TEST(SettingsImage, DefaultImageIsWellFormed)
{
    QByteArray image = DefaultImage();
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.constData());
    // Byte 416 is the tag's length and four characters follow. The literal is split because E is a
    // hex digit and would otherwise be read as part of the \x04 escape.
    EXPECT_EQ(image.mid(416, 5), QByteArray("\x04" "EE02", 5));
    EXPECT_NEAR(Image::FlowConstant(bytes), 0.118, 1e-6);
    EXPECT_EQ(bytes[476], 17);
    EXPECT_EQ(Image::SerialNumber(bytes, 512), "ZRV0100000");
    EXPECT_EQ(StoredCrc(image), static_cast<int>(CZarvoSimSettingsImage::Crc16(image.left(510))));
}

// The length byte is the instrument's: it can claim up to 255 characters, the field holds 12.
TEST(SettingsImage, SerialNumberStaysInsideItsField)
{
    QByteArray image = DefaultImage();
    // The 26 letters fill bytes 478 to 503, well past the 12-byte field, so reading too far would
    // show up as an M after the L.
    std::memcpy(image.data() + 478, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26);
    const struct
    {
        int lengthByte;
        long imageLength;
        // The shortest limit wins: the length byte, the 12-byte field or the end of the image. An
        // image of 483 bytes leaves 483 - 478 = 5 characters, and one of 100 bytes ends before the
        // field starts.
        const char* serial;
    } cases[] = {{0, 512, ""},   {5, 512, "ABCDE"}, {12, 512, "ABCDEFGHIJKL"}, {13, 512, "ABCDEFGHIJKL"},
                 {255, 512, "ABCDEFGHIJKL"}, {10, 483, "ABCDE"}, {10, 100, ""}};
    for (const auto& c : cases)
    {
        image[477] = static_cast<char>(c.lengthByte);
        EXPECT_EQ(Image::SerialNumber(reinterpret_cast<const unsigned char*>(image.constData()), c.imageLength),
                  QString::fromLatin1(c.serial))
            << c.lengthByte << " " << c.imageLength;
    }
}

TEST(SettingsImage, ChannelsAndModelByInstrumentType)
{
    const struct
    {
        int type;
        int option;
        // Decides the channels when the type is 0: 618 gives 3, 620 gives 4 and 650 gives no
        // answer. With type 11 the same 705 that means 8 for type 0 yields 3.
        int dsp;
        // 99 is the value the variable starts with below, so it marks rows where the call must
        // leave the count alone.
        int channels;
        int vimo2; // -1 unchanged
    } cases[] = {
        {11, 0, 705, 3, -1}, {12, 0, 705, 4, -1}, {13, 0, 705, 5, -1}, {14, 0, 705, 6, -1},
        {15, 0, 705, 8, 0},  {15, 1, 705, 14, 0}, {16, 0, 705, 8, 1},  {16, 2, 705, 14, 1},
        {17, 0, 705, 14, 0}, {18, 0, 705, 14, 1}, {0, 0, 600, 3, -1},  {0, 0, 618, 3, -1},
        {0, 0, 620, 4, -1},  {0, 0, 698, 6, -1},  {0, 0, 705, 8, -1},  {0, 0, 1000, 8, -1},
        {0, 0, 650, 99, -1}, {19, 0, 700, 99, -1},
    };
    for (const auto& c : cases)
    {
        ZarvoSimInstrumentSettings settings;
        settings.instrumentType = c.type;
        settings.channelOption = c.option;
        const QByteArray image = CZarvoSimSettingsImage::Build(settings);
        // Both starting values are needed to tell an untouched flag from one set to false;
        // starting from false alone, the two would look the same.
        for (const bool before : {false, true})
        {
            int channels = 99;
            bool vimo2 = before;
            Image::ChannelsAndModel(reinterpret_cast<const unsigned char*>(image.constData()), c.dsp, channels, vimo2);
            EXPECT_EQ(channels, c.channels) << "type " << c.type << " dsp " << c.dsp;
            EXPECT_EQ(vimo2, c.vimo2 < 0 ? before : c.vimo2 == 1) << "type " << c.type;
        }
    }
}
