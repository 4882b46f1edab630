// The event log dialogs: the type filter, the export to a ".log" file, the stored log of the selected run,
// and the dialogs as the main window's command runs them, every question answered at the dialog seam.
#include "acq/TAcqEventLogDialog.h"
#include "acq/TAcqManager.h"
#include "acq/TEventLogDialog.h"
#include "kit/TDialogRunner.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "plots/TAssayManager.h"

#include "sim/fixtures/ZarvoTestDrivers.h"

#include "files/CZarvoFCSSession.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A run read from a session file, as far as the dialog looks at it.
class TStoredRun : public TRunItem
{
public:
    explicit TStoredRun(const QString& path) : mPath(path) {}
    QString filePath() const override { return mPath; }

private:
    QString mPath;
};

// A session file's head with its log pointers where the engine looks for them, and the log block after it.
QByteArray sessionFileWithLog(const QByteArray& log)
{
    const qint64 begin = 200;
    QByteArray bytes(58, ' ');
    bytes += "/ZRV$BEGINLOG/" + QByteArray::number(begin).rightJustified(10, '0') + "/ZRV$ENDLOG/" +
             QByteArray::number(begin + log.size()).rightJustified(10, '0') + "/";
    bytes = bytes.leftJustified(begin, ' ');
    return bytes + log;
}

class TEventLogDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        ASSERT_EQ(mEngine.ResetLogFile(), 0);
        mEngine.AddLogEntry(ZarvoLogAction, QStringLiteral("Start button clicked"));
        mEngine.AddLogEntry(ZarvoLogStatus, QStringLiteral("Sample started"));
        mEngine.AddLogEntry(ZarvoLogWarning, QString::fromUtf8("Volume below 50 \u00b5L"));
        mEngine.AddLogEntry(ZarvoLogError, QStringLiteral("Tray jammed"));
        mManager.setEngine(&mEngine);
        mDialogs = std::make_unique<TScopedDialogHandler>([this](TDialogRunner::Request& request) {
            mRequests.push_back(request);
            if (request.kind == TDialogRunner::Kind::SaveFile)
            {
                request.answer = mSaveAs;
                return mSaveAs.isEmpty() ? 0 : 1;
            }
            return 1;
        });
    }

    // Rows naming each type word, in order, without the empty row the log's last CR LF leaves.
    static QStringList typesShown(const TEventLogDialog& dialog)
    {
        QStringList types;
        for (const QString& row : dialog.rows())
        {
            for (const char* word : {"ACTION :", "STATUS :", "WARNING :", "ERROR :"})
            {
                if (row.contains(QLatin1String(word)))
                    types << QString::fromLatin1(word).chopped(2);
            }
        }
        return types;
    }

    static void click(TEventLogDialog& dialog, int id) { dialog.typeGroup()->button(id)->click(); }

    QByteArray exported(TAcqEventLogDialog& dialog, const QString& name)
    {
        mSaveAs = mFolder.filePath(name);
        dialog.exportButton()->click();
        QFile file(mSaveAs);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }

    std::vector<TDialogRunner::Request> warnings() const
    {
        std::vector<TDialogRunner::Request> found;
        for (const auto& request : mRequests)
        {
            if (request.kind == TDialogRunner::Kind::Message)
                found.push_back(request);
        }
        return found;
    }

    QTemporaryDir mFolder;
    CTestAssayEngine mEngine;
    TAcqManager mManager;
    QString mSaveAs;
    std::vector<TDialogRunner::Request> mRequests;
    std::unique_ptr<TScopedDialogHandler> mDialogs;
};

TEST_F(TEventLogDialogTest, FiltersHideAndBringBackTypes)
{
    TAcqEventLogDialog dialog(nullptr, &mManager);
    EXPECT_EQ(typesShown(dialog), QStringList({"ACTION", "STATUS", "WARNING", "ERROR"}));
    // The last line's CR LF leaves one empty row.
    EXPECT_EQ(dialog.rows().size(), 5);
    EXPECT_EQ(dialog.rows().last(), QString());

    click(dialog, TEventLogDialog::Error);
    click(dialog, TEventLogDialog::Warning);
    EXPECT_EQ(dialog.typeMask(), 3);
    EXPECT_EQ(typesShown(dialog), QStringList({"ACTION", "STATUS"}));

    click(dialog, TEventLogDialog::Warning);
    click(dialog, TEventLogDialog::Error);
    EXPECT_EQ(dialog.typeMask(), 15);
    EXPECT_EQ(typesShown(dialog), QStringList({"ACTION", "STATUS", "WARNING", "ERROR"}));

    // A line added while the dialog is open shows at the next fill.
    mEngine.AddLogEntry(ZarvoLogStatus, QStringLiteral("Sample ended"));
    click(dialog, TEventLogDialog::Action);
    EXPECT_EQ(typesShown(dialog), QStringList({"STATUS", "WARNING", "ERROR", "STATUS"}));
}

