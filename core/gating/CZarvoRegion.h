// Base of every region and marker: name, colour, active flag, owning engine and the inside test.
#pragma once

#include "gating/ZarvoEventRows.h"
#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CZarvoEventRepository;
class CZarvoFCSFile;
class CZarvoKeywordReader;
class CZarvoKeywordWriter;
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
    // Appends the region's keywords at the file's position, which lies behind a TEXT ending with its
    // delimiter. 0; 1 when the region is not in its engine's region list.
    virtual int WriteFCS(CZarvoFCSFile* file);
    // Reads them from the FCS 3.0 data set whose HEADER is at the file's position. 0 or 1.
    virtual int ReadFCS(CZarvoFCSFile* file);
    // Kept for every region and gate class; answers 0.
    virtual int Reserved(int argument);
    // inside[i] = 1 when event rows.first + i lies in the region, else 0.
    virtual void IsInsideRows(const ZarvoEventRows& rows, quint8* inside) = 0;

    // The keywords of region number n (counted from 1); what WriteFCS writes and the engine's list writer
    // collects.
    virtual void ComposeKeywords(CZarvoKeywordWriter& out, int n) const = 0;
    // Reads region n's keywords. 0, or 1 for a missing keyword or an unusable value.
    virtual int ReadKeywords(const CZarvoKeywordReader& in, int n) = 0;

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
    // Name, colour and type word, the keywords every region starts with.
    void ComposeCommon(CZarvoKeywordWriter& out, int n, const char* type) const;
    // Name and colour. 0, or 1 when either is missing or the colour is not hexadecimal.
    int ReadCommon(const CZarvoKeywordReader& in, int n);
    // The value of region n's definition keyword, or null.
    static const QByteArray* Definition(const CZarvoKeywordReader& in, int n);
    // "P<n>" as written in "$R%dI": P0 is no parameter (-1), P1 the first. False for anything else and for
    // a parameter the repository does not have.
    bool ReadParameterNumber(QByteArrayView text, int& parameter) const;

    CZarvoRegionGatingEngine* m_pEngine = nullptr;

private:
    QString m_strName;
    int m_nColor = 255;
    bool m_bActive = true;
};
