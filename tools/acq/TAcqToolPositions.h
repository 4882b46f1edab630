// A tray position as the engine names it: "C05" is the well at row 2, column 4; "T03" is tube 3, which
// the worklist editor keeps at row -1, column 2.
#pragma once

#include <QString>

struct TAcqToolPosition
{
    int row = -2; // -1 for a tube
    int column = -1;

    bool isValid() const { return row >= -1 && column >= 0; }
    bool isTube() const { return row == -1; }

    static TAcqToolPosition parse(const QString& name)
    {
        TAcqToolPosition position;
        if (name.size() != 3)
            return position;
        bool ok = false;
        const int number = name.mid(1).toInt(&ok);
        const QChar letter = name.at(0).toUpper();
        if (!ok || number < 1)
            return position;
        if (letter == QLatin1Char('T') && number <= 16)
            position.row = -1;
        else if (letter >= QLatin1Char('A') && letter <= QLatin1Char('H') && number <= 12)
            position.row = letter.unicode() - 'A';
        else
            return position;
        position.column = number - 1;
        return position;
    }
};
