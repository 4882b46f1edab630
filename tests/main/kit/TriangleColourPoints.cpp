// Writes points inside the colour triangle with the colour the widget computes there and the colour it
// paints there, for an independent check: triangle_colour_points <hue> <output file>.
// Lines: "corner x y r g b" for the hue, black and white corners, then "point x y r g b pr pg pb" with
// the point, the computed colour and the painted pixel's colour.
#include "kit/QtColorTriangle.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace
{
// Distance from p to the line through a and b, signed by side.
double side(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    return ((p.x() - a.x()) * ab.y() - (p.y() - a.y()) * ab.x()) / std::hypot(ab.x(), ab.y());
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: triangle_colour_points <hue> <output file>\n");
        return 2;
    }
    const int hue = std::atoi(argv[1]);

    QtColorTriangle triangle;
    triangle.setAttribute(Qt::WA_DontShowOnScreen);
    triangle.resize(600, 600);
    triangle.show();
    triangle.setColor(QColor::fromHsv(hue, 40, 250));
    const QImage picture = triangle.grab().toImage();

    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream out(&file);
    const QPointF h = triangle.hueVertex();
    const QPointF k = triangle.blackVertex();
    const QPointF w = triangle.whiteVertex();
    const QColor hueColour = QColor::fromHsv(hue, 255, 255);
    out.setRealNumberPrecision(17);
    out << "corner " << h.x() << ' ' << h.y() << ' ' << hueColour.red() << ' ' << hueColour.green() << ' '
        << hueColour.blue() << '\n';
    out << "corner " << k.x() << ' ' << k.y() << " 0 0 0\n";
    out << "corner " << w.x() << ' ' << w.y() << " 255 255 255\n";

    // Pixels well inside: clear of the outline and of the selector's marker.
    QRandomGenerator random(hue + 1);
    const double orientation = side(h, k, w) > 0 ? 1 : -1;
    int written = 0;
    while (written < 1000)
    {
        const int x = random.bounded(600);
        const int y = random.bounded(600);
        const QPointF centre(x + 0.5, y + 0.5);
        if (orientation * side(centre, k, w) < 3 || orientation * side(centre, w, h) < 3 ||
            orientation * side(centre, h, k) < 3)
            continue;
        const QPointF toSelector = centre - triangle.selector();
        if (std::hypot(toSelector.x(), toSelector.y()) < 40)
            continue;
        const QColor computed = triangle.colorAtPoint(centre);
        const QColor painted = picture.pixelColor(x, y);
        out << "point " << centre.x() << ' ' << centre.y() << ' ' << computed.red() << ' ' << computed.green() << ' '
            << computed.blue() << ' ' << painted.red() << ' ' << painted.green() << ' ' << painted.blue() << '\n';
        ++written;
    }
    return 0;
}
