// The event repository of the early builds: its events written behind the data set's TEXT as 32-bit float
// list-mode DATA with the early parameter keywords, and read back from exactly that layout.
#pragma once

#include "events/CZarvoEventRepository.h"

class ZARVO_EXPORT CZarvoEventRepositoryEarly : public CZarvoEventRepository
{
    Q_OBJECT

public:
    using CZarvoEventRepository::CZarvoEventRepository;

    // "$BYTEORD" to "$ENDDATA" behind the TEXT of the data set at the file's position, then the DATA
    // directly behind the TEXT. 0; 1 for a HEADER that is neither FCS 2.0 nor 3.0, or offsets too large
    // for their values. File faults pass on as CZarvoFileException, so the caller puts the file back.
    int WriteEventsFCS(CZarvoFCSFile* file) override;
    // An FCS 3.0 data set of this repository's parameter count. 0, or 1 with no events when the HEADER,
    // "$TOT" or the DATA offsets are missing, do not agree or lie outside the file.
    int ReadEventsFCS(CZarvoFCSFile* file) override;
};
