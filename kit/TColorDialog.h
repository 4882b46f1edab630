// Asks for a colour in the program's colour picker and keeps the transparency the caller's colour had.
#pragma once

#include <QColor>
#include <QColorDialog>
#include <QObject>

class TColorDialog : public QObject
{
    Q_OBJECT
public:
    // The options are those of the standard colour dialog's interface; the picker has no alpha channel.
    static QColor getColor(const QColor& initial, QWidget* parent, const QString& title,
                           QColorDialog::ColorDialogOptions options = {});

public slots:
    void slotColorChanged(const QColor& color);

private:
    QColor mColor;
};