TEST_F(TEventLogDialogTest, ExportHoldsEveryTypeWithOneCrLfPerLineInLatin1)
{
    TAcqEventLogDialog dialog(nullptr, &mManager);
    click(dialog, TEventLogDialog::Status);
    click(dialog, TEventLogDialog::Error);
    const QByteArray bytes = exported(dialog, QStringLiteral("session.log"));

    ASSERT_FALSE(bytes.isEmpty());
    QString all;
    mEngine.GetAllLogEntries(15, all);
    EXPECT_EQ(bytes, all.toLatin1());
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.last().isEmpty());
    int line = 0;
    for (const char* word : {"ACTION :", "STATUS :", "WARNING :", "ERROR :"})
    {
        EXPECT_TRUE(lines[line].contains(word)) << lines[line].toStdString();
        EXPECT_TRUE(lines[line].endsWith(" \r")) << "line " << line;
        EXPECT_FALSE(lines[line].chopped(1).contains('\r')) << "line " << line;
        ++line;
    }
    // The micro sign as one Latin-1 byte.
    EXPECT_TRUE(bytes.contains("50 \xb5L"));

    const auto& save = mRequests.back();
    EXPECT_EQ(save.kind, TDialogRunner::Kind::SaveFile);
    EXPECT_EQ(save.title, QStringLiteral("Export Event Log"));
    EXPECT_EQ(save.filter, QStringLiteral("Log File (*.log)"));
    EXPECT_TRUE(warnings().empty());

    // A second export over the same file replaces it.
    mEngine.ResetLogFile();
    mEngine.AddLogEntry(ZarvoLogAction, QStringLiteral("Abort button clicked"));
    const QByteArray again = exported(dialog, QStringLiteral("session.log"));
    EXPECT_EQ(again.count("\r\n"), 1);
    EXPECT_TRUE(again.contains("Abort button clicked"));
}

TEST_F(TEventLogDialogTest, ExportThatCannotWriteItsFileWarns)
{
    TAcqEventLogDialog dialog(nullptr, &mManager);
    exported(dialog, QStringLiteral("no-such-folder/session.log"));
    const auto shown = warnings();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("FCS Event Log"));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("session.log"))) << shown[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(mSaveAs));
}

TEST_F(TEventLogDialogTest, CancelledSaveWritesNothing)
{
    TAcqEventLogDialog dialog(nullptr, &mManager);
    mSaveAs.clear();
    dialog.exportButton()->click();
    EXPECT_TRUE(warnings().empty());
    EXPECT_TRUE(QDir(mFolder.path()).isEmpty());
}

TEST_F(TEventLogDialogTest, WithoutEngineTheListIsEmptyAndExportRefuses)
{
    TAcqManager bare;
    for (TAcqManager* manager : {static_cast<TAcqManager*>(nullptr), &bare})
    {
        mRequests.clear();
        TAcqEventLogDialog dialog(nullptr, manager);
        EXPECT_TRUE(dialog.rows().isEmpty());
        EXPECT_FALSE(dialog.exportButton()->isEnabled());
        QMetaObject::invokeMethod(&dialog, "slotExportButtonClicked");
        const auto shown = warnings();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, QStringLiteral("Cannot export event log."));
        EXPECT_EQ(shown[0].title, QStringLiteral("FCS Event Log"));
        EXPECT_EQ(mRequests.size(), 1u) << "no file asked for";
    }
}

