// One call of an exported function with chosen handles; the rows come from the export table.
#pragma once

#include "ZarvoCoreExports.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ZarvoProbeContext
{
    // The handle passed for each handle parameter, in order.
    std::vector<ZarvoHandle> handles;
    alignas(16) unsigned char scratch[8192] = {};
    char buffer[4096] = {};
    std::string failure;

    ZarvoHandle Handle(int index) const { return handles.at(static_cast<size_t>(index)); }
    void* Scratch() { return scratch; }
    char* Buffer() { return buffer; }
    const char* Text() const { return "R1"; }
    int Int() const { return 16; }

    template <typename T, typename U> bool Expect(T got, U expected)
    {
        if (got == static_cast<T>(expected))
            return true;
        failure = "unexpected result";
        return false;
    }
};

struct ZarvoExportProbe
{
    const char* name;
    // Kind and may-be-0 flag of each handle parameter.
    std::vector<std::pair<const char*, bool>> handles;
    std::function<bool(ZarvoProbeContext&)> call;
};

const std::vector<ZarvoExportProbe>& ZarvoExportProbes();
