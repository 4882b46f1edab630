// The companion's packet reader: packets cut into writes anywhere or written together, bad starts and
// lengths the channel has no room for; and random streams cut at random points read exactly as a plain parse
// of the whole stream reads them.
#include "TAcqLinkPackets.h"

#include "acq/TAcqLinkReader.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace TAcqLinkPackets;

// What the reader gives, as text: "P<command>:<data size>", "B" for a bad start, "L" for a bad length.
struct Outcome
{
    std::vector<std::string> items;
    bool operator==(const Outcome& other) const { return items == other.items; }
};

void drain(TAcqLinkReader& reader, Outcome& out, std::vector<QByteArray>* data = nullptr)
{
    TAcqLinkReader::Packet p;
    // Every call either takes bytes or stops: more calls than 12-byte blocks would mean the reader spins.
    const qint64 bound = reader.pending() / TAcqLinkReader::kHeaderSize + 2;
    for (qint64 calls = 0;; ++calls)
    {
        ASSERT_LE(calls, bound) << "the reader does not stop";
        const TAcqLinkReader::Result result = reader.next(p);
        if (result == TAcqLinkReader::Result::NeedMore)
            return;
        if (result == TAcqLinkReader::Result::BadLength)
        {
            if (out.items.empty() || out.items.back() != "L")
                out.items.push_back("L");
            return;
        }
        if (result == TAcqLinkReader::Result::BadHeader)
        {
            out.items.push_back("B");
            continue;
        }
        out.items.push_back("P" + std::to_string(p.command) + ":" + std::to_string(p.data.size()));
        if (data)
            data->push_back(p.data);
    }
}

Outcome readInChunks(const QByteArray& stream, const std::vector<qsizetype>& cuts, std::vector<QByteArray>* data = nullptr)
{
    TAcqLinkReader reader;
    Outcome out;
    qsizetype start = 0;
    for (qsizetype cut : cuts)
    {
        reader.append(stream.constData() + start, cut - start);
        drain(reader, out, data);
        start = cut;
    }
    reader.append(stream.constData() + start, stream.size() - start);
    drain(reader, out, data);
    return out;
}

// The stream parsed whole, independently of the reader.
Outcome parseWhole(const QByteArray& s)
{
    Outcome out;
    qsizetype at = 0;
    while (s.size() - at >= 12)
    {
        if (s.mid(at, 4) != "ZRVQ")
        {
            out.items.push_back("B");
            at += 12;
            continue;
        }
        const int n = qint16(quint16(quint8(s[at + 4])) | quint16(quint8(s[at + 5])) << 8);
        if (n < 0 || n > 1024)
        {
            out.items.push_back("L");
            break;
        }
        if (s.size() - at < 12 + n)
            break;
        const int command = qint16(quint16(quint8(s[at + 10])) | quint16(quint8(s[at + 11])) << 8);
        out.items.push_back("P" + std::to_string(command) + ":" + std::to_string(n));
        at += 12 + n;
    }
    return out;
}

TEST(AcqLinkReader, APacketSplitOverTwoWritesIsTakenWhenItsDataArriveAndTheNextReadsNormally)
{
    const QByteArray first = packet(1, QByteArray("C:\\lists\\plate.xml\0", 19));
    const QByteArray stream = first + packet(7, {});
    // Cut inside the header, right after it, and inside the data.
    for (qsizetype cut : {qsizetype(5), qsizetype(12), qsizetype(20)})
    {
        std::vector<QByteArray> data;
        const Outcome out = readInChunks(stream, {cut}, &data);
        EXPECT_EQ(out.items, (std::vector<std::string>{"P1:19", "P7:0"})) << "cut at " << cut;
        ASSERT_EQ(data.size(), 2u);
        EXPECT_EQ(data[0], first.mid(12));
    }
}

TEST(AcqLinkReader, TwoPacketsInOneWriteAreBothTaken)
{
    TAcqLinkReader reader;
    const QByteArray both = packet(7, {}) + packet(5, QByteArray("bc\0/x\0", 6));
    reader.append(both.constData(), both.size());
    TAcqLinkReader::Packet p;
    ASSERT_EQ(reader.next(p), TAcqLinkReader::Result::Packet);
    EXPECT_EQ(p.command, 7);
    EXPECT_EQ(p.header, both.left(12));
    ASSERT_EQ(reader.next(p), TAcqLinkReader::Result::Packet);
    EXPECT_EQ(p.command, 5);
    EXPECT_EQ(p.data, QByteArray("bc\0/x\0", 6));
    EXPECT_EQ(reader.next(p), TAcqLinkReader::Result::NeedMore);
    EXPECT_EQ(reader.pending(), 0);
}

