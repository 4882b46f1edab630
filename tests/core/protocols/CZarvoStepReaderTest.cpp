/*
 * Feeds step XML to CZarvoStepReader and records what its callback receives, along with the
 * outcome and the error text. The reader hands over elements while it is still parsing, so a
 * refusal or a syntax error leaves the earlier ones already delivered; the tests pin down exactly
 * which ones. Anything that acts on elements in the callback must therefore expect a step to fail
 * halfway.
 */
#include "runner/CZarvoStepReader.h"
#include "ProtocolTestRig.h"

#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

namespace
{
struct Reading
{
    CZarvoStepReader::Outcome outcome;
    QStringList elements; // "Name a=1 b=2"
    QString error;
};

Reading read(const QString& xml, const QString& refuse = QString())
{
    Reading r;
    r.outcome = CZarvoStepReader::Read(
        xml,
        [&](const QString& name, const QXmlStreamAttributes& attributes)
        {
            QString line = name;
            // Name and value are filled in by one arg call, so a value that itself contains %1 is
            // not expanded a second time.
            for (const QXmlStreamAttribute& a : attributes)
                line += QStringLiteral(" %1=%2").arg(a.qualifiedName(), a.value());
            // Recorded before the answer is given, so a refused element still appears in the list
            // as its last entry.
            r.elements << line;
            return name != refuse;
        },
        &r.error);
    return r;
}
} // namespace

TEST(StepReader, HandsOverElementsInDocumentOrderIgnoringTextAndComments)
{
    // Entities in attribute values arrive decoded: &amp; becomes & and &#65; becomes A. The root
    // Step is handed over like its children, and a nested element follows its parent.
    const Reading r = read(R"(<?xml version="1.0"?>
        <Step>text<!-- a note --><Motor action="Clean" speed="5"/>
          <?pi data?><AssayLog str="a &amp; b &#65;"><Inner/></AssayLog></Step>)");
    EXPECT_EQ(r.outcome, CZarvoStepReader::Completed);
    EXPECT_EQ(r.elements,
              QStringList({"Step", "Motor action=Clean speed=5", "AssayLog str=a & b A", "Inner"}));
}

TEST(StepReader, RefusedElementStopsTheReadingAfterTheEarlierOnes)
{
    const Reading r = read("<Step><A/><B/><C/></Step>", "B");
    EXPECT_EQ(r.outcome, CZarvoStepReader::Stopped);
    EXPECT_EQ(r.elements, QStringList({"Step", "A", "B"}));
}

// A syntax error fails the reading; the elements before it have been handed over already.
TEST(StepReader, SyntaxErrorsFailWithTheirPlace)
{
    // An element whose own tag is faulty is not handed over: with the attribute x given twice, A
    // is missing and only Step arrives. A fault after a complete tag, such as the missing end of
    // B, comes too late to hold that element back.
    struct Case
    {
        const char* xml;
        QStringList before;
    } cases[] = {
        {"", {}},
        {"<Step><A/><B></Step>", {"Step", "A", "B"}},
        {"<Step><A x=\"1\" x=\"2\"/></Step>", {"Step"}},
        {"<Step/><Step/>", {"Step"}},
        {"<Step><A/>", {"Step", "A"}},
        {"<Step><A b=1/></Step>", {"Step"}},
        {"<Step>&undefined;</Step>", {"Step"}},
        {"<p:Step/>", {}},
    };
    for (const Case& c : cases)
    {
        const Reading r = read(QString::fromUtf8(c.xml));
        EXPECT_EQ(r.outcome, CZarvoStepReader::SyntaxError) << c.xml;
        EXPECT_EQ(r.elements, c.before) << c.xml;
        EXPECT_TRUE(r.error.startsWith("fatalError at col ")) << c.xml << " " << r.error.toStdString();
    }
}

// Entity declarations would let a short step expand without bound; steps may not declare any.
TEST(StepReader, DeclarationsAreRefusedQuickly)
{
    // Entity a has 10 characters and each of the nine from b to j repeats the one before it ten
    // times, so expanding j would give 10,000,000,000 characters.
    QString laughs = "<?xml version=\"1.0\"?><!DOCTYPE Step [<!ENTITY a \"aaaaaaaaaa\">";
    for (char e = 'b'; e <= 'j'; ++e)
        laughs += QStringLiteral("<!ENTITY %1 \"&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;\">")
                      .arg(QLatin1Char(e))
                      .arg(QLatin1Char(e - 1));
    laughs += "]><Step><AssayLog str=\"&j;\"/></Step>";
    QElapsedTimer timer;
    timer.start();
    const Reading r = read(laughs);
    EXPECT_EQ(r.outcome, CZarvoStepReader::SyntaxError);
    // The declaration stands before the root, so not even Step may be handed over.
    EXPECT_TRUE(r.elements.isEmpty());
    EXPECT_LT(timer.elapsed(), 1000);
}
