/*
 * Builds the plate protocol list in a fixed order, taking the generation's own protocol where it
 * supplies one and the core's otherwise. Unique pointers own everything until the last loop hands
 * the raw pointers to the caller's list.
 */
#include "generations/older/ZarvoOlderPlateProtocols.h"

#include "base/ZarvoGeneration.h"
#include "protocols/CZarvoBackFlushProtocolTivan96.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "protocols/CZarvoSequencerProtocol.h"

namespace
{
// The generation's own form of a protocol, else the core's.
template <class Core> std::unique_ptr<CZarvoProtocol> GenerationsOr(CZarvoProtocol* own)
{
    // Takes ownership of own; null selects the core class.
    return own ? std::unique_ptr<CZarvoProtocol>(own) : std::make_unique<Core>();
}
} // namespace

namespace ZarvoOlderPlateProtocols
{
int Prepare(IZarvoProtocolHost& engine, std::vector<CZarvoProtocol*>& list,
            std::unique_ptr<CZarvoProtocol> adjustSettings, std::unique_ptr<CZarvoProtocol> sampling,
            std::unique_ptr<CZarvoProtocol> beforeBackFlush)
{
    std::vector<std::unique_ptr<CZarvoProtocol>> protocols;
    const IZarvoGeneration& generation = ZarvoGeneration();
    protocols.push_back(GenerationsOr<CZarvoSequencerProtocol>(generation.CreateSequencerProtocol()));
    protocols.push_back(std::move(adjustSettings));
    protocols.push_back(std::move(sampling));
    auto quickClean = GenerationsOr<CZarvoQuickCleanProtocolTivan96>(generation.CreatePlateQuickCleanProtocol());
    auto backFlush = GenerationsOr<CZarvoBackFlushProtocolTivan96>(generation.CreatePlateBackFlushProtocol());
    // Plain pointers are kept because the moves below empty quickClean and backFlush.
    CZarvoProtocol* cleaning[2] = {quickClean.get(), backFlush.get()};
    protocols.push_back(std::move(quickClean));
    if (beforeBackFlush)
        protocols.push_back(std::move(beforeBackFlush));
    protocols.push_back(std::move(backFlush));
    int result = 0;
    // A failure does not stop the loop, so the rest are still created and listed. Each entry is
    // dereferenced, so adjustSettings and sampling must not be null; only beforeBackFlush may be.
    for (auto& protocol : protocols)
        if (protocol->Create(&engine) != 0)
            result = 1;
    for (CZarvoProtocol* protocol : cleaning)
        protocol->ChangeStepDescription(0, QString());
    // From here whoever holds the list must see to the protocols' deletion.
    for (auto& protocol : protocols)
        list.push_back(protocol.release());
    return result;
}
} // namespace ZarvoOlderPlateProtocols