TEST(AcqLinkReader, ABadStartDropsTwelveBytesAndTheNextTwelveAreTheNextHeader)
{
    const QByteArray bad = QByteArray("ZRVX") + int16(4) + "abcd" + int16(7);
    const Outcome out = readInChunks(bad + packet(7, {}) + packet(-3, {}), {});
    EXPECT_EQ(out.items, (std::vector<std::string>{"B", "P7:0", "P-3:0"}));
}

TEST(AcqLinkReader, ALengthWithoutRoomEndsTheStreamAndAResetStartsAgain)
{
    const struct
    {
        int length;
        bool accepted;
    } cases[] = {{-1, false}, {-32768, false}, {1025, false}, {32767, false}, {1024, true}, {0, true}};
    for (const auto& c : cases)
    {
        TAcqLinkReader reader;
        const QByteArray stream = packet(7, QByteArray(c.accepted ? c.length : 0, 'x'), c.length) + packet(7, {});
        reader.append(stream.constData(), stream.size());
        TAcqLinkReader::Packet p;
        if (c.accepted)
        {
            ASSERT_EQ(reader.next(p), TAcqLinkReader::Result::Packet) << c.length;
            EXPECT_EQ(p.data.size(), c.length);
            continue;
        }
        EXPECT_EQ(reader.next(p), TAcqLinkReader::Result::BadLength) << c.length;
        // Nothing behind it is taken, nor what comes later.
        reader.append(stream.constData(), stream.size());
        EXPECT_EQ(reader.next(p), TAcqLinkReader::Result::BadLength);
        reader.reset();
        const QByteArray next = packet(2, {});
        reader.append(next.constData(), next.size());
        ASSERT_EQ(reader.next(p), TAcqLinkReader::Result::Packet);
        EXPECT_EQ(p.command, 2);
    }
}

// Streams of valid packets, bad starts and now and then a bad length, and streams of plain noise, each cut
// into writes at random points: the reader takes what a parse of the whole stream takes, in order.
TEST(AcqLinkReader, RandomStreamsCutAnywhereReadAsTheWholeStreamParses)
{
    std::mt19937 random(20261219);
    const auto below = [&random](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 400; ++round)
    {
        QByteArray stream;
        if (round % 4 == 3)
        {
            // Noise, with "ZRVQ" planted now and then so that some headers are read with random lengths.
            const int size = below(3000);
            for (int i = 0; i < size; ++i)
                stream.append(char(below(256)));
            for (int planted = below(4); planted > 0 && stream.size() > 16; --planted)
                stream.replace(below(int(stream.size()) - 12), 4, "ZRVQ");
        }
        else
        {
            for (int items = below(12); items > 0; --items)
            {
                const int kind = below(20);
                if (kind < 14)
                {
                    const int length = below(3) == 0 ? below(1025) : below(24);
                    QByteArray data;
                    for (int i = 0; i < length; ++i)
                        data.append(char(below(256)));
                    stream += packet(below(16) - 2, data);
                }
                else if (kind < 19)
                {
                    QByteArray noise;
                    noise.append(char('A' + below(25))); // never a "Z": the block cannot start a header
                    for (int i = 1; i < 12; ++i)
                        noise.append(char(below(256)));
                    stream += noise;
                }
                else
                {
                    stream += packet(7, {}, below(2) ? 1025 + below(30000) : -1 - below(30000));
                }
            }
            // Half a packet at the end now and then.
            if (below(3) == 0)
                stream += packet(7, "abc").left(below(15));
        }
        std::vector<qsizetype> cuts;
        for (int i = below(8); i > 0 && stream.size() > 1; --i)
            cuts.push_back(1 + below(int(stream.size()) - 1));
        std::sort(cuts.begin(), cuts.end());
        EXPECT_EQ(readInChunks(stream, cuts).items, parseWhole(stream).items) << "round " << round;
    }
}
} // namespace
