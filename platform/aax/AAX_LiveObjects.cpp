/*
 * Keeps one atomic count, raised by the constructors and lowered by the destructor; the copy
 * constructor delegates, so copies are counted too.
 */
#include "AAX_LiveObjects.h"

#include <atomic>

namespace
{
std::atomic<int32_t> sLiveObjects{0};
}

AAX_CLiveObject::AAX_CLiveObject() { sLiveObjects.fetch_add(1, std::memory_order_relaxed); }

AAX_CLiveObject::AAX_CLiveObject(const AAX_CLiveObject&) : AAX_CLiveObject() {}

AAX_CLiveObject::~AAX_CLiveObject() { sLiveObjects.fetch_sub(1, std::memory_order_relaxed); }

int32_t AAX_CLiveObject::Count() { return sLiveObjects.load(std::memory_order_relaxed); }
