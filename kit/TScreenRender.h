// The render loop of a screens tool: every registered screen off screen to FOLDER/<area>/<name>.png.
#pragma once

#include <QString>

class QStyle;

// tool [--area A] [--out FOLDER] [--check]: --check fails when a picture is one flat colour. Makes the
// application itself (off screen), with the program's own style when one is given; 0 done, 1 a failure,
// 2 usage.
int RenderRegisteredScreens(int argc, char** argv, const QString& defaultOut, const char* toolName,
                            QStyle* (*makeStyle)() = nullptr);
