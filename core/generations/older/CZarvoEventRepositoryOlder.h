// The event repository of the quantitation and five-parameter builds: the 2011 repository's linear and
// logarithmic parameter pairs, with these builds' data-set keywords. Both give "$P%dE" of a logarithmic
// parameter as "4.0,1.0" and add "$ETIM" ("%H:%M:%S ") after "$DATE". The quantitation form writes the
// rest as the 2011 form does; the five-parameter form gives every "$P%dR" as 4096, writes no
// "ZRV$PARAM%dTYPE", "ZRV$CHAN%dTOPARAM" or "ZRV$TIMESCALE", and a data set without events (a settings
// file) gets only each parameter's "$P%dS", "$P%dN" and "$P%dE".
#pragma once

#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/older/ZarvoOlderForm.h"

class ZARVO_EXPORT CZarvoEventRepositoryOlder : public CZarvoEventRepository2011
{
    Q_OBJECT

public:
    CZarvoEventRepositoryOlder(bool timeInSeconds, EZarvoOlderForm form);

    EZarvoOlderForm GetForm() const { return m_form; }

protected:
    QByteArray AmplificationValue(int index) const override;
    void EditParameterKeywords(KeywordPairs& pairs, bool withEvents) const override;
    // The five-parameter form starts an empty settings file with a HEADER of its own.
    bool StartsEmptyFile() const override { return m_form == EZarvoOlderForm::FiveParameter; }

private:
    EZarvoOlderForm m_form;
};
