// A detached copy of what makes one plot look the way it does: kind, name, parameters, count scale, gates,
// visible range, display properties and histogram overlays; written and read as "plotSettings".
#pragma once

#include "kit/TXML.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantMap>

class TAnalysisMethod;
class TGate;
class TOverlayModel;
class TPlotBase;

class TPlotSettings2 : public QObject, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    explicit TPlotSettings2(QObject* parent = nullptr);
    // No parent; the same gates; an overlay model of its own with the other record's content.
    TPlotSettings2(const TPlotSettings2& other);
    TPlotSettings2& operator=(const TPlotSettings2&) = delete;
    ~TPlotSettings2() override;

    // Fills the record from the plot; nothing for null.
    void capture(TPlotBase* plot);
    // Links the gates to the method's gates named as read; unknown names give none.
    virtual void resolveGates(TAnalysisMethod* method);

    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;
    void resolveXML(QDomDocument& document, QDomElement element, QVariant context) override;

    QString type() const { return mType; }
    void setType(const QString& type) { mType = type; }
    QString name() const { return mName; }
    void setName(const QString& name) { mName = name; }
    bool isVisible() const { return mVisible; }
    void setVisible(bool visible) { mVisible = visible; }
    QString xsPar() const { return mXsPar; }
    void setXsPar(const QString& name) { mXsPar = name; }
    QString ysPar() const { return mYsPar; }
    void setYsPar(const QString& name) { mYsPar = name; }
    QVariantMap properties() const { return mProperties; }
    void setProperties(const QVariantMap& properties) { mProperties = properties; }
    // Left X minimum, right X maximum, top Y maximum, bottom Y minimum, in axis units.
    QRectF worldRect() const { return mWorldRect; }
    void setWorldRect(const QRectF& rect) { mWorldRect = rect; }
    bool worldRectValid() const { return mWorldRectValid; }
    void setWorldRectValid(bool valid) { mWorldRectValid = valid; }
    int histoCount() const { return mHistoCount; }
    void setHistoCount(int count) { mHistoCount = count; }
    TGate* gate() const;
    void setGate(TGate* gate);
    TGate* backgroundGate() const;
    void setBackgroundGate(TGate* gate);
    TOverlayModel* overlayModel() const;
    // The names read, until resolved (and kept after).
    QString gateName() const { return mGateName; }
    void setGateName(const QString& name) { mGateName = name; }
    QString backgroundGateName() const { return mBackgroundGateName; }
    void setBackgroundGateName(const QString& name) { mBackgroundGateName = name; }

private:
    QString mType;
    QString mName;
    bool mVisible = true;
    QString mXsPar;
    QString mYsPar;
    QVariantMap mProperties;
    QRectF mWorldRect;
    bool mWorldRectValid = false;
    int mHistoCount = 100;
    QPointer<TGate> mGate;
    QPointer<TGate> mBackgroundGate;
    QPointer<TOverlayModel> mOverlayModel;
    QString mGateName;
    QString mBackgroundGateName;
};
