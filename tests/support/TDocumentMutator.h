// Mutations of a stored document for the fuzz tests: a few random steps, each changing a byte, cutting or
// copying a stretch, inserting one of the caller's hostile pieces, or turning a digit into a large or
// negative number. The same random engine gives the same documents.
#pragma once

#include <QByteArray>

#include <random>
#include <span>

struct TDocumentMutator
{
    std::span<const char* const> pieces;
    int longestCut = 30;
    int longestCopy = 60;
    const char* negative = "-1";

    QByteArray operator()(QByteArray bytes, std::mt19937& random) const
    {
        const int steps = 1 + int(random() % 4);
        for (int step = 0; step < steps && !bytes.isEmpty(); ++step)
        {
            const int at = int(random() % bytes.size());
            switch (random() % 5)
            {
            case 0:
                bytes[at] = char(random() % 256);
                break;
            case 1:
                bytes.remove(at, 1 + int(random() % unsigned(longestCut)));
                break;
            case 2:
                bytes.insert(at, bytes.mid(int(random() % bytes.size()), 1 + int(random() % unsigned(longestCopy))));
                break;
            case 3:
                bytes.insert(at, pieces[random() % pieces.size()]);
                break;
            default:
            {
                const int digit = int(bytes.indexOf(QByteArray::number(int(random() % 10)), at));
                if (digit >= 0)
                    bytes.replace(digit, 1, random() % 2 ? negative : "4294967296");
                break;
            }
            }
        }
        return bytes;
    }
};
