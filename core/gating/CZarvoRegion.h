// Base of every region and marker: name, colour, active flag, owning engine and the inside test.
#pragma once

#include "gating/ZarvoEventRows.h"
#include "platform/ZarvoExport.h"

#include <QString>
#include <QtGlobal>

class CZarvoEventRepository;
class CZarvoRegionGatingEngine;

class ZARVO_EXPORT CZarvoRegion
{
public:
    CZarvoRegion() = default;
    CZarvoRegion(const CZarvoRegion&) = delete;
    CZarvoRegion& operator=(const CZarvoRegion&) = delete;

    // Whether the stored event lies in the region; false for anything missing.
    virtual bool IsInside(int event);
    virtual ~CZarvoRegion() = default;
    // Kept for every region and gate class; answers 0.
    virtual int Reserved(int argument);
    // inside[i] = 1 when event rows.first + i lies in the region, else 0.
    virtual void IsInsideRows(const ZarvoEventRows& rows, quint8* inside) = 0;

    int GetName(QString& name) const;
    int SetName(const QString& name);
    int GetColor(int& color) const;
    int SetColor(int color);
    int GetState(bool& active) const;
    int SetState(bool active);
    int SetEngine(CZarvoRegionGatingEngine* engine);
    CZarvoRegionGatingEngine* GetEngine() const { return m_pEngine; }

    static bool IsValidName(const QString& name);

protected:
    // The engine's repository, or null.
    CZarvoEventRepository* Repository() const;

    CZarvoRegionGatingEngine* m_pEngine = nullptr;

private:
    QString m_strName;
    int m_nColor = 255;
    bool m_bActive = true;
};
