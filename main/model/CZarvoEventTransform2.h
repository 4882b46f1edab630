// A compensation with an identity, shared by the runs of a session and stored in their "$SPILLOVER" keywords.
#pragma once

#include "kit/TXML.h"
#include "model/CZarvoEventTransform.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QVector>

#include <functional>

class TRunItem;

class CZarvoEventTransform2 : public QObject, public CZarvoEventTransform, public TXML
{
    Q_OBJECT
    Q_INTERFACES(CZarvoEventTransform TXML)

public:
    CZarvoEventTransform2(QObject* parent, const QString& name, const QString& uuid);

    // The program-wide order of compensation positions by channel number.
    static QVector<int>& compensationPositionOrder();

    QUuid uuid() const { return mUuid; }
    int selectedIndex() const { return mSelectedIndex; }
    void setSelectedIndex(int index) { mSelectedIndex = index; }
    int parameterAt(int index) const;

    // The "$SPILLOVER" text of a run bound to this transform, "0" for any other run.
    QString matrixText(TRunItem* run);
    // The same text, naming each position's parameter by its index.
    QString matrixText(bool boundToRun, const std::function<QString(int)>& parameterName);

    void setModified(bool modified) override;

    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;
    void resolveXML(QDomDocument& document, QDomElement element, QVariant context) override;

    // Filled by the run that owns the compensation.
    QVector<int> mFluorescenceParameters;
    QVector<int> mPositions;
    QStringList mPositionNames;
    QVector<int> mLogPartners;
    QStringList mChannelNames;
    QVector<QPointer<QObject>> mControlReferences;
    QVector<int> mChannelNumbers;
    QVector<QColor> mChannelColours;
    QStringList mChannelLabels;
    QPointer<QObject> mCurrentControl;
    int mIsotypeValue = 0;
    QColor mIsotypeColour;
    QString mIsotypeLabel;

signals:
    void signalCompensationChanging();
    void signalCompensationChanged();

public slots:
    void slotCompensationChanging();
    void slotCompensationChanged();

private:
    QUuid mUuid;
    int mSelectedIndex = 0;
};
