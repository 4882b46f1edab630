// The viability-count assay's regions and gates, one table for the blue-laser build and the oldest library:
// R0 finds the nucleated cells on log forward scatter against log PM1, R1 the non-viable and R2 the
// apoptotic ones on log PM1 against log PM2. The clustering engines add four cluster regions (R3 to R6,
// cluster numbers 0 to 3 in this order) and five gates over them, and load the clustering library from
// their own library's folder. Parameters are given by their FCS short names; each build looks its own
// names up.
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"
#include "platform/ZarvoSystem.h"

#include "FerrowinCluster.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <dlfcn.h>

#include <vector>

namespace ZarvoFerrowinAssay
{
using ZarvoBlueLayout::RegionKind;

inline const std::vector<ZarvoBlueLayout::RegionRow> kRegions = {
    {"Nucleated Cells", RegionKind::DotPlotMarker, "FS-PL", "FL1-PL"},
    {"Non Viability", RegionKind::DotPlotMarker, "FL1-PL", "FL2-PL"},
    {"Apoptotic", RegionKind::DotPlotMarker, "FL1-PL", "FL2-PL"},
};

inline const std::vector<ZarvoBlueLayout::GateRow> kGates = {
    {"Viable Cells", "R0 AND (NOT R1)"},
    {"Dead Cells", "R0 AND R1"},
    {"Nucleated Cells", "R0"},
    {"Viable Cells with Apoptotic Discrimination", "R0 AND (NOT R1) AND (NOT R2)"},
    {"Apoptotic Cells", "R0 AND R1 AND (NOT R2)"},
    {"Dead Cells with Apoptotic Discrimination", "R0 AND R1 AND R2"},
};

// By cluster number: the label the clustering library gives an event.
inline const char* const kClusterRegions[4] = {"Debris Cluster", "Live Cluster", "Apoptotic Cluster",
                                               "Dead Cluster"};

inline const std::vector<ZarvoBlueLayout::GateRow> kClusterGates = {
    {"Debris via Clustering", "R3"},
    {"Live via Clustering", "R4"},
    {"Apoptotic via Clustering", "R5"},
    {"Dead via Clustering", "R5 OR R6"},
    {"Outlier via Clustering", "NOT (R3 OR R4 OR R5 OR R6)"},
};

// The values handed to the clustering library per event, by FCS short name: the three it clusters (log
// forward scatter, log PM1, log PM2), then the three peaks.
inline const char* const kRowParameters[6] = {"FS-PL", "FL1-PL", "FL2-PL", "FS-P", "FL1-P", "FL2-P"};

// The clustering library beside the library whose code holds anchor, by absolute path only: a library of
// that name elsewhere on the search path or in the working directory is never taken. Empty when the
// loader cannot tell where that library lies.
inline QString ClusterLibraryPath(const void* anchor)
{
    const QString folder = ZarvoSystem::LibraryFolderOf(anchor);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/libFerrowinCluster.so");
}
// The clustering library opened from path, which must be absolute, and its "ClusterInitialize" called when
// it has one; null when it cannot be opened.
inline void* OpenClusterLibrary(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return nullptr;
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (library)
        if (auto initialize = reinterpret_cast<decltype(&ClusterInitialize)>(dlsym(library, "ClusterInitialize")))
            initialize();
    return library;
}

// "ClusterShutdown" when the library has it, then the library released; library is null afterwards.
inline void CloseClusterLibrary(void*& library)
{
    if (!library)
        return;
    if (auto shutdown = reinterpret_cast<decltype(&ClusterShutdown)>(dlsym(library, "ClusterShutdown")))
        shutdown();
    dlclose(library);
    library = nullptr;
}
} // namespace ZarvoFerrowinAssay