TEST_F(TEventLogDialogTest, GenericDialogHasNoLog)
{
    TEventLogDialog dialog(nullptr, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("FCS Event Log"));
    EXPECT_EQ(dialog.rows(), QStringList({"Log not available."}));
    click(dialog, TEventLogDialog::Warning);
    click(dialog, TEventLogDialog::Warning);
    EXPECT_EQ(dialog.rows().size(), 3);
    EXPECT_EQ(dialog.typeMask(), 15);
    dialog.exportButton()->click();
    EXPECT_TRUE(mRequests.empty());

    TEventLogDialog unfilled(nullptr, false);
    EXPECT_TRUE(unfilled.rows().isEmpty());
}

TEST_F(TEventLogDialogTest, WithoutSessionTheSelectedRunsStoredLogShows)
{
    QMainWindow window;
    auto* workspace = new TAssayManager(&window);
    mManager.setAssayManager(workspace);

    // No run selected: the engine's own log, unchanged.
    {
        TAcqEventLogDialog dialog(nullptr, &mManager);
        EXPECT_EQ(typesShown(dialog), QStringList({"ACTION", "STATUS", "WARNING", "ERROR"}));
    }

    const QByteArray stored = "01-Mar-2024 10:00:00  STATUS : Acquisition Session Started \r\n"
                              "01-Mar-2024 10:05:00  ERROR : Clog detected \r\n";
    const QString path = mFolder.filePath(QStringLiteral("stored.fcs"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sessionFileWithLog(stored));
    file.close();
    TStoredRun run(path);
    workspace->groupModel()->setCurrentGroupItem(&run);

    // While a session is acquired into, its log is shown, whatever run is selected.
    {
        CZarvoFCSSession acquiring;
        mEngine.SetActiveFCSSession(&acquiring);
        TAcqEventLogDialog dialog(nullptr, &mManager);
        EXPECT_EQ(typesShown(dialog), QStringList({"ACTION", "STATUS", "WARNING", "ERROR"}));
        mEngine.SetActiveFCSSession(nullptr);
    }

    TAcqEventLogDialog dialog(nullptr, &mManager);
    EXPECT_EQ(dialog.rows(), QStringList({"01-Mar-2024 10:00:00  STATUS : Acquisition Session Started ",
                                          "01-Mar-2024 10:05:00  ERROR : Clog detected ", ""}));
    click(dialog, TEventLogDialog::Status);
    EXPECT_EQ(typesShown(dialog), QStringList({"ERROR"}));
    EXPECT_EQ(exported(dialog, QStringLiteral("stored.log")), stored);

    // A run whose file has no stored log: the engine says so, and the dialog shows it.
    const QString bare = mFolder.filePath(QStringLiteral("bare.fcs"));
    QFile bareFile(bare);
    ASSERT_TRUE(bareFile.open(QIODevice::WriteOnly));
    bareFile.write(QByteArray(120, ' '));
    bareFile.close();
    TStoredRun other(bare);
    workspace->groupModel()->setCurrentGroupItem(&other);
    TAcqEventLogDialog plain(nullptr, &mManager);
    ASSERT_EQ(plain.rows().size(), 2);
    EXPECT_TRUE(plain.rows()[0].contains(
        QStringLiteral("File opened for Analysis does not contain any previous Event Log.")));
    workspace->groupModel()->setCurrentGroupItem(nullptr);
}

TEST_F(TEventLogDialogTest, ShowEventLogRunsModallyOverTheMainWindow)
{
    QMainWindow window;
    QStringList seen;
    QWidget* parent = nullptr;
    bool acquisition = false;
    TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
        auto* dialog = qobject_cast<TEventLogDialog*>(request.dialog);
        if (!dialog)
            return 0;
        seen = dialog->rows();
        parent = dialog->parentWidget();
        acquisition = qobject_cast<TAcqEventLogDialog*>(dialog) != nullptr;
        return 0;
    });

    EXPECT_EQ(TEventLogDialog::showEventLog(&window), 0);
    EXPECT_EQ(seen, QStringList({"Log not available."}));
    EXPECT_EQ(parent, &window);
    EXPECT_FALSE(acquisition);

    EXPECT_EQ(TAcqEventLogDialog::showEventLog(&window, &mManager), 0);
    EXPECT_EQ(seen.size(), 5);
    EXPECT_EQ(parent, &window);
    EXPECT_TRUE(acquisition);
    // Nothing is left behind on the main window.
    EXPECT_TRUE(window.findChildren<TEventLogDialog*>().isEmpty());
}
} // namespace
