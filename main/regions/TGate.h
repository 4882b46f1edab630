// A named gate of an analysis method: a Boolean definition over region names, held in one of the 32 slots
// of a gate manager, whose lookup table tells which events pass it.
#pragma once

#include "kit/TXML.h"

#include <QColor>
#include <QObject>
#include <QString>

class TGateManager;

class TGate : public QObject, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    explicit TGate(QObject* parent = nullptr);
    ~TGate() override;

    virtual TGate* clone() const;
    virtual void setName(const QString& name);
    virtual void setColor(const QColor& color);
    virtual void setColorGate(bool colorGate);
    virtual void setDefinition(const QString& definition);

    QString name() const { return mName; }
    QString definition() const { return mDefinition; }
    QColor color() const { return mColor; }
    bool isColorGate() const { return mColorGate; }
    int gateIndex() const { return mGateIndex; }
    quint32 bit() const { return mBit; }
    // Unique among the gates of the program's run, never 0: menus name a gate by it.
    quint64 id() const { return mId; }
    TGateManager* gateManager() const;

    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;
    void resolveXML(QDomDocument& document, QDomElement element, QVariant context) override;

signals:
    void signalGateChanged();
    void signalGateChanging();
    void signalNameChanged();
    void signalDefinitionChanged();
    void signalColorChanged();

public slots:
    void slotRegionChanged();
    void slotRegionChanging();

private:
    friend class TGateManager;

    QString mName;
    QString mDefinition;
    QColor mColor = Qt::black;
    bool mColorGate = false;
    int mGateIndex = -1;
    quint32 mBit = 0;
    quint64 mId = 0;
};
