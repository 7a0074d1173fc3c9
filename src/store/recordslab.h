#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

// Memory for the many small objects of one large read (a cache file's
// records and their view facts), taken in blocks of 1 MiB: a start then
// makes a few dozen allocations instead of two per record, and no room goes
// to each allocation's bookkeeping. A block is freed when the last object in
// it is, whichever thread frees it.
namespace RecordSlab {

// While a scope is open, allocate() on its thread hands out slab memory.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    Scope *m_outer;
    void *m_block = nullptr;
    std::size_t m_used = 0;
    friend void *allocate(std::size_t size);
};

// `size` bytes aligned for any object, from this thread's open scope; null
// when none is open (then the caller uses the heap).
void *allocate(std::size_t size);
// Gives back memory allocate() handed out.
void release(void *memory);
// Blocks not yet freed, for tests.
std::ptrdiff_t blocksInUse();

// An object in this thread's slab when a scope is open, else on the heap;
// T records which (see RecordMemo), so that deleting it frees it rightly.
template<typename T, typename... Args>
std::unique_ptr<T> make(Args &&...args)
{
    void *memory = allocate(sizeof(T));
    if (!memory)
        return std::make_unique<T>(std::forward<Args>(args)...);
    T *object = new (memory) T(std::forward<Args>(args)...);
    object->inSlab = true;
    return std::unique_ptr<T>(object);
}

} // namespace RecordSlab
