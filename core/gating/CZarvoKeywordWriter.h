// Keyword pairs composed for a data set's TEXT, escaped for its delimiter, and their append to the data set.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class CZarvoFCSFile;

class ZARVO_EXPORT CZarvoKeywordWriter
{
public:
    // The data set whose HEADER is at the file's position, as an append needs it.
    struct Target
    {
        qint64 start = 0;
        qint64 textEnd = 0;
        char delimiter = '/';
    };

    explicit CZarvoKeywordWriter(char delimiter = '/');

    char Delimiter() const { return m_cDelimiter; }
    const QByteArray& Text() const { return m_Text; }

    void Add(QByteArrayView keyword, QByteArrayView value);
    // Latin-1, as every TEXT of the suite.
    void Add(QByteArrayView keyword, const QString& value);
    void AddInt(QByteArrayView keyword, qint64 value);
    // "0x" and lower-case digits.
    void AddHex(QByteArrayView keyword, quint32 value);

    static QByteArray Int(qint64 value);
    static QByteArray Hex(quint32 value);
    // Fixed point with the given decimals in the C locale ("%.5f").
    static QByteArray Fixed(double value, int decimals);
    // count values in fixed point, separated by ",".
    static QByteArray FixedList(const float* values, int count, int decimals = 5);
    // prefix + n + suffix, e.g. "ZRV$R" 3 "S".
    static QByteArray Key(const char* prefix, int n, const char* suffix);

    // 0, or 1 when the position holds no FCS 2.0/3.0 HEADER whose TEXT lies in the file and ends with its
    // delimiter. With createWhenEmpty, a position at the end of the file first gets a HEADER and an empty
    // TEXT.
    static int OpenTarget(CZarvoFCSFile* file, bool createWhenEmpty, Target& target);
    // Writes text behind the TEXT and the new TEXT end into the HEADER, leaving the file behind HEADER byte
    // 25. 0, or 1 with nothing written when the TEXT would end beyond what a HEADER field holds.
    static int AppendToText(CZarvoFCSFile* file, const Target& target, const QByteArray& text);
    // Writes what compose adds for the list's object at `index` (keys numbered index + 1) at the file's
    // position, escaped for the byte before it (the delimiter ending the TEXT written so far). 0, or 1 with
    // nothing written for an index below 0 or a position without a byte before it.
    static int WriteAtPosition(CZarvoFCSFile* file, int index,
                               const std::function<void(CZarvoKeywordWriter&, int n)>& compose);

private:
    QByteArray Escaped(QByteArrayView text) const;

    char m_cDelimiter;
    QByteArray m_Text;
};
