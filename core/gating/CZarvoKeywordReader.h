// The keywords of one data set, from its TEXT or from a file's keyword table, with checked readings of
// their values.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <functional>
#include <vector>

class CZarvoFCSFile;

class ZARVO_EXPORT CZarvoKeywordReader
{
public:
    // The TEXT of the FCS 3.0 data set whose HEADER is at the file's position. 0; 1 for any other version,
    // a HEADER or TEXT that does not fit the file, or content after the TEXT's last delimiter.
    int Load(CZarvoFCSFile* file);
    // read(reader, index + 1) over the TEXT loaded at the file's position, for the list's object at `index`.
    // 1 for an index below 0 or a TEXT that does not load.
    static int ReadAtPosition(CZarvoFCSFile* file, int index,
                              const std::function<int(const CZarvoKeywordReader&, int n)>& read);
    // The keyword table of the data set the file parsed last.
    void LoadTable(const CZarvoFCSFile& file);
    void Clear();

    // The value of the first keyword equal regardless of letter case; null when absent.
    const QByteArray* Find(QByteArrayView keyword) const;

    // Decimal with an optional minus sign and blanks around it, within int.
    static bool ToInt(QByteArrayView text, int& value);
    // An optional "0x", then 1 to 8 hexadecimal digits.
    static bool ToHex(QByteArrayView text, quint32& value);
    static bool ToFloat(QByteArrayView text, float& value);
    // Exactly count numbers separated by ",".
    static bool ToFloats(QByteArrayView text, int count, float* values);
    // Latin-1; a lone blank stands for the empty text (see CZarvoKeywordWriter).
    static QString ToName(QByteArrayView text);

private:
    void Add(const QByteArray& keyword, const QByteArray& value);

    std::vector<QByteArray> m_Values;
    QHash<QByteArray, int> m_Index; // upper-case keyword -> value
};
