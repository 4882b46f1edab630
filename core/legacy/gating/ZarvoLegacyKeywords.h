// FCS TEXT keywords as the gating objects write and read them, in writing order; the FCS file puts them
// into a data set and takes them out of one.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ZarvoLegacy
{
struct ZarvoLegacyKeywords
{
    std::vector<std::pair<std::string, std::string>> entries;

    void Add(std::string keyword, std::string value) { entries.emplace_back(std::move(keyword), std::move(value)); }
    // The first value of that keyword (case-sensitive), or null.
    const std::string* Find(const std::string& keyword) const
    {
        for (const auto& [key, value] : entries)
            if (key == keyword)
                return &value;
        return nullptr;
    }
};
} // namespace ZarvoLegacy
