// quorla_doseresponse [FILE]: fits the dose-response curve to "x y" lines (standard input without FILE) and
// prints the minimiser's status, bottom, top, IC50 and the IC20 and EC20 concentrations, one "name value"
// line each, plus the start values and the residual sum of squares.
#include "platform/ZarvoHelp.h"
#include "model/FitIC50Curve.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (ZarvoHelp::Asked(argc, argv))
        return ZarvoHelp::Usage(true, "usage: quorla_doseresponse [FILE]\n");
    if (argc > 2)
    {
        std::cerr << "usage: quorla_doseresponse [FILE]\n";
        return 2;
    }
    std::ifstream file;
    if (argc == 2)
    {
        file.open(argv[1]);
        if (!file)
        {
            std::cerr << "cannot read " << argv[1] << '\n';
            return 1;
        }
    }
    std::istream& in = argc == 2 ? static_cast<std::istream&>(file) : std::cin;
    std::vector<double> x, y;
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        std::istringstream fields(line);
        double a = 0.0, b = 0.0;
        if (!(fields >> a))
            continue; // blank or comment line
        if (!(fields >> b))
        {
            std::cerr << "line " << number << ": expected \"x y\"\n";
            return 1;
        }
        x.push_back(a);
        y.push_back(b);
    }
    const int count = int(x.size());
    double b0 = 0.0, t0 = 0.0, c0 = 0.0;
    ic50StartValues(x.data(), y.data(), count, b0, t0, c0);
    double bottom = 0.0, top = 0.0, ic50 = 0.0;
    const int status = fitIC50CurveStatus(x.data(), y.data(), count, bottom, top, ic50);
    double rss = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double r = y[size_t(i)] - ic50CurveValue(x[size_t(i)], bottom, top, ic50);
        rss += r * r;
    }
    std::printf("status %d\n", status);
    std::printf("B %.17g\nT %.17g\nIC50 %.17g\n", bottom, top, ic50);
    std::printf("IC20 %.17g\nEC20 %.17g\n", icXXConcentration(ic50, 20.0), ecXXConcentration(ic50, 20.0));
    std::printf("B0 %.17g\nT0 %.17g\nC0 %.17g\n", b0, t0, c0);
    std::printf("RSS %.17g\n", rss);
    return 0;
}
