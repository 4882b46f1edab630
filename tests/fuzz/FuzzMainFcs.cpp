// The main program's FCS reader: a file opened into a session as the program opens one, every data set a run
// with its events, keywords and compensation.
#include "ZarvoFuzz.h"
#include "ZarvoFuzzFcsSeeds.h"

#include "model/TSession.h"

void ZarvoFuzzSeeds()
{
    WriteFcsSeeds();
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    TSession session;
    session.openFcsFile(ZarvoFuzz::InputFile(data, size, QStringLiteral(".fcs")));
}
