// Sessions of the quantitation and five-parameter builds, on the core's session mechanics (working copy,
// replacement in one step, the data kept in the working copy when a close cannot finish); the engine form
// names an append to a file with data sets "Data File Appended: %s". The five-parameter form takes a file whose
// name ends in ".zst" (any case) for an instrument settings file and logs nothing for it, logs the close
// of every other session, makes no session the engine's active one, and names an unsaved worklist as it
// is. The quantitation form asks the engine whether an existing file must be converted before opening it.
#pragma once

#include "engine/CZarvoPersistenceEngine.h"
#include "generations/older/ZarvoOlderForm.h"

class ZARVO_EXPORT CZarvoPersistenceEngineOlder : public CZarvoPersistenceEngine
{
    Q_OBJECT
public:
    explicit CZarvoPersistenceEngineOlder(EZarvoOlderForm form) : m_form(form) {}

    EZarvoOlderForm GetForm() const { return m_form; }
    // An instrument settings file: the name ends in ".zst", in any case (these builds took any name
    // merely containing ".zst" or ".ZST" for one, "a.zst.fcs" among them).
    static bool IsSettingsFileName(const QString& name);

    int OpenFCSSession(const char* fileName, ZarvoAccessMode mode, CZarvoFCSSession*& session, bool settingsSession,
                       bool analysisSession) override;

protected:
    bool ActivatesOpenedSession() const override { return m_form != EZarvoOlderForm::FiveParameter; }
    bool LogsClose(const QString& parentFile, bool active) const override;
    bool NamesUnsavedWorklistByDataFile() const override { return m_form != EZarvoOlderForm::FiveParameter; }
    // The quantitation form asks the engine about every existing file, settings files too.
    bool AsksToConvertOldFiles() const override { return m_form == EZarvoOlderForm::Quantitation; }

private:
    EZarvoOlderForm m_form;
};
