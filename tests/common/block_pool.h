// The storage of a class that takes it from here (its own operator new and
// delete call Take and Give): a block deleted goes back to the next object of
// the class at once, newest first, so that a new object lands where the last
// deleted one was whatever the allocator's quarantine. Blocks are taken and
// given on any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace members_test {

template <class Tag>
class BlockPool
{
public:
    static void* Take(size_t size)
    {
        Pool& pool = Blocks();
        std::lock_guard<std::mutex> hold(pool.lock);
        if (pool.free.empty()) return ::operator new(size);
        void* p = pool.free.back();
        pool.free.pop_back();
        return p;
    }
    static void Give(void* p)
    {
        Pool& pool = Blocks();
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.free.push_back(p);
    }

private:
    struct Pool {
        std::mutex lock;
        std::vector<void*> free;
        ~Pool()
        {
            for (void* p : free) ::operator delete(p);
        }
    };
    static Pool& Blocks()
    {
        static Pool pool;
        return pool;
    }
};

}  // namespace members_test
