// Asks for a colour and keeps the transparency the caller's colour had.
#pragma once

#include <QColor>
#include <QColorDialog>
#include <QObject>

class TColorDialog : public QObject
{
    Q_OBJECT
public:
    static QColor getColor(const QColor& initial, QWidget* parent, const QString& title,
                           QColorDialog::ColorDialogOptions options = {});

public slots:
    void slotColorChanged(const QColor& color);

private:
    QColor mColor;
};
