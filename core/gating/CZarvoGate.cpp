/*
 * Compiles a gate's definition text into a truth table and tests events against it. SetDefinition
 * normalises the text, Parse fills the postfix form and, through ResolveToken, the operand list,
 * and BuildTruthTable expands both into the table. PrepareWordTest then ties the operands to the
 * region list as it stands, and Evaluate applies that test to one event's region word. The
 * constants TRUE and FALSE have no table and are answered from the stored text. The two functions
 * at the end rewrite only text, so a compiled gate changes only when its definition is set again.
 */
#include "gating/CZarvoGate.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"
#include "gating/CZarvoRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "gating/ZarvoGateDefinition.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace
{
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isConstant(const QString& text)
{
    return text == QLatin1String("TRUE") || text == QLatin1String("FALSE");
}

// A region reference standing alone: not glued to a letter or digit, so names such as CR5 are left
// alone.
const QRegularExpression& regionToken()
{
    static const QRegularExpression pattern(QStringLiteral("(?<![A-Za-z0-9])R([0-9]+)(?![A-Za-z0-9])"));
    return pattern;
}
} // namespace

CZarvoGate::CZarvoGate() : CZarvoGatingItem(0) {}
CZarvoGate::~CZarvoGate() = default;

// Needs an engine: WriteFCS and ReadFCS check for one before they call this.
int CZarvoGate::ListIndex() const
{
    return m_pEngine->FindGateIndex(this);
}

void CZarvoGate::ComposeKeywords(CZarvoKeywordWriter& out, int n) const
{
    ComposeNameAndColor(out, "ZRV$G", n);
    out.Add(CZarvoKeywordWriter::Key("ZRV$G", n, "DEF"), m_strDefinition);
}

// Names read from a data set are kept as written, without the name rule: they only ever identify the gate.
int CZarvoGate::ReadKeywords(const CZarvoKeywordReader& in, int n)
{
    const QByteArray* name = in.Find(CZarvoKeywordWriter::Key("ZRV$G", n, "S"));
    const QByteArray* colorText = in.Find(CZarvoKeywordWriter::Key("ZRV$G", n, "COL"));
    const QByteArray* definition = in.Find(CZarvoKeywordWriter::Key("ZRV$G", n, "DEF"));
    int color = 0;
    // The colour goes into a local first, so a missing keyword or a bad colour leaves the gate as
    // it was.
    if (!name || !colorText || !definition || !ReadColor(*colorText, color))
        return 1;
    m_strName = CZarvoKeywordReader::ToName(*name);
    m_nColor = color;
    // SetDefinition leaves the old definition in place for some refusals; without Clear it would
    // live on under the newly read name.
    if (SetDefinition(CZarvoKeywordReader::ToName(*definition)) != 0)
        Clear();
    return 0;
}

int CZarvoGate::SetColor(int color)
{
    m_nColor = color;
    return 0;
}

int CZarvoGate::GetDefinition(QString& definition) const
{
    if (!m_pEngine)
        return 1;
    definition = m_strDefinition;
    return 0;
}

// The four fields describe one definition and are emptied together, since table indices are
// meaningful only for the operand list they were built with.
void CZarvoGate::Clear()
{
    m_strPostfix.clear();
    m_strDefinition.clear();
    m_Operands.clear();
    m_TruthTable.clear();
}

int CZarvoGate::SetDefinition(const QString& text)
{
    // 111 is the operand number of the constant 1, so a written R111 would be taken for that
    // constant.
    if (!m_pEngine || text.contains(QLatin1String("111")))
        return 1;
    // Definitions arrive from files; a bounded text also bounds the parser's stack.
    if (text.size() > kMaxDefinitionLength)
        return 1;

    QString copy = text;
    // "R1 AND 1" becomes "R1 AND R111"; the 1 in R1 stays, as there is no word boundary between R
    // and 1.
    static const QRegularExpression standaloneOne(QStringLiteral("\\b1\\b"));
    copy.replace(standaloneOne, QStringLiteral("R111"));
    // Must come before Parse, because ResolveToken appends to m_Operands.
    Clear();
    copy = copy.trimmed();
    copy.replace(QLatin1String(" )"), QLatin1String(")"));
    copy.replace(QLatin1String("( "), QLatin1String("("));
    if (isConstant(copy))
    {
        m_strDefinition = text;
        return 0;
    }
    if (!Parse(copy) || !BuildTruthTable())
    {
        Clear();
        return 1;
    }
    // The text is kept as given, not as rewritten: a stored R111 would be refused when the
    // definition is read back.
    m_strDefinition = text;
    return 0;
}

bool CZarvoGate::Parse(QString text)
{
    // Non-ASCII characters are no letters of the language: their UTF-8 bytes are refused like any other.
    const QByteArray bytes = text.toUtf8();
    std::string postfix;
    // The callback also records operands: the k-th one accepted becomes bit k of the table index.
    // A failed conversion may leave some behind, which SetDefinition clears.
    const bool accepted = ZarvoGateDefinition::Convert(
        std::string_view(bytes.constData(), size_t(bytes.size())), postfix,
        [this](std::string_view operand)
        { return ResolveToken(QString::fromLatin1(operand.data(), qsizetype(operand.size()))); });
    m_strPostfix = QString::fromLatin1(postfix.data(), qsizetype(postfix.size()));
    return accepted;
}

