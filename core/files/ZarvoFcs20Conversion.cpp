#include "files/ZarvoFcs20Conversion.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace ZarvoFcsFormat
{
namespace
{
enum class ParameterClass
{
    Linear,
    Logarithmic,
    Plain
};

// By the end of the short name, in this order of precedence.
ParameterClass Classify(const QByteArray& name)
{
    if (name.endsWith("HLin"))
        return ParameterClass::Linear;
    if (name.endsWith("HLog") || name.endsWith("ALog"))
        return ParameterClass::Logarithmic;
    if (name.endsWith("-A") || name.endsWith("-W"))
        return ParameterClass::Linear;
    if (name.endsWith("L"))
        return ParameterClass::Logarithmic; // "PL" included: the logarithmic rule applies
    if (name.endsWith("P"))
        return ParameterClass::Linear;
    return ParameterClass::Plain;
}

double Scaled(double v, ParameterClass kind, bool scale10000)
{
    switch (kind)
    {
    case ParameterClass::Logarithmic:
        return v * 1023.0 * 0.25;
    case ParameterClass::Linear:
        return scale10000 ? v * 1023.0 / 10000.0 : v * 0.25;
    default:
        return scale10000 ? v / 10.0 : v;
    }
}

// FCS integers are unsigned: truncate towards zero and keep the result inside 16 bits instead of letting a
// negative or huge reading wrap around (NaN becomes 0).
quint16 ToUInt16(double v)
{
    // In this order NaN gives 0, and both compile to one instruction each.
    return quint16(std::min(65535.0, std::max(0.0, v)));
}

// "$P<n><suffix>" or "ZRV$PARAM<n>TYPE": the parameter number and the text around it, else 0.
int ParameterKeyword(const QByteArray& keyword, QByteArray& prefix, QByteArray& suffix)
{
    const QByteArray upper = keyword.toUpper();
    int digits;
    if (upper.startsWith("$P"))
        digits = 2;
    else if (upper.startsWith("ZRV$PARAM"))
        digits = 9;
    else
        return 0;
    int end = digits;
    while (end < keyword.size() && keyword[end] >= '0' && keyword[end] <= '9')
        ++end;
    if (end == digits || end - digits > 6)
        return 0;
    const QByteArray rest = upper.mid(end);
    if (digits == 9 ? rest != "TYPE" : rest.isEmpty())
        return 0;
    for (const char c : rest)
    {
        if (c < 'A' || c > 'Z')
            return 0;
    }
    prefix = keyword.left(digits);
    suffix = keyword.mid(end);
    return keyword.mid(digits, end - digits).toInt();
}

QByteArray Trimmed(const QByteArray& value)
{
    return value.trimmed();
}

bool Number(const TextPair* pair, qint64& value)
{
    return pair != nullptr && ParseNumber(pair->value.text, value);
}

// The time parameter ("TIME" by name) and how it is written: the range its largest value needs (1024 while
// they fit, as the others declare) and the divisor that brings them within 16 bits. No parameter: -1. A time
// that is not finite, lies before 0 or past kLongestTime ticks leaves valid false: no 16-bit time holds it.
struct TimeColumn
{
    int parameter = -1;
    qint64 range = 1024;
    qint64 divisor = 1;
    bool valid = true;
};

// 2^48 ticks: at the finest time step in use (10 µs) almost a century of acquisition. Past it no real
// acquisition lies, and the divisor would no longer be a whole number a 64-bit integer holds.
constexpr double kLongestTime = 281474976710656.0;

TimeColumn FitTime(const QByteArray& dataset, const ZarvoFcsFormat::DatasetLayout& layout,
                   const std::vector<QByteArray>& names, const std::vector<ParameterClass>& classes,
                   qint64 parameters, qint64 events, bool bigEndian, bool scale10000, int dropped,
                   const ZarvoFcs20Form* form)
{
    TimeColumn time;
    for (qint64 p = 0; p < parameters; ++p)
        if (Trimmed(names[size_t(p)]).toUpper() == "TIME" && p + 1 != dropped)
            time.parameter = int(p);
    if (time.parameter < 0)
        return time;
    const auto scale = form ? form->scale : nullptr;
    double largest = 0.0;
    const uchar* row = reinterpret_cast<const uchar*>(dataset.constData() + layout.data.begin);
    for (qint64 e = 0; e < events; ++e, row += 4 * parameters)
    {
        const uchar* at = row + 4 * time.parameter;
        const float v = bigEndian ? qFromBigEndian<float>(at) : qFromLittleEndian<float>(at);
        const double scaled = scale ? scale(names[size_t(time.parameter)], v)
                                    : Scaled(v, classes[size_t(time.parameter)], scale10000);
        if (!std::isfinite(scaled) || scaled < 0.0 || scaled > kLongestTime)
        {
            time.valid = false;
            return time;
        }
        if (scaled > largest)
            largest = scaled;
    }
    const double whole = std::trunc(largest);
    if (whole < 1024.0)
        return time;
    time.divisor = whole < 65536.0 ? 1 : qint64(std::floor(whole / 65536.0)) + 1;
    const qint64 top = qint64(std::floor(whole / double(time.divisor)));
    time.range = 1024;
    while (time.range <= top)
        time.range *= 2;
    return time;
}
} // namespace

// Builds the whole FCS 2.0 data set: HEADER, TEXT rebuilt from the keyword pairs (patched values, the
// left-out parameter's keywords dropped and the later ones renumbered) and 16-bit big-endian DATA. The TEXT
// is rebuilt rather than patched in place so that any keyword order and any delimiter come out consistent;
// values patched in place elsewhere ($NEXTDATA, $BEGINDATA, $ENDDATA, ANALYSIS) keep their widths.
int IntegerConversion(const QByteArray& dataset, const DatasetLayout& layout, const std::vector<TextPair>& pairs,
                      const ZarvoFcs20Form* form, int leaveOutParameter, QByteArray& output, QString& reason)
{
    const auto Problem = [&reason](int result, const QString& why)
    {
        reason = why;
        return result;
    };
    const TextPair* type = FindPair(pairs, "$DATATYPE");
    if (type == nullptr || Trimmed(type->value.text).toUpper() != "F")
        return Problem(1, QStringLiteral("DATA is not 32-bit floating point"));
    const TextPair* order = FindPair(pairs, "$BYTEORD");
    const QByteArray byteOrder = order ? Trimmed(order->value.text) : QByteArray("1,2,3,4");
    if (byteOrder != "1,2,3,4" && byteOrder != "4,3,2,1")
        return Problem(1, QStringLiteral("unsupported byte order"));
    const bool bigEndian = byteOrder == "4,3,2,1";
    qint64 parameters = 0;
    if (!Number(FindPair(pairs, "$PAR"), parameters) || parameters < 1 || parameters > 10000)
        return Problem(1, QStringLiteral("no usable $PAR"));

    std::vector<ParameterClass> classes;
    std::vector<QByteArray> names;
    const auto scale = form ? form->scale : nullptr;
    bool scale10000 = false;
    for (int n = 1; n <= parameters; ++n)
    {
        const QByteArray p = "$P" + QByteArray::number(n);
        const TextPair* bits = FindPair(pairs, p + "B");
        const TextPair* range = FindPair(pairs, p + "R");
        const TextPair* name = FindPair(pairs, p + "N");
        if (bits == nullptr || Trimmed(bits->value.text) != "32" || range == nullptr || name == nullptr)
            return Problem(1, QStringLiteral("parameter %1 lacks $PnB 32, $PnR or $PnN").arg(n));
        const QByteArray r = Trimmed(range->value.text);
        if (r == "10000")
            scale10000 = true;
        else if (r != "4096")
            return Problem(1, QStringLiteral("parameter %1 has range %2").arg(n).arg(QString::fromLatin1(r)));
        classes.push_back(Classify(name->value.text));
        names.push_back(name->value.text);
    }

    // The caller's buffer must hold the DATA it describes; a layout from another buffer is refused.
    if (!layout.data.IsPresent() || layout.data.begin < kHeaderSize || layout.data.end >= dataset.size() ||
        layout.header.textBegin < kHeaderSize || layout.header.textBegin > dataset.size())
        return Problem(1, QStringLiteral("DATA lies outside the data set"));
    const qint64 dataLength = layout.data.end - layout.data.begin + 1;
    const qint64 rowBytes = 4 * parameters;
    if (dataLength % rowBytes != 0)
        return Problem(1, QStringLiteral("DATA is not whole events"));
    const qint64 events = dataLength / rowBytes;
    qint64 total = 0;
    if (Number(FindPair(pairs, "$TOT"), total) && total != events)
        return Problem(1, QStringLiteral("$TOT does not match the DATA length"));
    const bool dropping = leaveOutParameter >= 0 && leaveOutParameter < parameters;
    const int dropped = dropping ? leaveOutParameter + 1 : 0;
    const qint64 kept = parameters - (dropping ? 1 : 0);
    if (kept < 1)
        return Problem(1, QStringLiteral("no parameter left"));

    // The time parameter keeps its order: its values would pass the 16 bits and the declared range of the
    // others, so it declares the range its values need, and beyond 16 bits it counts in a coarser step
    // (a whole multiple of "$TIMESTEP", which is written so).
    const TimeColumn time = FitTime(dataset, layout, names, classes, parameters, events, bigEndian, scale10000,
                                    dropped, form);
    if (!time.valid)
        return Problem(2, QStringLiteral("the time parameter holds a value that is not a finite acquisition time"));

    // TEXT, with the places of $BEGINDATA and $ENDDATA noted for when the lengths are known.
    const char delimiter = layout.delimiter;
    QByteArray text(1, delimiter);
    struct Patch
    {
        qsizetype at;
        int width;
        bool end;
    };
    std::vector<Patch> patches;
    for (const TextPair& pair : pairs)
    {
        QByteArray keyword = pair.keyword.text;
        QByteArray value = pair.value.text;
        const QByteArray upper = keyword.toUpper();
        QByteArray prefix, suffix;
        const int n = ParameterKeyword(keyword, prefix, suffix);
        if (n >= 1 && n <= parameters)
        {
            if (n == dropped)
                continue;
            if (dropping && n > dropped)
                keyword = prefix + QByteArray::number(n - 1) + suffix;
            const QByteArray what = suffix.toUpper();
            if (prefix.toUpper() == "$P" && what == "B")
                value = "16";
            else if (prefix.toUpper() == "$P" && what == "R" && n == time.parameter + 1)
                value = QByteArray::number(time.range);
            else if (prefix.toUpper() == "$P" && what == "R")
                value = dropping ? QByteArray("1024") : QByteArray("1024").leftJustified(value.size(), ' ');
        }
        else if (upper == "$TIMESTEP" && time.divisor > 1)
        {
            bool ok = false;
            const double step = Trimmed(value).toDouble(&ok);
            if (ok)
                value = QByteArray::number(step * double(time.divisor), 'g', 9);
        }
        else if (upper == "$SPILLOVER")
            keyword.prepend("ZRV");
        else if (upper == "$NEXTDATA")
            FormatFixedWidth(0, int(value.size()), value);
        else if ((upper == "$BEGINANALYSIS" || upper == "$ENDANALYSIS") && value.size() > 1)
            value = QByteArray(value.size(), '0');
        else if (upper == "$DATATYPE")
            value = "I";
        else if (upper == "$BYTEORD")
            value = "4,3,2,1";
        else if (upper == "$PAR" && dropping)
            value = QByteArray::number(kept);
        text += EscapeDelimiter(keyword, delimiter) + delimiter;
        if (upper == "$BEGINDATA" || upper == "$ENDDATA")
            patches.push_back({text.size(), int(value.size()), upper == "$ENDDATA"});
        text += EscapeDelimiter(value, delimiter) + delimiter;
    }

    const qint64 textBegin = layout.header.textBegin;
    const qint64 textEnd = textBegin + text.size() - 1;
    const qint64 dataBegin = textEnd + 1;
    const qint64 dataEnd = dataBegin + events * kept * 2 - 1;
    for (const Patch& patch : patches)
    {
        QByteArray number;
        if (!FormatFixedWidth(patch.end ? dataEnd : dataBegin, patch.width, number))
            return Problem(1, QStringLiteral("DATA offsets do not fit their TEXT values"));
        text.replace(patch.at, patch.width, number);
    }

    QByteArray built = "FCS2.0" + dataset.mid(6, 4) + FormatHeaderField(textBegin) + FormatHeaderField(textEnd) +
             FormatHeaderField(dataBegin) + FormatHeaderField(dataEnd) + FormatHeaderField(0) +
             FormatHeaderField(0);
    built += dataset.mid(kHeaderSize, textBegin - kHeaderSize);
    built += text;
    const qsizetype dataAt = built.size();
    built.resize(dataAt + events * kept * 2);
    const uchar* source = reinterpret_cast<const uchar*>(dataset.constData() + layout.data.begin);
    uchar* target = reinterpret_cast<uchar*>(built.data() + dataAt);
    // A rule that is a factor per parameter is applied as one: a call per value is most of the time of a
    // data set of millions of events.
    std::vector<double> factors;
    if (form && form->factor)
    {
        for (const QByteArray& name : names)
            factors.push_back(form->factor(name));
    }
    const bool plain = !factors.empty() && dropped == 0 && !bigEndian;
    // A value that is not finite has no 16-bit form: it is refused rather than written as 0 or full scale.
    // The test rides along the conversion (an exponent of all ones), so the DATA is read once.
    quint32 notFinite = 0;
    const auto exponent = [](const uchar* at, bool big)
    {
        const quint32 bits = big ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
        return quint32((bits & 0x7f800000u) == 0x7f800000u);
    };
    for (qint64 e = 0; e < events; ++e)
    {
        if (plain && (time.parameter < 0 || time.divisor == 1))
        {
            for (int p = 0; p < parameters; ++p, source += 4, target += 2)
            {
                notFinite |= exponent(source, false);
                qToBigEndian<quint16>(ToUInt16(double(qFromLittleEndian<float>(source)) * factors[size_t(p)]),
                                      target);
            }
            continue;
        }
        for (int p = 0; p < parameters; ++p, source += 4)
        {
            if (p + 1 == dropped)
                continue;
            notFinite |= exponent(source, bigEndian);
            const float v = bigEndian ? qFromBigEndian<float>(source) : qFromLittleEndian<float>(source);
            double scaled = !factors.empty() ? double(v) * factors[size_t(p)]
                            : scale          ? scale(names[size_t(p)], v)
                                             : Scaled(v, classes[size_t(p)], scale10000);
            if (p == time.parameter)
                scaled = std::floor(std::trunc(scaled) / double(time.divisor));
            qToBigEndian<quint16>(ToUInt16(scaled), target);
            target += 2;
        }
    }
    if (notFinite != 0)
        return Problem(2, QStringLiteral("DATA holds a value that is not a finite number"));
    output = std::move(built);
    return 0;
}
} // namespace ZarvoFcsFormat
