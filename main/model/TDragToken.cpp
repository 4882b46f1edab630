#include "model/TDragToken.h"

#include <QRandomGenerator>

// Addresses in a payload only mean something inside the process that wrote them: a payload from another
// program (or another instance of this one) carries another token and is ignored.
quint64 dragProcessToken()
{
    static const quint64 token = [] {
        quint64 value = 0;
        while (value == 0)
            value = QRandomGenerator::system()->generate64();
        return value;
    }();
    return token;
}
