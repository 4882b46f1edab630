// An FCS file: a chain of FCS 2.0/3.0 data sets, indexed on open, with the keyword table of the data set
// parsed last, positioning for appends and the FCS 2.0 export with 16-bit integer DATA.
#pragma once

#include "files/CZarvoFile.h"
#include "files/ZarvoFcsFormat.h"
#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

class ZARVO_EXPORT CZarvoFCSFile : public CZarvoFile
{
public:
    // Keywords compare by their upper-case forms; each entry keeps the keyword as it was read.
    struct ZARVO_EXPORT KeywordLess
    {
        bool operator()(const QString& a, const QString& b) const;
    };
    using KeywordTable = std::map<QString, QString, KeywordLess>;

    CZarvoFCSFile();
    ~CZarvoFCSFile() override;

    // Tolerances for files of other programs; they apply to the next Open or read.
    void SetReadOptions(const ZarvoFcsFormat::ReadOptions& options) { m_Options = options; }
    const ZarvoFcsFormat::ReadOptions& GetReadOptions() const { return m_Options; }

    // Indexes the chain for ZarvoRead and ZarvoAppend. 0; 1 open failed or the chain breaks (the data sets
    // before the break stay indexed); 4 unknown mode; 6 a data set that is not a sound FCS data set.
    int Open(const QString& path, ZarvoAccessMode mode, bool settingsFile = false);
    bool isSettingsFile() const { return m_bSettingsFile; }
    // The file name without folder and last extension.
    void GetFileName(QString& name) const;
    static bool isSeparatorChar(QChar c);

    // Data set indexes outside 0..count-1 throw std::out_of_range.
    int GetNumDatasets() const { return int(m_Offsets.size()); }
    int SeekToDataset(int index);
    int GetDatasetOffset(int index, qint64& offset) const;
    // Bytes from the HEADER to the last byte of the TEXT, DATA or ANALYSIS segment, whichever is last. 0
    // or 6.
    int GetDatasetSize(int index, qint64& size);
    // Parses the data set's TEXT into the keyword table, which is emptied first. 0 or 6.
    int ParseDataset(int index);
    // 0 found; 1 table empty (value untouched); 3 not present (value emptied).
    int GetKeywordValue(const QString& keyword, QString& value) const;
    const KeywordTable& GetKeywords() const { return m_Keywords; }
    // The delimiter of the data set parsed last.
    char GetDelimiter() const { return m_cDelimiter; }
    // The data set's segments, checked against the file (DATA from the HEADER or $BEGINDATA/$ENDDATA). 0
    // or 6.
    int GetDatasetLayout(int index, ZarvoFcsFormat::DatasetLayout& layout);
    // Why the last Open or read gave 1 or 6.
    const QString& GetLastProblem() const { return m_strProblem; }

    // Records where the next data set goes (after the last one's last segment) and moves there. 0 or 6.
    int PrepareToAppendDataset();
    // Writes keywords right behind the TEXT of the data set whose HEADER (header) is at start and moves the
    // HEADER's TEXT end behind them. 0, or 1 (nothing written) when the HEADER could not name that end.
    int AppendToText(qint64 start, const ZarvoFcsFormat::Header& header, const QByteArray& keywords);

    // Writes the data set as <base>_<counter>.FCS in FCS 2.0 with 16-bit DATA, optionally without one
    // parameter (0-based, -1 for none). 0, or 1 when the data set cannot be converted or the file exists.
    int ExportFCS20(int index, const QString& baseName, int leaveOutParameter);

    // The TEXT of the data set at the HEADER offset, without its first byte (the delimiter). 0 or 6.
    int GetTextBuffer(qint64 headerOffset, QByteArray& text, char& delimiter);

private:
    bool OffsetOf(int index, qint64& offset) const;
    int ReadText(qint64 offset, qint64 fileSize, ZarvoFcsFormat::Header& header, QByteArray& text,
                 char& delimiter);
    int ReadDataset(qint64 offset, ZarvoFcsFormat::DatasetLayout* layout,
                    std::vector<ZarvoFcsFormat::TextPair>& pairs);
    void FillKeywordTable(const std::vector<ZarvoFcsFormat::TextPair>& pairs);
    int Problem(int result, const QString& reason);

    ZarvoFcsFormat::ReadOptions m_Options;
    KeywordTable m_Keywords;
    std::vector<qint64> m_Offsets;
    bool m_bSettingsFile = false;
    char m_cDelimiter = '/';
    QString m_strProblem;
};
