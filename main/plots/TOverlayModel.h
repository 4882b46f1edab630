// The histogram overlays of one plot. Until overlays are drawn it keeps the "overlayModel" element it read
// and writes it back unchanged, so that documents keep them.
#pragma once

#include "kit/TXML.h"

#include <QObject>
#include <QString>

class TOverlayModel : public QObject, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    explicit TOverlayModel(QObject* parent = nullptr);
    ~TOverlayModel() override;

    void copyFrom(const TOverlayModel& other);
    bool isEmpty() const { return mElementText.isEmpty(); }

    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;

signals:
    void signalOverlaysChanged();

private:
    // The element as read, serialized; empty when none was read.
    QString mElementText;
};
