/*
 * Carves objects out of 1 MiB blocks and frees each block by counting what still lives in it.
 * allocate() serves the thread's innermost open scope by moving an offset forward, and room given
 * back is not reused. release() needs only the address, since clearing its low 20 bits gives the
 * block's header. The count is atomic, so objects may outlive the scope and end on another thread.
 */
#include "recordslab.h"

#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace RecordSlab {

namespace {

constexpr std::size_t kBlock = std::size_t(1) << 20;
constexpr std::size_t kAlign = alignof(std::max_align_t);

// At the start of each block, which is aligned to its size: any object's
// block is found from its address.
struct Header
{
    std::atomic<std::int64_t> live; // objects in it, and one while a scope fills it
};
constexpr std::size_t kFirst = (sizeof(Header) + kAlign - 1) & ~(kAlign - 1);

thread_local Scope *t_scope = nullptr;
std::atomic<std::ptrdiff_t> g_blocks{0};

Header *headerOf(void *memory)
{
    return reinterpret_cast<Header *>(std::uintptr_t(memory) & ~std::uintptr_t(kBlock - 1));
}

// acq_rel makes what other threads wrote before their own drop visible to the thread that frees
// the block.
void drop(Header *header)
{
    if (header->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        header->~Header();
        std::free(header);
        g_blocks.fetch_sub(1, std::memory_order_relaxed);
    }
}

} // namespace

Scope::Scope()
    : m_outer(t_scope)
{
    t_scope = this;
}

Scope::~Scope()
{
    if (m_block)
        drop(static_cast<Header *>(m_block));
    t_scope = m_outer;
}

void *allocate(std::size_t size)
{
    Scope *scope = t_scope;
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (!scope || size > kBlock - kFirst)
        return nullptr;
    if (!scope->m_block || scope->m_used + size > kBlock) {
        void *block = std::aligned_alloc(kBlock, kBlock);
        if (!block)
            return nullptr;
        if (scope->m_block)
            drop(static_cast<Header *>(scope->m_block));
        // The count starts at 1 for the scope itself, so releasing every object made so far cannot
        // free the block still being filled.
        new (block) Header{{1}};
        g_blocks.fetch_add(1, std::memory_order_relaxed);
        scope->m_block = block;
        scope->m_used = kFirst;
    }
    auto *header = static_cast<Header *>(scope->m_block);
    header->live.fetch_add(1, std::memory_order_relaxed);
    void *memory = static_cast<char *>(scope->m_block) + scope->m_used;
    scope->m_used += size;
    return memory;
}

void release(void *memory)
{
    drop(headerOf(memory));
}

std::ptrdiff_t blocksInUse()
{
    return g_blocks.load(std::memory_order_relaxed);
}

} // namespace RecordSlab
