// A named Boolean expression over region bits, compiled once into postfix form and a truth table.
#pragma once

#include "platform/ZarvoExport.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <map>
#include <vector>

class CZarvoFCSFile;
class CZarvoKeywordReader;
class CZarvoKeywordWriter;
class CZarvoRegionGatingEngine;

class ZARVO_EXPORT CZarvoGate
{
public:
    // The table has 2^n entries for n operands; definitions come from files.
    static constexpr int kMaxOperands = 20;
    static constexpr int kMaxDefinitionLength = 1024;
    // Operand value of the constant 1 (always true).
    static constexpr int kTrueOperand = 111;

    // The gate as a function of one event's region word, for the operands as the region list now stands.
    struct WordTest
    {
        const quint8* table = nullptr;
        bool constant = false; // the answer when there is no table
        quint32 fixedBits = 0; // operands that are always 1
        int bitOperands = 0;
        quint8 operand[kMaxOperands] = {};
        quint8 regionBit[kMaxOperands] = {};

        bool Passes(quint32 word) const
        {
            if (!table)
                return constant;
            quint32 p = fixedBits;
            for (int k = 0; k < bitOperands; ++k)
                p |= ((word >> regionBit[k]) & 1u) << operand[k];
            return table[p] != 0;
        }
    };

    CZarvoGate();
    CZarvoGate(const CZarvoGate&) = delete;
    CZarvoGate& operator=(const CZarvoGate&) = delete;

    virtual bool Evaluate(int event);
    virtual ~CZarvoGate();
    // Appends the gate's keywords at the file's position, behind a TEXT ending with its delimiter. 0; 1 when
    // the gate is not in its engine's gate list.
    virtual int WriteFCS(CZarvoFCSFile* file);
    // Reads them from the FCS 3.0 data set whose HEADER is at the file's position. 0 or 1.
    virtual int ReadFCS(CZarvoFCSFile* file);
    // Kept for every region and gate class; answers 0.
    virtual int Reserved(int argument);

    int GetName(QString& name) const;
    int SetName(const QString& name);
    int GetColor(int& color) const;
    int SetColor(int color);
    int GetState(bool& active) const;
    int SetState(bool active);
    bool IsActive() const { return m_bActive; }
    int SetEngine(CZarvoRegionGatingEngine* engine);
    CZarvoRegionGatingEngine* GetEngine() const { return m_pEngine; }
    int GetDefinition(QString& definition) const;
    // 0 accepted; 1 refused (no engine, "111", too long: unchanged; unparsable: left empty).
    int SetDefinition(const QString& text);

    const QString& GetPostfix() const { return m_strPostfix; }
    const QList<int>& GetOperands() const { return m_Operands; }
    const std::vector<quint8>& GetTruthTable() const { return m_TruthTable; }
    bool HasTruthTable() const { return !m_TruthTable.empty(); }
    WordTest PrepareWordTest() const;

    // The keywords of gate number n (counted from 1).
    void ComposeKeywords(CZarvoKeywordWriter& out, int n) const;
    // 0, or 1 when a keyword is missing or the colour is not hexadecimal; a definition the parser refuses
    // leaves the gate empty without failing.
    int ReadKeywords(const CZarvoKeywordReader& in, int n);

private:
    void Clear();
    bool Parse(QString text);
    bool ResolveToken(const QString& token);
    bool BuildTruthTable();

    QString m_strName;
    QString m_strDefinition;
    QString m_strPostfix;
    QList<int> m_Operands;
    std::vector<quint8> m_TruthTable;
    int m_nColor = 0;
    bool m_bActive = true;
    CZarvoRegionGatingEngine* m_pEngine = nullptr;
};

// Region references "R<n>" standing as whole tokens become R<n+1> (up) or R<n-1>.
ZARVO_EXPORT void RenumberGateRegions(QString& text, bool up);
// Region references standing as whole tokens whose number is a key of `numbers` take its value; a value
// below 0 makes the reference the constant 1. Other references stay as written.
ZARVO_EXPORT void RemapGateRegions(QString& text, const std::map<int, int>& numbers);
