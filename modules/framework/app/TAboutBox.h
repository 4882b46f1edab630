// The about box: the program's name, description and version, and the maker's lines from its version
// block.
#pragma once

#include <QDialog>

class TACommonZarvo;

class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    TAboutBox(const TACommonZarvo& common, QWidget* parent = nullptr);
    int Run(); // modally, through the dialog seam
};
