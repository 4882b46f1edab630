// The render loop of a screens tool: every registered screen off screen to FOLDER/<area>/<name>.png.
#pragma once

#include <QString>

#include <functional>

class QStyle;

// What a tool draws after the registered screens (a module program's live states): given the output folder,
// the area asked for (empty: every area) and whether --check was given; 0 done, else a failure.
using TMoreScreens = std::function<int(const QString& out, const QString& area, bool check)>;

// tool [--area A] [--out FOLDER] [--check]: --check fails when a picture is one flat colour or shows what an
// operator would find covered, cut or clipped (kit/TGeometryCheck). Makes the
// application itself (off screen), with the program's own style when one is given; 0 done, 1 a failure,
// 2 usage.
int RenderRegisteredScreens(int argc, char** argv, const QString& defaultOut, const char* toolName,
                            QStyle* (*makeStyle)() = nullptr, const TMoreScreens& more = {});
