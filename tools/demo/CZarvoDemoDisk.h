// A disk that holds only so many more bytes, for demos and tests of a full disk: the free space the library
// is told shrinks with every block it writes, and a write beyond the limit fails as on a full disk.
#pragma once

#include <QCommandLineOption>
#include <QString>
#include <QtGlobal>

class QCommandLineParser;

#include <atomic>
#include <memory>

class CZarvoDemoDisk
{
public:
    // In force until destroyed.
    explicit CZarvoDemoDisk(qint64 bytes);
    ~CZarvoDemoDisk();
    CZarvoDemoDisk(const CZarvoDemoDisk&) = delete;
    CZarvoDemoDisk& operator=(const CZarvoDemoDisk&) = delete;

    qint64 FreeBytes() const { return m_pFree->load(); }

    // The tools' "--disk-bytes" test switch.
    static QCommandLineOption Option();
    // The disk the switch asks for, or none when it is not given; false with a message for a bad count.
    static bool FromOption(const QCommandLineParser& parser, std::unique_ptr<CZarvoDemoDisk>& disk,
                           QString& error);

private:
    std::shared_ptr<std::atomic<qint64>> m_pFree;
};
