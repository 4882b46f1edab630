// Stands in for the persistence engine's data set writer in session tests: the HEADER, the beginning of the
// TEXT with the session's fixed keywords, $PAR and a sample counter as the engine writes them, then the
// repository's keywords and DATA.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CZarvoEventRepository;
class CZarvoFCSFile;
class CZarvoFCSSession;

// 0, or the first non-zero result of the session or the repository.
int AppendSample(CZarvoFCSSession& session, CZarvoEventRepository& repository, int counter);
// A new version of data set index in the session's update file, its $NEXTDATA pointing behind itself.
int RewriteSample(CZarvoFCSSession& session, int index, CZarvoEventRepository& repository, int counter);
// PrepareToRead and the repository's read.
int ReadSample(CZarvoFCSSession& session, int index, CZarvoEventRepository& repository);

// A private repository of these short names (long names "<name> long"), filled with value(event, parameter).
void FillRepository(CZarvoEventRepository& repository, const QStringList& names, int events,
                    const std::function<float(int event, int parameter)>& value);
// The sample counter of data set index, -1 when it cannot be read.
int SampleCounter(CZarvoFCSSession& session, int index);
