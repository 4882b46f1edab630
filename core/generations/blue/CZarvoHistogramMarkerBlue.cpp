/*
 * Reads a histogram marker from a data set's keywords, letting the colour text decide the form:
 * three valid components mean the blue form, anything else hands the read to the core. The blue
 * values are parsed into locals and set only once all of them are valid, so a refused blue read
 * leaves the marker unchanged.
 */
#include "generations/blue/CZarvoHistogramMarkerBlue.h"

#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"

bool CZarvoHistogramMarkerBlue::ReadComponents(QByteArrayView text, int& color)
{
    if (text.size() != 12)
        return false;
    int value = 0;
    for (int c = 0; c < 3; ++c)
    {
        bool ok = false;
        const int component = text.sliced(c * 4, 4).toInt(&ok, 16);
        // A signed field such as "-001" also parses as a number, so negatives are refused as well
        // as values above one byte.
        if (!ok || component < 0 || component > 0xFF)
            return false;
        value |= component << (8 * c);
    }
    color = value;
    return true;
}

int CZarvoHistogramMarkerBlue::ReadKeywords(const CZarvoKeywordReader& in, int n)
{
    const QByteArray* name = in.Find(CZarvoKeywordWriter::Key("ZRV$R", n, "S"));
    const QByteArray* colorText = in.Find(CZarvoKeywordWriter::Key("ZRV$R", n, "COL"));
    int color = 0;
    if (!colorText || !ReadComponents(*colorText, color))
        return CZarvoHistogramMarker::ReadKeywords(in, n);
    const QByteArray* definition = Definition(in, n);
    const QByteArray* parameterText = in.Find(CZarvoKeywordWriter::Key("$R", n, "I"));
    float bounds[2] = {};
    int parameter = -1;
    if (!name || !definition || !parameterText || !CZarvoKeywordReader::ToFloats(*definition, 2, bounds) ||
        !ReadParameterNumber(*parameterText, parameter))
        return 1;
    SetName(CZarvoKeywordReader::ToName(*name));
    SetColor(color);
    SetParameterIndex(parameter);
    SetLowerBound(bounds[0]);
    SetUpperBound(bounds[1]);
    return 0;
}
