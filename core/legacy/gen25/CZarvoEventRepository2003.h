// The event list of the Zarvo25 2003 build: every event an allocation of its own with its own zero-filled
// values, deleted when the list is cleared; a data set's values are read one by one.
#pragma once

#include "legacy/events/CZarvoEventRepository.h"

#include <memory>
#include <mutex>
#include <vector>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoEventRepository2003 : public CZarvoEventRepository
{
public:
    CZarvoEventRepository2003();
    ~CZarvoEventRepository2003() override;

    // The names only: there is no pool. Always 0 (a negative count is taken as none).
    int Create(int parameters) override;
    int GetNumEvents() const override;
    // 1 when the event cannot be allocated.
    int CreateEventA(CZarvoEvent*& event) override;
    int GetEvent(int index, CZarvoEvent*& event) const override;
    int GetEvents(int first, int count, CZarvoEvent** events) const override;
    int ClearAllEvents() override;
    int TruncateEvents(int n) override;
    // Empties the list, then makes each event and reads its values one at a time; 1 when the source runs
    // dry (the events read so far stay).
    int LoadEvents(long long count, IZarvoValueSource& source) override;

private:
    class COwnEvent;
    std::vector<std::unique_ptr<COwnEvent>> m_List;
    mutable std::mutex m_ListLock;
};
} // namespace ZarvoLegacy
