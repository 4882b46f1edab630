#include "kit/TWellLocation.h"

#include <QStringList>

TWellLocation::TWellLocation(int row, int column)
    : mRow(row),
      mColumn(column)
{
}

// A text that does not read completely leaves the location empty: "C7x" is no half-read C row.
TWellLocation::TWellLocation(const QString& text)
{
    bool rowOk = false;
    bool columnOk = false;
    if (text.contains(QLatin1Char(',')))
    {
        const QStringList parts = text.split(QLatin1Char(','));
        if (parts.size() != 2)
            return;
        const int row = parts.at(0).toInt(&rowOk);
        const int column = parts.at(1).toInt(&columnOk);
        if (rowOk && columnOk)
        {
            mRow = row;
            mColumn = column;
        }
        return;
    }
    if (text.startsWith(QLatin1String("Tube"), Qt::CaseInsensitive))
    {
        const QString rest = text.mid(4);
        const int number = rest.toInt(&columnOk);
        if (rest.size() == 2 && columnOk)
        {
            mRow = -1;
            mColumn = number - 1;
        }
        return;
    }
    if (text.size() < 3)
        return;
    const QChar letter = text.at(0).toUpper();
    const int number = text.mid(1).toInt(&columnOk);
    if (letter >= QLatin1Char('A') && columnOk)
    {
        mRow = letter.unicode() - 'A';
        mColumn = number - 1;
    }
}

bool TWellLocation::isValid(int row, int column)
{
    return (row >= 0 && column >= 0) || (row == -1 && column >= 0 && column <= 9);
}

// Rows past "Z" give the characters that follow it; no plate of the program has that many rows.
QString TWellLocation::name(int row, int column)
{
    QString prefix;
    if (row < 0 || column < 0)
    {
        if (row != -1 || column < 0 || column > 9)
            return QStringLiteral("---");
        prefix = QStringLiteral("Tube");
    }
    else
    {
        prefix = QChar(char16_t(65 + qint64(row)));
    }
    // Widened: a location read from a document may carry any column.
    return prefix + QStringLiteral("%1").arg(qint64(column) + 1, 2, 10, QLatin1Char('0'));
}

QString TWellLocation::toString() const
{
    return QStringLiteral("%1").arg(mRow) + QLatin1Char(',') + QStringLiteral("%1").arg(mColumn);
}
