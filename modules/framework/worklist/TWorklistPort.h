// The worklist model's only way to the core library: the library's worklist functions, each given the
// assay-engine handle of the program's acquisition window. The framework fills it from its core seam; a
// program without a core (the worklist editor) fills it from its own build.
#pragma once

#include "ZarvoCoreExports.h"

struct TWorklistPort
{
    ZarvoHandle Engine = 0;

    int32_t (*CreateWorklist)(ZarvoHandle engine) = nullptr;
    int32_t (*ReadWorklistFile)(ZarvoHandle engine, const char* path) = nullptr;
    int32_t (*SaveWorklistFile)(ZarvoHandle engine, const char* path) = nullptr;
    int32_t (*GetWorklistProperties)(ZarvoHandle engine, ZarvoWorklistProperties* properties) = nullptr;
    int32_t (*SetWorklistProperties)(ZarvoHandle engine, const ZarvoWorklistProperties* properties) = nullptr;
    int32_t (*GetContainerProperties)(ZarvoHandle engine, int32_t row, int32_t column,
                                      ZarvoContainerProperties* properties) = nullptr;
    int32_t (*SetContainerProperties)(ZarvoHandle engine, const ZarvoContainerProperties* properties) = nullptr;
    int32_t (*SetWorklistLoaded)(ZarvoHandle engine, bool loaded) = nullptr;
    bool (*IsWorklistLoaded)(ZarvoHandle engine) = nullptr;
    bool (*GetWorklistStartedStatus)(ZarvoHandle engine) = nullptr;

    // Every function present.
    bool IsComplete() const;

    // Calls that find no function answer as the library does without a worklist.
    int32_t Create() const;
    int32_t Read(const char* path) const;
    int32_t Save(const char* path) const;
    int32_t GetWorklist(ZarvoWorklistProperties* properties) const;
    int32_t SetWorklist(const ZarvoWorklistProperties* properties) const;
    int32_t GetContainer(int32_t row, int32_t column, ZarvoContainerProperties* properties) const;
    int32_t SetContainer(const ZarvoContainerProperties* properties) const;
    int32_t SetLoaded(bool loaded) const;
    bool Loaded() const;
    bool Started() const;
};

// The program's one port, which every worklist object uses.
TWorklistPort& WorklistPort();
