// Beginnings of result CSVs as the suite's legacy engines write them, with the template each one selects.
#pragma once

#include <array>

struct ExcelUtilHeader
{
    const char* writer;
    const char* text;
    const char* templateName; // release and template codes; empty when no assay is recognised
};

inline constexpr std::array<ExcelUtilHeader, 9> kLegacyHeaders{{
    // MultiDrevane, 3.0 library: no blank before the second and third lines.
    {"MultiDrevane",
     "Instrument Serial Number - 0417\r\nSoftware Name - MultiDrevane\r\nVersion Number - 3.0.2.7\r\n"
     "\r\n,,,, Total Cell Count By Region,,,,,, Gated Cell Count By Region,,,,,,\r\n",
     "R21DRV"},
    {"MultiDrevane in automation mode",
     "Instrument Serial Number - 0417\r\nSoftware Name - MultiDrevane for ZarvoLink Automation Server\r\n"
     "Version Number - 2.6.0.1\r\nPlate Barcode - P-0091\r\n\r\n",
     "R26DRV"},
    // Marlo, 2.5 builds: the second and third lines begin with a blank.
    {"Marlo 2.5",
     "Instrument Serial Number - N/A\r\n Software Name - MARLO\r\n Version Number - 2.5.0.1\r\n\r\n"
     ",,,, % of Total,,, Total Cells/mL,,,\r\n",
     "R21MRL"},
    // Plate expression, 2.5 builds: the 2004 build names itself "Solvane ZOD", the 2003 build "Solvane Plus".
    {"plate expression 2004",
     "Instrument Serial Number - \r\nSoftware Name - Solvane ZOD\r\nVersion Number - 2.2.0.4\r\n"
     "\r\n,,,, Total Cell Count By Region,,,,,,",
     "R22ZOD"},
    {"plate expression 2003",
     "Instrument Serial Number - 7;2\r\nSoftware Name - Solvane Plus\r\nVersion Number - 2.0.3\r\n"
     "\r\n,,,, Total Cell Count By Region,,,,,, Gated Cell Count By Region,,,,,,",
     "R20SLV"},
    // Plate expression, 3.0 library: "SolvaneZOD" without a blank, in both editions.
    {"plate expression 3.0",
     "Instrument Serial Number - 0042\r\nSoftware Name - SolvaneZOD\r\nVersion Number - 3.0.1.2\r\n"
     "\r\n,,,, Total Cell Count By Region,,,,,,Total Cell Concentration By Region (cells/mL),,,,,,,",
     "R21ZOD"},
    {"plate expression 3.0, second edition",
     "Date - 05-MAR-2005\r\nInstrument Serial Number - 0042\r\nSoftware Name - SolvaneZOD\r\nVersion Number "
     "- 2.1.4\r\n\r\n",
     "R21ZOD"},
    // A header the utility does not know, and a file that is no result file at all.
    {"instrument check",
     "Date, Bead Lot, Bead Expiration Date, Instrument Serial Number, Software Name, Version Number,\r\n"
     " 05-MAR-2005, L1, 2006, 0042, Merivolta, 3.0,\r\n",
     ""},
    {"empty file", "", ""},
}};
