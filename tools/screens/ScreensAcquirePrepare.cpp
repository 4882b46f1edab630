// The preparation dialog of an acquisition: a new session file as offered, with settings and compensation
// retrieved, appending to an existing file, and for an operator barred from overriding settings.
#include "TScreenRegistry.h"

#include "acq/TAcqPrepareDialog.h"
#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "regions/TAnalysisMethod.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTemporaryDir>

namespace
{
const char* const kDefaultSession = "/home/tech/Documents/2026-12-18_at_11-40-09am.fcs";

// Shows a retrieved file as the chooser would leave it, without asking for one.
void showRetrieved(QCheckBox* check, QLabel* label, const char* path)
{
    const QSignalBlocker blocker(check);
    label->setText(QLatin1String(path));
    check->setChecked(true);
}

// Builds under a role read from a rights folder of its own; the operator's settings overrides may be barred.
template <typename Make> auto asRole(const char* marker, bool barSettings, Make make)
{
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("AccessRights"));
    QDir().mkpath(folder);
    for (const char* name : {"Operator.txt", "Supervisor.txt", "Administrator.txt"})
    {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        file.open(QIODevice::WriteOnly);
    }
    if (barSettings)
    {
        QSettings rights(QDir(folder).filePath(QStringLiteral("AccessRights.ini")), QSettings::IniFormat);
        rights.setValue(QStringLiteral("Operator/") +
                            QLatin1String(TConstants::kDisableAcquisitionSettingsOverride),
                        true);
    }
    const QString readable = QString::fromLatin1(marker);
    TAccessRights::resetProgramState();
    TAccessRights::setFileAccess({[folder, readable](const QString& path)
                                  {
                                      if (path.startsWith(folder) && path.endsWith(QLatin1String(".txt")))
                                          return path.endsWith(readable);
                                      return QFile(path).open(QIODevice::ReadOnly);
                                  },
                                  {}});
    TAccessRights::initialize(root.path());
    auto made = make();
    TAccessRights::resetProgramState();
    TAccessRights::setFileAccess({});
    return made;
}

// The dialog as the owner offers it, with its default session file name; the rights are read while
// the path is set, as every change of the dialog reads them.
TAcqPrepareDialog* offered()
{
    auto* dialog = new TAcqPrepareDialog(nullptr);
    dialog->setDatasetPath(QLatin1String(kDefaultSession));
    return dialog;
}

QWidget* makeNew()
{
    return asRole("Administrator.txt", false, offered);
}

QWidget* makeNewWithSettings()
{
    return asRole("Administrator.txt", false,
                  []
                  {
                      TAcqPrepareDialog* d = offered();
                      showRetrieved(d->mOverrideSettingsCB, d->mSettingsOverridePathLabel,
                                    "/home/tech/Settings/CD4 CD8 bench 3, six colours, twenty "
                                    "microlitres per minute.zst");
                      showRetrieved(d->mOverrideCompensationCB, d->mCompensationOverridePathLabel,
                                    "/home/tech/Data/2026-12-17_at_04-02-51pm.fcs");
                      d->slotUpdateValidation();
                      return d;
                  });
}

QWidget* makeAppending()
{
    return asRole("Administrator.txt", false,
                  []
                  {
                      TAcqPrepareDialog* d = offered();
                      auto* method = new TAnalysisMethod(d);
                      QObject::connect(d, &TAcqPrepareDialog::signalRequestDatasetFile,
                                       [](QString& path, bool& append)
                                       {
                                           path = QStringLiteral("/home/tech/Data/Plate 12 T-cell panel.fcs");
                                           append = true;
                                       });
                      QObject::connect(d, &TAcqPrepareDialog::signalRequestOpenAnalysisMethodFile,
                                       [method](const QString&, TAnalysisMethod** loaded)
                                       { *loaded = method; });
                      d->mSelectOutputFCSFileButton->click();
                      return d;
                  });
}

QWidget* makeBarred()
{
    return asRole("Operator.txt", true, offered);
}

TScreenRegistry::Add addNew("acquire", "prepare-new", makeNew);
TScreenRegistry::Add addNewWithSettings("acquire", "prepare-new-settings", makeNewWithSettings);
TScreenRegistry::Add addAppending("acquire", "prepare-appending", makeAppending);
TScreenRegistry::Add addBarred("acquire", "prepare-barred", makeBarred);
} // namespace
