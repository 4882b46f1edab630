#include "model/CZarvoEventTransform2.h"

#include "model/TRunItem.h"

CZarvoEventTransform2::CZarvoEventTransform2(QObject* parent, const QString& /*name*/, const QString& uuid)
    : QObject(parent)
    , mUuid(uuid.isEmpty() ? QUuid::createUuid() : QUuid::fromString(uuid))
{
    QVector<int>& order = compensationPositionOrder();
    if (order.isEmpty())
    {
        for (int channel = 0; channel < 10; ++channel)
            order.append(channel);
    }
}

QVector<int>& CZarvoEventTransform2::compensationPositionOrder()
{
    static QVector<int> order;
    return order;
}

int CZarvoEventTransform2::parameterAt(int index) const
{
    if (index < 0 || index >= mPositions.size())
        return -1;
    return mPositions[index];
}

// Positions are raw parameter indices: a displayed parameter's index differs from them once a time or
// logarithmic parameter of the file comes before a fluorescence one, and would name the wrong channel.
QString CZarvoEventTransform2::matrixText(TRunItem* run)
{
    return matrixText(run && run->eventTransform() == this, [run](int index) { return run->rawParameter(index).name; });
}

// Count, names, then the transposed matrix with the off-diagonal signs reversed: a compensation coefficient
// -k is the spill-over k in the keyword's terms.
QString CZarvoEventTransform2::matrixText(bool boundToRun, const std::function<QString(int)>& parameterName)
{
    if (!boundToRun || mPositions.isEmpty())
        return QStringLiteral("0");
    QString text = QString::number(mPositions.size());
    for (const int position : std::as_const(mPositions))
    {
        const QString name = parameterName ? parameterName(position) : QString();
        text += QLatin1Char(',') + (name.isEmpty() ? QStringLiteral("???") : name);
    }
    for (const int column : std::as_const(mPositions))
    {
        for (const int row : std::as_const(mPositions))
        {
            float value = row < 0 || column < 0 ? 0.0f : coefficient(row, column);
            if (row != column)
                value = -value;
            // Adding zero turns a negated zero into a plain "0".
            text += QLatin1Char(',') + QString::number(double(value + 0.0f), 'g', 6);
        }
    }
    return text;
}

void CZarvoEventTransform2::setModified(bool modified)
{
    CZarvoEventTransform::setModified(modified);
}

// The compensation lives in the runs' FCS keywords, not in XML documents.
void CZarvoEventTransform2::writeXML(QDomDocument&, QDomNode, QVariant)
{
}

void CZarvoEventTransform2::readXML(QDomDocument&, QDomElement, QVariant)
{
}

void CZarvoEventTransform2::resolveXML(QDomDocument&, QDomElement, QVariant)
{
}

void CZarvoEventTransform2::slotCompensationChanging()
{
    emit signalCompensationChanging();
}

// The runs recompute the changed rows on the signal; only then are the row flags cleared.
void CZarvoEventTransform2::slotCompensationChanged()
{
    emit signalCompensationChanging();
    emit signalCompensationChanged();
    setModified(false);
}
