// A named Boolean expression over region bits, compiled once into postfix form and a truth table.
#pragma once

#include "gating/CZarvoGatingItem.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <map>
#include <vector>

class ZARVO_EXPORT CZarvoGate : public CZarvoGatingItem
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

    virtual bool Evaluate(int event);
    ~CZarvoGate() override;

    int SetColor(int color);
    int GetDefinition(QString& definition) const;
    // 0 accepted; 1 refused (no engine, "111", too long: unchanged; unparsable: left empty).
    int SetDefinition(const QString& text);

    const QString& GetPostfix() const { return m_strPostfix; }
    const QList<int>& GetOperands() const { return m_Operands; }
    const std::vector<quint8>& GetTruthTable() const { return m_TruthTable; }
    bool HasTruthTable() const { return !m_TruthTable.empty(); }
    WordTest PrepareWordTest() const;

    void ComposeKeywords(CZarvoKeywordWriter& out, int n) const override;
    // A definition the parser refuses leaves the gate empty without failing.
    int ReadKeywords(const CZarvoKeywordReader& in, int n) override;

protected:
    int ListIndex() const override;
    // Empties the definition.
    void Clear();

private:
    bool Parse(QString text);
    bool ResolveToken(const QString& token);
    bool BuildTruthTable();

    QString m_strDefinition;
    QString m_strPostfix;
    QList<int> m_Operands;
    std::vector<quint8> m_TruthTable;
};

// Region references "R<n>" standing as whole tokens become R<n+1> (up) or R<n-1>.
ZARVO_EXPORT void RenumberGateRegions(QString& text, bool up);
// Region references standing as whole tokens whose number is a key of `numbers` take its value; a value
// below 0 makes the reference the constant 1. Other references stay as written.
ZARVO_EXPORT void RemapGateRegions(QString& text, const std::map<int, int>& numbers);
