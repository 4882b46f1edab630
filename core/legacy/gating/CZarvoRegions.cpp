// The region base and the four legacy region types.
#include "legacy/gating/CZarvoCluster.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/gating/ZarvoLegacyKeywords.h"

#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ZarvoLegacy
{
namespace
{
// The event's value of a parameter; false when the engine, its repository, the event or the parameter is
// missing. File-local so that it is inlined into every region test.
inline bool ValueOf(const CZarvoRegionGatingEngine* engine, const CZarvoEvent* event, ZarvoParameterSlot& slot,
                    float& value)
{
    const CZarvoEventRepository* repository = engine ? engine->GetEventRepository() : nullptr;
    if (!repository || !event)
        return false;
    // The slot caches the name look-up, so the loops over events search by name only when the
    // repository or its names generation has changed. Without the generation test, a renamed or
    // reordered parameter would go on being read from its old column.
    if (slot.repository != repository || slot.generation != repository->NamesGeneration())
    {
        slot.repository = repository;
        slot.generation = repository->NamesGeneration();
        slot.index = repository->FindParameterNum(slot.name);
    }
    const int index = slot.index;
    // A negative index is an unknown name. The event's own parameter count is tested as well,
    // since the index comes from the repository and not from this event.
    if (index < 0 || index >= event->GetNumParams() || !event->Values())
        return false;
    value = event->Values()[index];
    return true;
}

std::string Key(const char* prefix, int number, const char* suffix)
{
    return std::string(prefix) + std::to_string(number) + suffix;
}

std::string Format(const char* format, double a, double b)
{
    // Large enough for two floats widened to double: at ten decimals the longest is sign, 39
    // digits, point and 10 decimals, 51 characters, so two with a comma take 103 and the
    // terminator. The format must hold exactly two floating-point conversions.
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Floats written with "%.5f" and the like; the whole text must be read.
bool ReadFloats(const std::string& text, float* values, int count)
{
    const char* at = text.c_str();
    for (int k = 0; k < count; ++k)
    {
        if (k > 0)
        {
            // A comma is required before each value except the first, so "1.5,2" gives two values
            // and "1.5 2" fails.
            if (*at != ',')
                return false;
            ++at;
        }
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success; an old ERANGE would
        // otherwise reject a good number.
        errno = 0;
        const double v = std::strtod(at, &end);
        if (end == at || errno == ERANGE)
            return false;
        values[k] = float(v);
        at = end;
    }
    // Surplus text fails: for a count of 2, "1,2,3" stops at the second comma. By then the values
    // array is already filled, so callers read into locals.
    return *at == '\0';
}

// "P<n>" or "P<n>,P<m>": 1-based parameter numbers, to the repository's look-up names.
bool ReadParameterNames(const ZarvoLegacyKeywords& keywords, int number, const CZarvoRegionGatingEngine* engine,
                        std::string* names, int count)
{
    const std::string* text = keywords.Find(Key("$R", number, "I"));
    const CZarvoEventRepository* repository = engine ? engine->GetEventRepository() : nullptr;
    if (!text || !repository)
        return false;
    const char* at = text->c_str();
    for (int k = 0; k < count; ++k)
    {
        // For the first name the comma test is skipped without moving on; later it consumes the
        // comma, then the 'P'. At the end of the text the first mismatch returns at once, so
        // nothing behind the terminator is read.
        if ((k > 0 && *at++ != ',') || *at++ != 'P')
            return false;
        char* end = nullptr;
        const long p = std::strtol(at, &end, 10);
        // The range test comes before the subtraction below: with 8 parameters, "P8" asks for
        // index 7, while "P0" and "P9" fail.
        if (end == at || p < 1 || p > repository->GetNumParams())
            return false;
        at = end;
        std::string shortName;
        if (repository->GetParameterName(int(p - 1), names[k], shortName) != 0 || names[k].empty())
            return false;
    }
    return *at == '\0';
}

std::string ParameterNumbers(const CZarvoRegionGatingEngine* engine, const std::string* names, int count)
{
    // The engine is used unchecked: the region writers get here only with a Number() of at least
    // 1, which needs an engine.
    const CZarvoEventRepository* repository = engine->GetEventRepository();
    std::string text;
    for (int k = 0; k < count; ++k)
    {
        if (k > 0)
            text += ',';
        // Turns the 0-based index into the 1-based file number, index 2 giving "P3". Without a
        // repository the result is "P0", which ReadParameterNames refuses.
        text += 'P' + std::to_string((repository ? repository->FindParameterNum(names[k]) : -1) + 1);
    }
    return text;
}
} // namespace

// The words are searched anywhere in the name and by case, so "BAND" is refused and "Band"
// accepted. An 'R' followed by nothing but digits is refused too, which includes "R" alone, while
// "R1a" passes. An empty name is valid.
bool CZarvoRegion::IsValidName(const std::string& name)
{
    if (name.find_first_of(".,;&|!)(/") != std::string::npos)
        return false;
    for (const char* word : {"AND", "OR", "NOT"})
        if (name.find(word) != std::string::npos)
            return false;
    if (!name.empty() && name[0] == 'R' &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return true;
}

// A refused name leaves the old one in place.
int CZarvoRegion::SetName(const std::string& name)
{
    if (!IsValidName(name))
        return 1;
    m_strName = name;
    return 0;
}

int CZarvoRegion::SetGatingEngine(CZarvoRegionGatingEngine* engine)
{
    if (!engine)
        return 1;
    m_pEngine = engine;
    return 0;
}

// The 1-based position in the engine's list, which numbers the region's keywords; 0 without an
// engine. It is looked up on each call, so it follows the list. Writers skip a region whose number
// is below 1, and readers fail.
int CZarvoRegion::Number() const
{
    return m_pEngine ? m_pEngine->GetRegionIndex(this) + 1 : 0;
}

void CZarvoRegion::WriteNameAndColor(ZarvoLegacyKeywords& keywords, int number) const
{
    // Three groups of four hex digits and the terminator take 13 bytes. The colour 255, 0, 4096
    // becomes "00ff00001000"; the zero padding is what lets ReadNameAndColor cut the text at fixed
    // places.
    char color[16];
    std::snprintf(color, sizeof color, "%.4x%.4x%.4x", unsigned(m_Color.red), unsigned(m_Color.green),
                  unsigned(m_Color.blue));
    keywords.Add(Key("ZRV$R", number, "S"), m_strName);
    keywords.Add(Key("ZRV$R", number, "COL"), color);
}

// Sets the name and colour only after both keywords have passed, so a false return leaves the
// region as it was. The ReadKeywordsFCS methods rely on this and call it as their last test.
bool CZarvoRegion::ReadNameAndColor(const ZarvoLegacyKeywords& keywords, int number)
{
    const std::string* name = keywords.Find(Key("ZRV$R", number, "S"));
    const std::string* color = keywords.Find(Key("ZRV$R", number, "COL"));
    if (!name || !color || color->size() != 12 ||
        color->find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    // The length and digits are checked above, so each group is four valid hex digits and the
    // conversion cannot fail. For "00ff00001000", group 2 starts at character 8 and gives 4096.
    const auto group = [&](int k) { return std::uint16_t(std::strtoul(color->substr(size_t(k) * 4, 4).c_str(), nullptr, 16)); };
    // Names read back only identify the region; they are kept as written.
    m_strName = *name;
    m_Color = {group(0), group(1), group(2)};
    return true;
}

// ---- rectangle ------------------------------------------------------------------------------------------

int CZarvoRectRegion::Create(CZarvoRegionGatingEngine* engine, const std::string& xName, const std::string& yName)
{
    if (!engine)
        return 1;
    m_pEngine = engine;
    return SetParamNames(xName, yName);
}

int CZarvoRectRegion::SetParamNames(const std::string& xName, const std::string& yName)
{
    m_X.Rename(xName);
    m_Y.Rename(yName);
    return 0;
}

int CZarvoRectRegion::GetParamNames(std::string& xName, std::string& yName) const
{
    xName = m_X.name;
    yName = m_Y.name;
    return 0;
}

int CZarvoRectRegion::GetRect(float& left, float& top, float& right, float& bottom) const
{
    left = m_fLeft;
    top = m_fTop;
    right = m_fRight;
    bottom = m_fBottom;
    return 0;
}

// Takes two opposite corners in either order. SetRect(5, 1, 2, 8) gives left 2, right 5, top 8 and
// bottom 1; top is the larger y, as IsEventInside expects.
int CZarvoRectRegion::SetRect(float x1, float y1, float x2, float y2)
{
    m_fLeft = std::min(x1, x2);
    m_fRight = std::max(x1, x2);
    m_fTop = std::max(y1, y2);
    m_fBottom = std::min(y1, y2);
    return 0;
}

bool CZarvoRectRegion::IsEventInside(const CZarvoEvent* event, int /*eventIndex*/)
{
    float x = 0.0f, y = 0.0f;
    if (!ValueOf(m_pEngine, event, m_X, x) || !ValueOf(m_pEngine, event, m_Y, y))
        return false;
    // Comparisons with NaN fail: such an event is outside.
    return (m_fLeft <= x) & (x <= m_fRight) & (m_fBottom <= y) & (y <= m_fTop);
}

int CZarvoRectRegion::WriteKeywordsFCS(ZarvoLegacyKeywords& keywords)
{
    // A region outside the engine's list has no number to build keywords from; it writes nothing
    // and still reports success.
    const int n = Number();
    if (n < 1)
        return 0;
    WriteNameAndColor(keywords, n);
    keywords.Add(Key("ZRV$R", n, "TYP"), "RECTREGION");
    const std::string names[2] = {m_X.name, m_Y.name};
    keywords.Add(Key("$R", n, "I"), ParameterNumbers(m_pEngine, names, 2));
    // Four floats at five decimals need at most 4 * 46 characters and 3 commas, 187 in all. Bounds
    // read back are therefore rounded to five decimals.
    char text[256];
    std::snprintf(text, sizeof text, "%.5f,%.5f,%.5f,%.5f", double(m_fLeft), double(m_fTop), double(m_fRight),
                  double(m_fBottom));
    keywords.Add(Key("ZRV$R", n, "DEF"), text);
    return 0;
}

int CZarvoRectRegion::ReadKeywordsFCS(const ZarvoLegacyKeywords& keywords)
{
    const int n = Number();
    std::string names[2];
    float bounds[4];
    const std::string* definition = keywords.Find(Key("ZRV$R", n, "DEF"));
    // Everything is parsed into locals first, and ReadNameAndColor, the only test that changes the
    // region, runs last. A failure thus leaves the region untouched; moving that call forward
    // would break this.
    if (n < 1 || !definition || !ReadFloats(*definition, bounds, 4) || !ReadParameterNames(keywords, n, m_pEngine, names, 2) ||
        !ReadNameAndColor(keywords, n))
        return 1;
    SetParamNames(names[0], names[1]);
    // The same order as in WriteKeywordsFCS: left, top, right, bottom.
    m_fLeft = bounds[0];
    m_fTop = bounds[1];
    m_fRight = bounds[2];
    m_fBottom = bounds[3];
    return 0;
}

// ---- dot-plot marker ------------------------------------------------------------------------------------

namespace
{
// The search starts at the second character, so "FL1 Log" counts as logarithmic and "Log FL1" does
// not. Upper and lower case matter.
bool IsLogName(const std::string& name)
{
    return name.size() > 1 && name.find("Log", 1) != std::string::npos;
}
} // namespace

int CZarvoDotPlotMarker::Create(CZarvoRegionGatingEngine* engine, const std::string& xName, const std::string& yName)
{
    if (!engine)
        return 1;
    m_pEngine = engine;
    return SetParameters(xName, yName);
}

int CZarvoDotPlotMarker::SetParameters(const std::string& xName, const std::string& yName)
{
    m_X.Rename(xName);
    m_Y.Rename(yName);
    // The log flags are derived from the names, so they must be renewed after each renaming.
    Prepare();
    return 0;
}

int CZarvoDotPlotMarker::GetParamNames(std::string& xName, std::string& yName) const
{
    xName = m_X.name;
    yName = m_Y.name;
    return 0;
}

int CZarvoDotPlotMarker::SetRotation(float degrees)
{
    // Written as a negated range so that NaN is refused as well. The limit keeps the tangent in
    // Prepare finite, at most about 5.67 in size.
    if (!(degrees >= -80.0f && degrees <= 80.0f))
        return 1;
    m_fRotation = degrees;
    Prepare();
    return 0;
}

int CZarvoDotPlotMarker::SetXIntercept(float x)
{
    m_fXIntercept = x;
    return 0;
}

// Derives what IsEventInside needs for each event from the names and the rotation, so the tangent
// and the text searches are not repeated there. Must run after a change to either; the intercept
// is used directly and needs no call.
void CZarvoDotPlotMarker::Prepare()
{
    m_bXLog = IsLogName(m_X.name);
    m_bYLog = IsLogName(m_Y.name);
    m_dSlope = std::tan(double(m_fRotation) * M_PI / 180.0);
}

// The event is inside when it lies to the right of a line through the intercept, tilted by the
// rotation. With intercept 10, rotation 45 and y 20 on axes of the same kind, the limit is about
// 30: x 31 is inside, x 29 outside.
bool CZarvoDotPlotMarker::IsEventInside(const CZarvoEvent* event, int /*eventIndex*/)
{
    float x = 0.0f, y = 0.0f;
    if (!ValueOf(m_pEngine, event, m_X, x) || !ValueOf(m_pEngine, event, m_Y, y))
        return false;
    // When just one axis is logarithmic, y is brought to the scale of x before the slope is
    // applied. With two logarithmic or two linear axes it is used as it is.
    if (m_bXLog && !m_bYLog)
        y *= m_fScale;
    else if (m_bYLog && !m_bXLog)
        y /= m_fScale;
    // The upright line needs no y and excludes its own points: with intercept 100, x 100 is
    // outside. The tilted line below includes them.
    if (m_fRotation == 0.0f)
        return x > m_fXIntercept;
    return double(x) >= double(y) * m_dSlope + double(m_fXIntercept);
}

int CZarvoDotPlotMarker::WriteKeywordsFCS(ZarvoLegacyKeywords& keywords)
{
    const int n = Number();
    if (n < 1)
        return 0;
    WriteNameAndColor(keywords, n);
    keywords.Add(Key("ZRV$R", n, "TYP"), "DOTMARKER");
    const std::string names[2] = {m_X.name, m_Y.name};
    keywords.Add(Key("$R", n, "I"), ParameterNumbers(m_pEngine, names, 2));
    // One region name gets ten decimals instead of five. The reader takes either form, since
    // ReadFloats does not depend on the number of decimals.
    keywords.Add(Key("ZRV$R", n, "DEF"), Format(m_strName == "Nucleated Cells" ? "%.10f,%.10f" : "%.5f,%.5f",
                                                 double(m_fXIntercept), double(m_fRotation)));
    return 0;
}

int CZarvoDotPlotMarker::ReadKeywordsFCS(const ZarvoLegacyKeywords& keywords)
{
    const int n = Number();
    std::string names[2];
    float values[2];
    const std::string* definition = keywords.Find(Key("ZRV$R", n, "DEF"));
    // The rotation is held to the range of SetRotation here, because it is stored below without
    // going through that method. As in the rectangle, ReadNameAndColor comes last so that a
    // failure changes nothing.
    if (n < 1 || !definition || !ReadFloats(*definition, values, 2) || !(values[1] >= -80.0f && values[1] <= 80.0f) ||
        !ReadParameterNames(keywords, n, m_pEngine, names, 2) || !ReadNameAndColor(keywords, n))
        return 1;
    m_fXIntercept = values[0];
    m_fRotation = values[1];
    // Must follow the assignment of the rotation: SetParameters calls Prepare, which computes the
    // slope from it.
    SetParameters(names[0], names[1]);
    return 0;
}

// ---- histogram marker -----------------------------------------------------------------------------------

int CZarvoHistogramMarker::Create(CZarvoRegionGatingEngine* engine, const std::string& paramName)
{
    if (!engine)
        return 1;
    m_pEngine = engine;
    return SetParamName(paramName);
}

int CZarvoHistogramMarker::GetParamName(std::string& name) const
{
    name = m_Param.name;
    return 0;
}

int CZarvoHistogramMarker::SetParamName(const std::string& name)
{
    m_Param.Rename(name);
    return 0;
}

// The bounds are set independently and not put in order; while the lower one exceeds the upper, no
// event is inside.
int CZarvoHistogramMarker::SetLowerBound(float x)
{
    m_fLower = x;
    return 0;
}

int CZarvoHistogramMarker::SetUpperBound(float x)
{
    m_fUpper = x;
    return 0;
}

// Both bounds belong to the marker: with 10 and 20, the values 10 and 20 are inside. A missing
// parameter or a NaN value is outside.
bool CZarvoHistogramMarker::IsEventInside(const CZarvoEvent* event, int /*eventIndex*/)
{
    float v = 0.0f;
    return ValueOf(m_pEngine, event, m_Param, v) && ((m_fLower <= v) & (v <= m_fUpper));
}

int CZarvoHistogramMarker::WriteKeywordsFCS(ZarvoLegacyKeywords& keywords)
{
    const int n = Number();
    if (n < 1)
        return 0;
    WriteNameAndColor(keywords, n);
    keywords.Add(Key("ZRV$R", n, "TYP"), "HISTMARKER");
    // The single name is passed as an array of one.
    keywords.Add(Key("$R", n, "I"), ParameterNumbers(m_pEngine, &m_Param.name, 1));
    keywords.Add(Key("ZRV$R", n, "DEF"), Format("%.5f,%.5f", double(m_fLower), double(m_fUpper)));
    return 0;
}

int CZarvoHistogramMarker::ReadKeywordsFCS(const ZarvoLegacyKeywords& keywords)
{
    const int n = Number();
    std::string name;
    float bounds[2];
    const std::string* definition = keywords.Find(Key("ZRV$R", n, "DEF"));
    if (n < 1 || !definition || !ReadFloats(*definition, bounds, 2) ||
        !ReadParameterNames(keywords, n, m_pEngine, &name, 1) || !ReadNameAndColor(keywords, n))
        return 1;
    SetParamName(name);
    m_fLower = bounds[0];
    m_fUpper = bounds[1];
    return 0;
}

// ---- cluster ----------------------------------------------------------------------------------------------

int CZarvoCluster::Create(CZarvoRegionGatingEngine* engine, std::int32_t clusterNumber)
{
    if (!engine)
        return 1;
    m_pEngine = engine;
    m_nCluster = clusterNumber;
    return 0;
}

// Membership depends on the event's index in the label table, not on its values, so the caller
// must pass the true index. The range test has to precede the table access.
bool CZarvoCluster::IsEventInside(const CZarvoEvent* /*event*/, int eventIndex)
{
    // Without a table there are no labels (SetLabelTable).
    return m_pEngine && eventIndex >= 0 && eventIndex < m_nLabels && m_pLabels[eventIndex] == m_nCluster;
}

int CZarvoCluster::WriteKeywordsFCS(ZarvoLegacyKeywords& keywords)
{
    // Unlike the other types, a cluster without an engine reports failure instead of writing
    // nothing.
    if (!m_pEngine)
        return 1;
    const int n = Number();
    if (n < 1)
        return 0;
    WriteNameAndColor(keywords, n);
    keywords.Add(Key("ZRV$R", n, "TYP"), "CLUSTER");
    // No "$R<n>I" keyword is written, as a cluster uses no parameters; its definition is the
    // cluster number alone.
    keywords.Add(Key("ZRV$R", n, "DEF"), std::to_string(m_nCluster));
    return 0;
}

int CZarvoCluster::ReadKeywordsFCS(const ZarvoLegacyKeywords& keywords)
{
    const int n = Number();
    const std::string* definition = keywords.Find(Key("ZRV$R", n, "DEF"));
    // An empty definition needs its own test: strtol would stop at the terminator and the check
    // below would take it as 0.
    if (n < 1 || !definition || definition->empty())
        return 1;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(definition->c_str(), &end, 10);
    // Text behind the number, as in "12x", fails, and so does text without a number. The explicit
    // limits matter where long is wider than 32 bits.
    if (*end != '\0' || errno == ERANGE || number < INT32_MIN || number > INT32_MAX)
        return 1;
    if (!ReadNameAndColor(keywords, n))
        return 1;
    m_nCluster = std::int32_t(number);
    return 0;
}
} // namespace ZarvoLegacy
