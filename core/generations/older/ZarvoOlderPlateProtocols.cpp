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
    return own ? std::unique_ptr<CZarvoProtocol>(own) : std::make_unique<Core>();
}
} // namespace

namespace ZarvoOlderPlateProtocols
{
void Prepare(IZarvoProtocolHost& engine, std::vector<CZarvoProtocol*>& list,
             std::unique_ptr<CZarvoProtocol> adjustSettings, std::unique_ptr<CZarvoProtocol> sampling)
{
    std::vector<std::unique_ptr<CZarvoProtocol>> protocols;
    const IZarvoGeneration& generation = ZarvoGeneration();
    protocols.push_back(GenerationsOr<CZarvoSequencerProtocol>(generation.CreateSequencerProtocol()));
    protocols.push_back(std::move(adjustSettings));
    protocols.push_back(std::move(sampling));
    protocols.push_back(GenerationsOr<CZarvoQuickCleanProtocolTivan96>(generation.CreatePlateQuickCleanProtocol()));
    protocols.push_back(GenerationsOr<CZarvoBackFlushProtocolTivan96>(generation.CreatePlateBackFlushProtocol()));
    for (auto& protocol : protocols)
        protocol->Create(&engine);
    protocols[3]->ChangeStepDescription(0, QString());
    protocols[4]->ChangeStepDescription(0, QString());
    for (auto& protocol : protocols)
        list.push_back(protocol.release());
}
} // namespace ZarvoOlderPlateProtocols
