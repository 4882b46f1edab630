// quorla_screens [--area A] [--out FOLDER] [--check]: renders every registered screen off screen to
// FOLDER/<area>/<name>.png (FOLDER: build/screenshots). --check fails when a picture is one flat colour.
#include "kit/TScreenRender.h"

int main(int argc, char** argv)
{
    return RenderRegisteredScreens(argc, argv, QStringLiteral(QUORLA_SCREENSHOTS_DIR), "quorla_screens");
}
