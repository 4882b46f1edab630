// What every window of a module program shares: its version block, the user, the about box, the window
// position passed from window to window, the program's folders and the event log.
#pragma once

#include "app/TEventLog.h"
#include "app/TWinUtils.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// The program's folders, each ending in "/": "Common", "Samples" and "Log" beside the program's folder, or
// in ZARVO_ROOT when it is set.
struct TModuleFolders
{
    QString CommonFolder;
    QString SamplesFolder;
    QString LogFolder;

    static TModuleFolders For(const QString& programFolder, const QString& root);
    // ZarvoSystem's folders of the running program.
    static TModuleFolders OfProgram();
    // Makes the samples and log folders with any missing parents; false naming those it could not make.
    bool MakeFolders(QStringList* failed = nullptr) const;
};

// The program-wide folders, set once at start.
const TModuleFolders& ModuleFolders();
void SetModuleFolders(const TModuleFolders& folders);

// "x 1" ... "x 128" of gain indices 0 to 7; empty outside.
QString GainText(int index);

class TACommonZarvo
{
public:
    // The version block of the running program (its own file).
    TACommonZarvo();
    explicit TACommonZarvo(const TVersionInfo& versionInfo, const TUserName& userName = TUserName());
    ~TACommonZarvo();

    static TACommonZarvo* Instance(); // the one the program made; null before and after

    TVersionInfo VersionInfo;
    TUserName UserName;
    QString UserText;
    QString InstrumentText;
    int SharedLeft = 0;
    int SharedTop = 0;
    bool SettingsEditingSwitch = true;

    TEventLog& EventLog() { return *mEventLog; }
    QString GetSamplesFolder() const { return ModuleFolders().SamplesFolder; }

    // The about box's texts.
    QString AboutTitle() const;
    QString AboutApplicationName() const { return VersionInfo.OriginalFilename; }
    QString AboutDescription() const;
    QString AboutVersion() const;
    QString AboutLegalText() const;
    // Shows the about box modally over parent (through the dialog seam).
    void ShowAbout(QWidget* parent) const;

private:
    void Create();

    std::unique_ptr<TEventLog> mEventLog;
};
