/*
 * Keeps one shared copy of each built-in set for the life of the process. A request locks its
 * set's slot, renders if the slot is empty, and returns the shared pointer. Preparing several sets
 * runs that same path on worker threads, so the slot locks are the only coordination.
 */
#include "engine/BuiltinLibrary.h"
#include "dsp/BuiltinRenderer.h"

#include <array>
#include <mutex>
#include <thread>

namespace velunde
{

namespace
{
    struct CacheSlot
    {
        std::mutex lock;
        std::shared_ptr<ambient::SampleData> data;
    };

    // One lock per set, so that different sets can render at the same time.
    std::array<CacheSlot, builtinCount>& cache()
    {
        static std::array<CacheSlot, builtinCount> slots;
        return slots;
    }

    std::shared_ptr<ambient::SampleData> render (int index)
    {
        auto data = std::make_shared<ambient::SampleData>();
        data->buffer.setSize (2, builtinLength);
        renderBuiltin (index, data->buffer.getWritePointer (0), data->buffer.getWritePointer (1));
        data->sourceRate = builtinRate;
        data->name = builtinName (index);
        data->computeOverview();
        return data;
    }
}

std::shared_ptr<ambient::SampleData> makeBuiltin (int index)
{
    auto& slot = cache()[(size_t) clampBuiltinIndex (index)];
    const std::lock_guard<std::mutex> guard (slot.lock);

    // Rendering happens with the lock held, so a second request for the same set waits and then
    // shares the result.
    if (slot.data == nullptr)
        slot.data = render (clampBuiltinIndex (index));

    return slot.data;
}

bool isBuiltinCached (int index)
{
    // This waits while the set is being rendered.
    auto& slot = cache()[(size_t) clampBuiltinIndex (index)];
    const std::lock_guard<std::mutex> guard (slot.lock);
    return slot.data != nullptr;
}

void prepareBuiltins (std::initializer_list<int> indices)
{
    std::vector<std::thread> workers;

    // The calling thread takes the first index itself: { 2, 0, 2 } starts one worker, for 0.
    for (auto index : indices)
        if (index != *indices.begin())
            workers.emplace_back ([index] { makeBuiltin (index); });

    if (indices.size() > 0)
        makeBuiltin (*indices.begin());

    // Destroying a joinable std::thread would terminate the process.
    for (auto& w : workers)
        w.join();
}

} // namespace velunde