bool CZarvoGate::ResolveToken(const QString& token)
{
    // The operand limit keeps the table at 2^20 entries or fewer. A region that is resolved twice
    // takes two places.
    if (token.size() < 2 || !m_pEngine || m_Operands.size() >= kMaxOperands)
        return false;
    bool number = token.at(0) == QLatin1Char('R');
    for (int i = 1; number && i < token.size(); ++i)
        number = isDigit(token.at(i));
    if (number)
    {
        // Fails when the digits exceed an int, as in R99999999999.
        bool ok = false;
        const int n = token.mid(1).toInt(&ok);
        if (!ok)
            return false;
        CZarvoRegion* region = nullptr;
        if (n != kTrueOperand && (m_pEngine->GetRegionAt(n, region) != 0 || !region))
            return false;
        m_Operands.append(n);
        return true;
    }
    CZarvoRegion* region = nullptr;
    if (m_pEngine->FindRegion(token, region) != 0 || !region)
        return false;
    // A name is turned into its list index here, so evaluation works with numbers only.
    m_Operands.append(m_pEngine->GetRegionIndex(region));
    return true;
}

bool CZarvoGate::BuildTruthTable()
{
    const int n = static_cast<int>(m_Operands.size());
    if (n > kMaxOperands)
        return false;
    const QByteArray postfix = m_strPostfix.toLatin1();
    std::vector<std::uint8_t> table;
    if (!ZarvoGateDefinition::Compile(std::string_view(postfix.constData(), size_t(postfix.size())), n, table))
        return false;
    m_TruthTable.assign(table.begin(), table.end());
    return true;
}

CZarvoGate::WordTest CZarvoGate::PrepareWordTest() const
{
    WordTest test;
    // An emptied gate also lands here, and its empty text makes the constant false.
    if (m_TruthTable.empty())
    {
        test.constant = m_strDefinition.trimmed() == QLatin1String("TRUE");
        return test;
    }
    // The test borrows the table, so it must not be used after the definition changes or the gate
    // is destroyed.
    test.table = m_TruthTable.data();
    for (int k = 0; k < m_Operands.size(); ++k)
    {
        const int r = m_Operands[k];
        CZarvoRegion* region = nullptr;
        const bool present = m_pEngine && m_pEngine->GetRegionAt(r, region) == 0 && region;
        // For operands 2 and 5, region bit 2 feeds index bit 0 and region bit 5 feeds index bit 1;
        // a word with both set gives index 3. A missing region, or one past the word's 32 bits,
        // leaves its index bit 0.
        if (present && r >= 0 && r < 32)
        {
            test.operand[test.bitOperands] = static_cast<quint8>(k);
            test.regionBit[test.bitOperands] = static_cast<quint8>(r);
            ++test.bitOperands;
        }
        else if (!present && r == kTrueOperand)
            test.fixedBits |= quint32(1) << k;
    }
    return test;
}

bool CZarvoGate::Evaluate(int event)
{
    const WordTest test = PrepareWordTest();
    quint32 word = 0;
    CZarvoEventRepository* repository = m_pEngine ? m_pEngine->GetEventRepository() : nullptr;
    // Without a stored word the gate is still evaluated, as if the event were in no region, so a
    // negated gate can pass.
    if (repository && event >= 0 && event < repository->GetNumEvents() && repository->GetRegionBits())
        word = repository->GetRegionBits()[event];
    return test.Passes(word);
}

namespace
{
// Hands every whole region token to replace(token, number, ok) and puts its answer in the token's place.
template <typename Replace> void RewriteRegionTokens(QString& text, Replace replace)
{
    QString result;
    // Offsets refer to the original text, which is therefore replaced only after the loop. New
    // tokens are not scanned again: moving "R1 AND R2" up gives "R2 AND R3".
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = regionToken().globalMatch(text);
    while (it.hasNext())
    {
        const QRegularExpressionMatch match = it.next();
        bool ok = false;
        const int n = match.captured(1).toInt(&ok);
        result.append(QStringView(text).mid(last, match.capturedStart() - last));
        result.append(replace(match.captured(0), n, ok));
        last = match.capturedEnd();
    }
    result.append(QStringView(text).mid(last));
    text = result;
}
} // namespace

void RenumberGateRegions(QString& text, bool up)
{
    // A number too large to be a region is left as written rather than wrapped around.
    RewriteRegionTokens(text, [up](const QString& token, int n, bool ok)
                        { return ok && n < INT_MAX ? QStringLiteral("R%1").arg(up ? n + 1 : n - 1) : token; });
}

void RemapGateRegions(QString& text, const std::map<int, int>& numbers)
{
    RewriteRegionTokens(text,
                        [&numbers](const QString& token, int n, bool ok)
                        {
                            // Each lookup uses the number as originally written, so a map that
                            // swaps 1 and 2 works in one pass.
                            const auto found = ok ? numbers.find(n) : numbers.end();
                            if (found == numbers.end())
                                return token;
                            return found->second < 0 ? QStringLiteral("1") : QStringLiteral("R%1").arg(found->second);
                        });
}
