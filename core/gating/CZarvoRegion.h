// Base of every region and marker: a gating item with the inside test.
#pragma once

#include "gating/CZarvoGatingItem.h"
#include "gating/ZarvoEventRows.h"

#include <QByteArray>
#include <QtGlobal>

class CZarvoEventRepository;

class ZARVO_EXPORT CZarvoRegion : public CZarvoGatingItem
{
public:
    CZarvoRegion() : CZarvoGatingItem(255) {}

    // Whether the stored event lies in the region; false for anything missing.
    virtual bool IsInside(int event);
    // inside[i] = 1 when event rows.first + i lies in the region, else 0.
    virtual void IsInsideRows(const ZarvoEventRows& rows, quint8* inside) = 0;

    // A negative colour is ignored.
    int SetColor(int color);

protected:
    int ListIndex() const override;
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
};
