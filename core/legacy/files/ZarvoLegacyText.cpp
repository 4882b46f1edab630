/*
 * Turns numbers, dates and outside texts into the bytes the legacy files hold, and appends them to
 * a file. UpperDate builds on Format, which does its work under a C locale set for the calling
 * thread; the cell and FCS functions are single passes that return a new string. The appending
 * functions seek to the file's end first, and AppendWhole alone turns the file class's exception
 * into a return value.
 */
#include "legacy/files/ZarvoLegacyText.h"

#include "files/CZarvoFile.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace ZarvoLegacyText
{
namespace
{
// The C locale for this thread while formatting: the host may have set another one.
class CLocale
{
public:
    CLocale()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        // uselocale changes the calling thread only. The locale object is made once and kept; if
        // that fails, m_previous stays null and the destructor restores nothing.
        m_previous = c ? uselocale(c) : locale_t(nullptr);
    }
    ~CLocale()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;

private:
    locale_t m_previous = nullptr;
};
} // namespace

std::string Format(const char* format, ...)
{
    CLocale locale;
    char small[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so the second pass needs a copy taken before it.
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    // A formatting error gives an empty text. The length leaves out the terminating null, so 255
    // characters still fit in small and 256 take the second pass.
    if (length < 0)
        text.clear();
    else if (size_t(length) < sizeof small)
        text.assign(small, size_t(length));
    else
    {
        text.resize(size_t(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, copy);
        text.resize(size_t(length));
    }
    va_end(copy);
    return text;
}

std::string UpperDate(const std::tm& time)
{
    static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // A month outside 0 to 11 is written as JAN instead of reading past the table.
    const int month = time.tm_mon >= 0 && time.tm_mon < 12 ? time.tm_mon : 0;
    return Format("%02d-%s-%04d", time.tm_mday, kMonths[month], time.tm_year + 1900);
}

QByteArray CodePage(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(c.unicode() < 0x100 ? char(c.unicode()) : '?');
    return bytes;
}

std::string CleanCell(const std::string& text)
{
    std::string cell;
    cell.reserve(text.size() + 1);
    for (const char c : text)
    {
        if (c == '\r' || c == '\n')
            continue;
        cell.push_back(c == ',' ? ';' : c);
    }
    // Tested on the finished cell: in "\r=1" the "=" only comes first once the CR is dropped, and
    // the result is "'=1".
    if (!cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@'))
        cell.insert(cell.begin(), '\'');
    return cell;
}

std::string TextCell(const std::string& text)
{
    std::string cell = "=\"";
    cell.reserve(text.size() + 3);
    for (const char c : text)
    {
        if (c == '\r' || c == '\n')
            continue;
        cell.push_back(c == ',' ? ';' : c == '"' ? '\'' : c);
    }
    cell.push_back('"');
    return cell;
}

std::string Line(const std::string& text)
{
    return text + "\r\n";
}

std::string EscapeFcs(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        escaped.push_back(c);
        if (c == '/')
            escaped.push_back('/');
    }
    return escaped;
}

std::string UnescapeFcs(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        plain.push_back(text[i]);
        // Skips the second slash of a pair: "a//b" gives "a/b", and a lone slash is kept.
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/')
            ++i;
    }
    return plain;
}

bool WriteHeaderIfEmpty(CZarvoFile& file, const std::string& header)
{
    if (file.GetLength() != 0)
        return false;
    Append(file, header);
    return true;
}

void Append(CZarvoFile& file, const std::string& text)
{
    file.SeekToEnd();
    file.WriteBlock(text.data(), quint32(text.size()));
}

bool AppendWhole(CZarvoFile& file, const std::string& header, const std::string& text)
{
    qint64 before = -1;
    try
    {
        before = file.SeekToEnd();
        const std::string whole = before == 0 ? header + text : text;
        file.WriteBlock(whole.data(), quint32(whole.size()));
        return true;
    }
    catch (const CZarvoFileException&)
    {
        // before is still -1 when the seek itself failed; nothing was written then and nothing is
        // cut.
        if (before >= 0 && file.SetLength(before))
        {
            try
            {
                file.SeekToEnd();
            }
            catch (const CZarvoFileException&)
            {
            }
        }
        return false;
    }
}
} // namespace ZarvoLegacyText
