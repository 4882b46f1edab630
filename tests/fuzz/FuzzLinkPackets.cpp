// The companion program's "ZRVQ" packets cut from its socket's byte stream, the stream arriving in pieces.
// A packet taken must be whole and within the protocol's limits.
#include "ZarvoFuzz.h"

#include "acq/TAcqLinkReader.h"

#include <QtEndian>

#include <cstdio>
#include <cstdlib>

namespace
{
// Builds packets for the seeds and replays each input to a TAcqLinkReader in pieces, draining the
// reader after every piece. Two running totals, bytes delivered and bytes taken, tie the checks
// together: whatever was taken or is still pending must have arrived.
QByteArray Packet(qint16 command, const QByteArray& data)
{
    QByteArray packet("ZRVQ");
    char word[2];
    // Header layout: the mark at 0, the data length at 4, four bytes at 6 and the command at 10,
    // 12 bytes in all before the data.
    qToLittleEndian<qint16>(qint16(data.size()), word);
    packet.append(word, 2);
    packet.append("\1\2\3\4", 4);
    qToLittleEndian<qint16>(command, word);
    packet.append(word, 2);
    return packet + data;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "link reader: %s\n", what);
    // Aborting makes the fuzzer keep the input as a crash.
    std::abort();
}
} // namespace

void ZarvoFuzzSeeds()
{
    ZarvoFuzz::WriteSeed(QStringLiteral("load.bin"), Packet(1, "/tmp/run1.zwl"));
    ZarvoFuzz::WriteSeed(QStringLiteral("status_abort.bin"), Packet(10, {}) + Packet(6, {}));
    // The length is given because of the zero byte inside: 5 + 1 + 12 = 18.
    ZarvoFuzz::WriteSeed(QStringLiteral("run.bin"), Packet(5, QByteArray("BC123\0/tmp/out.fcs", 18)));
}

// The first byte sets the size of the pieces the rest arrives in.
void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    // Between 1 and 64, so the loop below always advances; a first byte of 130 gives pieces of 3.
    const size_t piece = 1 + data[0] % 64;
    TAcqLinkReader reader;
    qint64 delivered = 0, taken = 0;
    for (size_t at = 1; at < size; at += piece)
    {
        const size_t length = std::min(piece, size - at);
        reader.append(reinterpret_cast<const char*>(data + at), qint64(length));
        delivered += qint64(length);
        // One piece can complete several packets, so the reader is asked until it has neither a
        // packet nor a bad header to report.
        for (;;)
        {
            TAcqLinkReader::Packet packet;
            const TAcqLinkReader::Result result = reader.next(packet);
            if (result == TAcqLinkReader::Result::Packet)
            {
                if (packet.header.size() != TAcqLinkReader::kHeaderSize || !packet.header.startsWith("ZRVQ"))
                    Fail("a packet without its header");
                if (packet.data.size() > TAcqLinkReader::kMaxDataSize)
                    Fail("a packet larger than the protocol allows");
                if (packet.data.size() != qFromLittleEndian<qint16>(packet.header.constData() + 4))
                    Fail("a packet whose data is not the length its header gives");
                taken += packet.header.size() + packet.data.size();
            }
            else if (result == TAcqLinkReader::Result::BadHeader)
                taken += TAcqLinkReader::kHeaderSize;
            else
                break;
        }
        if (taken + reader.pending() > delivered)
            Fail("more bytes taken than arrived");
    }
}
