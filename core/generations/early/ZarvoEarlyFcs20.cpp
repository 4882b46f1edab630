#include "generations/early/ZarvoEarlyFcs20.h"

namespace ZarvoEarlyFcs20
{
double Scale(QByteArrayView shortName, double value)
{
    if (shortName.endsWith('L'))
        return value * 255.75;
    if (shortName.endsWith('P'))
        return value * 0.25;
    return value;
}

int SampleNumber(const QString* cyt, const QString* sampleCounter, const QString* smno)
{
    const QString* text = cyt && cyt->contains(QLatin1String("Fennoxar 2.0")) ? sampleCounter : smno;
    if (!text)
        return 0;
    bool ok = false;
    const int number = text->trimmed().toInt(&ok);
    return ok ? number : 0;
}

const ZarvoFcs20Form& Form()
{
    // The early export converts the data set as it stands, time included.
    static const ZarvoFcs20Form form{&Scale, &SampleNumber, true};
    return form;
}
} // namespace ZarvoEarlyFcs20
