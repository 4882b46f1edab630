// The typed stream of binary worklist files: little-endian, no padding; a Boolean is a 16-bit word, a
// String a signed 32-bit byte count and that many Latin-1 bytes.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

// Raised by the reader: "Wrong version" for a foreign header; a damaged file gets a message of its own.
class EBinReaderError : public std::runtime_error
{
public:
    explicit EBinReaderError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// Raised when a write does not reach the stream whole.
class EBinWriterError : public std::runtime_error
{
public:
    explicit EBinWriterError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class TBinWriter
{
public:
    // Takes the stream over and writes the header at once.
    explicit TBinWriter(std::unique_ptr<QIODevice> stream);
    virtual ~TBinWriter();
    TBinWriter(const TBinWriter&) = delete;
    TBinWriter& operator=(const TBinWriter&) = delete;

    virtual void WriteHeader();
    virtual void WriteBuffer(const void* buffer, int64_t count);
    virtual void WriteBoolean(bool value);
    virtual void WriteInteger(int32_t value);
    virtual void WriteSmallInt(int16_t value);
    virtual void WriteDouble(double value);
    virtual void WriteString(const QString& value);

    QIODevice& Stream() { return *mStream; }

private:
    std::unique_ptr<QIODevice> mStream;
};

class TBinReader
{
public:
    // The longest String a worklist has any use for; a longer count marks a damaged file.
    static constexpr int32_t MaxStringBytes = 64 * 1024;

    // Takes the stream over and checks the header at once (EBinReaderError "Wrong version").
    explicit TBinReader(std::unique_ptr<QIODevice> stream);
    virtual ~TBinReader();
    TBinReader(const TBinReader&) = delete;
    TBinReader& operator=(const TBinReader&) = delete;

    virtual void ReadHeader();
    // Every read checks the bytes left first: a short file is an EBinReaderError, never garbage.
    virtual void ReadBuffer(void* buffer, int64_t count);
    virtual bool ReadBoolean();
    virtual int32_t ReadInteger();
    virtual int16_t ReadSmallInt();
    virtual double ReadDouble();
    virtual QString ReadString();

    // An Integer that must fit a byte field (0..255); what names the field goes into the error.
    uint8_t ReadByteInteger(const char* what);
    int64_t BytesLeft() const;

private:
    std::unique_ptr<QIODevice> mStream;
};

// The eight header bytes.
extern const char BinWorklistHeader[8];
