// Checked little-endian reads of the binary worklist file, shared by the core's reader and the legacy one.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <limits>

// Every read checks the bytes left first; a text count is trusted only when it fits them and the reader's
// text bound.
class CZarvoBinaryReader
{
public:
    explicit CZarvoBinaryReader(const QByteArray& bytes,
                                qsizetype maxText = std::numeric_limits<qsizetype>::max())
        : m_p(bytes.constData()), m_left(bytes.size()), m_maxText(maxText)
    {
    }

    qsizetype Left() const { return m_left; }

    bool Bytes(void* out, qsizetype n)
    {
        if (n < 0 || n > m_left)
            return false;
        if (out)
            std::memcpy(out, m_p, size_t(n));
        m_p += n;
        m_left -= n;
        return true;
    }
    template <typename Integer> bool LittleEndian(Integer& value)
    {
        char raw[sizeof(Integer)];
        if (!Bytes(raw, sizeof(Integer)))
            return false;
        value = qFromLittleEndian<Integer>(raw);
        return true;
    }
    bool Int16(qint16& value) { return LittleEndian(value); }
    bool Int32(qint32& value) { return LittleEndian(value); }
    bool Double(double& value)
    {
        quint64 bits = 0;
        if (!LittleEndian(bits))
            return false;
        std::memcpy(&value, &bits, sizeof(value));
        return true;
    }
    bool Flag(bool& value)
    {
        qint16 raw = 0;
        if (!Int16(raw))
            return false;
        value = raw != 0;
        return true;
    }
    bool Text(QString& text)
    {
        qint32 count = 0;
        if (!Int32(count) || count < 0 || count > m_left || count > m_maxText)
            return false;
        text = QString::fromLatin1(m_p, count);
        m_p += count;
        m_left -= count;
        return true;
    }

private:
    const char* m_p;
    qsizetype m_left;
    qsizetype m_maxText;
};
