// The viability-count engine of ZarvoFerrowinBlue: nucleated events on forward scatter against PM1,
// viable and non-viable ones among them on PM1 against PM2, and optionally apoptotic and dead ones; it
// triggers on PM2 and keeps the reagent's lot and expiry. The build makes only its clustering subclass.
#pragma once

#include "engine/CZarvoAssayEngine.h"

class ZARVO_EXPORT CZarvoFerrowinAssayEngine : public CZarvoAssayEngine
{
public:
    CZarvoFerrowinAssayEngine();
    ~CZarvoFerrowinAssayEngine() override;

    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    int PrepareRegions() override;
    int PrepareGates() override;
    int GetApplicationParams() override;
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;

    virtual int GetReagentLotNumber(QString& lot);
    virtual int SetReagentLotNumber(const QString& lot);
    virtual int GetReagentExpirationDate(QString& date);
    virtual int SetReagentExpirationDate(const QString& date);

protected:
    QString m_strReagentLotNumber = QStringLiteral("0");
    QString m_strReagentExpirationDate;
};
