// The legacy library's FCS file: a chain of FCS 2.0/3.0 data sets linked by "$NEXTDATA", indexed on open,
// the keyword table of the data set parsed last (the suite's own data sets only), the position of the next
// data set to append and the numbered, read-only FCS 2.0 export of one data set. Files may come from
// anywhere: every offset is checked against the file's length before it is read or allocated, and no
// operation throws.
#pragma once

#include "files/CZarvoFile.h"
#include "files/ZarvoFcsFormat.h"
#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoFCSFile : public CZarvoFile
{
public:
    CZarvoFCSFile();
    ~CZarvoFCSFile() override;

    // Mode 0 read only, 1 create (truncating), 3 read and write without truncating (created when missing);
    // other modes 1. Modes 0 and 3 index a non-empty file. 0; 1 the file did not open, the chain breaks
    // (a missing, backward or too large "$NEXTDATA": the data sets before it stay indexed) or a read
    // failed; 6 a data set that is not FCS2.0/FCS3.0 or whose TEXT or DATA lies outside the file.
    int Open(const QString& fileName, int accessMode);
    int GetNumDatasets() const { return int(m_Offsets.size()); }
    // 6 out of range.
    int GetDatasetOffset(int index, qint64& offset) const;
    // 1 when the file is not open, 6 out of range.
    int SeekToDataset(int index);
    // Fills the keyword table from the data set's TEXT when it holds "ZRV$"; another program's data set
    // empties it (its queries answer 1). 0; 1 not open or a read failed; 6 out of range or not a data set.
    int ParseDataset(int index);
    // The keyword table: keyword to value, both exactly as the TEXT spells them (case-sensitive), the first
    // occurrence winning. 1 when the table is empty (value untouched); 0 with the value; 3 with an empty
    // value when absent.
    int GetKeywordValue(const QString& keyword, QString& value) const;
    // The table's pairs in TEXT order (a later repeat of a keyword included), as Latin-1 texts.
    void GetKeywords(std::vector<std::pair<std::string, std::string>>& pairs) const;
    // The number of keywords in the table.
    int GetKeywordCount() const { return m_KeywordCount; }
    // Indexes and moves to where the next data set goes: after the last one's DATA end, its "$ENDDATA"
    // when the HEADER says 0, its TEXT end without either, the file's end when none can be read; never
    // past the file's end. 0, or 1 when the file is not open or a file error.
    int PrepareToAppendDataset();
    // The data set's own "$ENDDATA" + 1 (1 without it). 0; 1 not open or a read failed; 6 out of range,
    // not a data set, or a size past the file's end.
    int GetDatasetSize(int index, qint64& size);
    // Writes the data set alone as <name without a last ".fcs">_<sample number "%04d">.FCS in FCS 2.0, its
    // float DATA as 16-bit integers (others unchanged), "$NEXTDATA" 0, read-only. 0; 6 out of range; 1
    // when the target exists (left alone), the data set lacks "$ENDDATA" or a ten-character "$NEXTDATA"
    // in its TEXT, its size runs past the file's end, or writing failed (nothing is left behind).
    int ExportFCS20(int index, const QString& fileName);

private:
    struct Text;
    int GetTextBuffer(qint64 offset, Text& text, bool layout = true);
    int ReadText(int index, Text& text, bool layout = true);
    int Index();
    int Export(int index, const QString& fileName);
    void ClearKeywords();
    void FillKeywords(std::vector<ZarvoFcsFormat::TextPair>&& pairs);
    const ZarvoFcsFormat::TextPair* FindKeyword(QByteArrayView keyword) const;

    // The parsed pairs in TEXT order and an open-addressing hash of the first pair of each keyword (-1:
    // free), rebuilt by every parse: data sets of the suite carry hundreds of keywords.
    std::vector<ZarvoFcsFormat::TextPair> m_Pairs;
    std::vector<int> m_Slots;
    int m_KeywordCount = 0;
    // The parsed TEXT's delimiter: a value that begins with it stands behind a blank.
    char m_Delimiter = '/';
    std::vector<qint64> m_Offsets;
};
} // namespace ZarvoLegacy
