// Layouts carried in the analysis method stored with a data file: the layout of a file's first stored
// method is read back, and mutated method documents read through it never break the workspace.
#include "../model/SessionTestFiles.h"

#include "../../support/TDocumentMutator.h"
#include "../../support/TTraceRecorder.h"
#include "kit/TDialogRunner.h"
#include "report/TPlainItemKind.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspace.h"
#include "model/TTemplateXml.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace
{
// Reads one of the basic layouts compiled into the program's resources, by its bare name. A name
// that cannot be opened is noted as a test failure and yields an empty array, so the caller goes
// on with an empty layout.
QByteArray builtIn(const char* name)
{
    QFile file(QStringLiteral(":/BasicLayouts/BasicLayouts/%1.WLXML").arg(QString::fromLatin1(name)));
    // EXPECT and not ASSERT, since the ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// A stored method document holding the layout in its "analysisMethod" element.
QByteArray methodDocument(const QByteArray& layout)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("ZarvoQuorlaMethod"));
    document.appendChild(root);
    QDomElement method = document.createElement(QStringLiteral("analysisMethod"));
    method.setAttribute(QStringLiteral("analysisName"), QStringLiteral("Viability"));
    root.appendChild(method);
    xmlAppendTemplate(QString::fromUtf8(layout), method);
    return document.toByteArray(1);
}

// Members are built in the order they are declared: the workspace before the two kinds that take
// its address, and the counter before the handler that raises it.
class StoredLayouts : public ::testing::Test
{
protected:
    // Both kinds are registered before any import, so items of type "Plot" and "PlateTable" have a
    // creator to make them.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (TPlainItemKind* kind : {&plot, &plate})
            workspace.addWidgetCreator(kind);
    }
    // A data file of two runs whose second carries the method.
    QString dataFile(const QByteArray& method)
    {
        // The first run has no method, so the reader must pass over it and find the layout in the
        // second.
        QList<SessionTestFiles::DataSet> sets(2);
        sets[0].well = "A01";
        sets[1].well = "A02";
        for (auto& set : sets)
            set.events = {{1.0f, 2.0f}, {3.0f, 4.0f}};
        sets[1].analysis = method;
        return SessionTestFiles::write(folder.path(), QStringLiteral("data.fcs"), SessionTestFiles::build(sets));
    }
    int items() const { return workspace.templateLayout()->count(); }

    QTemporaryDir folder;
    TTraceRecorder trace;
    TTemplateWorkspace workspace;
    TPlainItemKind plot{&workspace, "Plot"};
    TPlainItemKind plate{&workspace, "PlateTable"};
    // Counts the dialogs asked for during a test; each is answered with 1, so none can block the
    // run.
    int asked = 0;
    TScopedDialogHandler answers{[this](TDialogRunner::Request&)
                                 {
                                     ++asked;
                                     return 1;
                                 }};
};
} // namespace

TEST_F(StoredLayouts, TheFirstStoredMethodsLayoutIsReadBack)
{
    const QString layout = xmlExtractFileTemplate(dataFile(methodDocument(builtIn("2x2"))));
    ASSERT_FALSE(layout.isEmpty());
    workspace.slotImportFromXml(layout);
    EXPECT_EQ(items(), 4);
    EXPECT_EQ(workspace.itemAt(2)->stringProperty("ItemType"), "PlateTable");
    // A method element without a layout gives an empty string, not an error dialog.
    EXPECT_TRUE(xmlExtractFileTemplate(dataFile(methodDocument(QByteArray()))).isEmpty());
    EXPECT_EQ(asked, 0);
}

TEST_F(StoredLayouts, MutatedMethodDocumentsNeverBreakTheWorkspace)
{
    // Fragments chosen to upset a parser or a reader of numbers: unbalanced tags, a null character
    // reference, the smallest 32-bit integer, an entity built of six others, a second method
    // element and bytes that are not UTF-8.
    static const std::array<const char*, 9> pieces = {
        "<Template>", "</analysisMethod>", "<Item ItemType=\"Plot\"/>", "&#0;", "OriginalFormHeight=\"-2147483648\"",
        "<!DOCTYPE a [<!ENTITY b \"bbbbbbbbbbbbbbbb\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]>", "&c;",
        "<ZarvoPlenwickMethod>", "\xff\xfe"};
    const TDocumentMutator mutate{pieces};
    // A fixed seed repeats the same generator sequence in each run, so a failing round can be
    // found again.
    std::mt19937 random(32);
    const QByteArray source = methodDocument(builtIn("3x3"));
    // Starts from a filled workspace, so that a refused import has something to lose.
    workspace.slotImportFromXml(QString::fromUtf8(builtIn("4x4")));
    for (int i = 0; i < 150; ++i)
    {
        const QString layout = xmlExtractFileTemplate(dataFile(mutate(source, random)));
        QString before;
        // Taken anew in each round, because an earlier mutation that did parse has already
        // replaced the layout.
        workspace.slotExportToXml(before);
        const int countBefore = items();
        workspace.slotImportFromXml(layout);
        QString after;
        workspace.slotExportToXml(after);
        if (!workspace.lastImportError().isEmpty())
        {
            // A layout that does not parse leaves the workspace as it was.
            EXPECT_EQ(after, before);
            EXPECT_EQ(items(), countBefore);
        }
        EXPECT_FALSE(after.isEmpty());
        workspace.resize(200 + i, 300);
        // Lays out whatever was imported at widths from 200 to 349, so that odd sizes taken from
        // the document reach the geometry code too.
        workspace.templateLayout()->setGeometry(QRect(0, 0, workspace.width(), 300));
        // No event loop runs here, so objects given to deleteLater would pile up over the rounds;
        // this destroys them within their own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
