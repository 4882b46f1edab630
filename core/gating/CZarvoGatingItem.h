// What regions, markers and gates share: name, colour, active flag, owning engine and their keywords in a
// data set.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArrayView>
#include <QString>

class CZarvoFCSFile;
class CZarvoKeywordReader;
class CZarvoKeywordWriter;
class CZarvoRegionGatingEngine;

class ZARVO_EXPORT CZarvoGatingItem
{
public:
    CZarvoGatingItem(const CZarvoGatingItem&) = delete;
    CZarvoGatingItem& operator=(const CZarvoGatingItem&) = delete;
    virtual ~CZarvoGatingItem() = default;

    // Appends the item's keywords at the file's position, behind a TEXT ending with its delimiter. 0; 1 when
    // the item is not in its engine's list.
    virtual int WriteFCS(CZarvoFCSFile* file);
    // Reads them from the FCS 3.0 data set whose HEADER is at the file's position. 0 or 1.
    virtual int ReadFCS(CZarvoFCSFile* file);
    // Kept for every region and gate class; answers 0.
    virtual int Reserved(int argument);
    // The keywords of item number n (counted from 1); what WriteFCS writes and the engine's list writer
    // collects.
    virtual void ComposeKeywords(CZarvoKeywordWriter& out, int n) const = 0;
    // Reads item n's keywords. 0, or 1 for a missing keyword or an unusable value.
    virtual int ReadKeywords(const CZarvoKeywordReader& in, int n) = 0;

    int GetName(QString& name) const;
    // The name without a copy, for look-ups asked once an event.
    const QString& Name() const { return m_strName; }
    int SetName(const QString& name);
    // A placeholder's name ("NOT USED"), which keeps later numbers and no definition names: not checked.
    void SetPlaceholderName(const QString& name) { m_strName = name; }
    int GetColor(int& color) const;
    int GetState(bool& active) const;
    int SetState(bool active);
    bool IsActive() const { return m_bActive; }
    int SetEngine(CZarvoRegionGatingEngine* engine);
    CZarvoRegionGatingEngine* GetEngine() const { return m_pEngine; }

    static bool IsValidName(const QString& name);

protected:
    explicit CZarvoGatingItem(int color) : m_nColor(color) {}
    // The item's position in its engine's list, or -1.
    virtual int ListIndex() const = 0;
    // Whether SetName takes the name (IsValidName unless a generation's item says otherwise).
    virtual bool AcceptsName(const QString& name) const { return IsValidName(name); }
    // Name and colour under prefix ("ZRV$R", "ZRV$G").
    void ComposeNameAndColor(CZarvoKeywordWriter& out, const char* prefix, int n) const;
    // A colour as the generation writes it; false for a text that is none.
    static bool ReadColor(QByteArrayView text, int& color);

    CZarvoRegionGatingEngine* m_pEngine = nullptr;
    QString m_strName;
    int m_nColor;
    bool m_bActive = true;
};
