// quorla_screens [--area A] [--out FOLDER] [--check]: renders every registered screen off screen to
// FOLDER/<area>/<name>.png (FOLDER: build/screenshots). --check fails when a picture is one flat colour.
#include "kit/TDropStyle.h"
#include "kit/TScreenRender.h"

int main(int argc, char** argv)
{
    // The program's style, as its application object installs it; the launcher's pages set their own.
    return RenderRegisteredScreens(argc, argv, QStringLiteral(QUORLA_SCREENSHOTS_DIR), "quorla_screens",
                                   []() -> QStyle* { return new TDropStyle; });
}
