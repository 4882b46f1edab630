// The program's fonts ("Verdana", "Times New Roman", "Courier New") drawn with the DejaVu families here.
#pragma once

void installFontSubstitutes();
