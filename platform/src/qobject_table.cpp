// The live-QObject table behind winplat/qobjects.h, fed by Qt's object hooks.
#include <QtCore/QObject>
#include <QtCore/private/qhooks_p.h>

#include <atomic>
#include <mutex>
#include <unordered_set>

#include "winplat/qobjects.h"

namespace {

struct Table {
    std::mutex lock;
    std::unordered_set<const void*> live;
    // Addresses whose object's destructor has begun (known ones and objects
    // older than the table alike), so that no caller probes freed memory; an
    // address that a new object takes again leaves this set.
    std::unordered_set<const void*> gone;
    // Advanced under the lock by every removal: a live answer given at one
    // count still holds while the count is unchanged.
    std::atomic<unsigned long> removals{0};
    QHooks::AddQObjectCallback nextAdd = nullptr;
    QHooks::RemoveQObjectCallback nextRemove = nullptr;
    bool active = false;
};

// Never destroyed: Qt objects die after static destructors have run.
Table& TheTable()
{
    static Table* table = new Table;
    return *table;
}

void OnAdd(QObject* o)
{
    Table& t = TheTable();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        t.live.insert(o);
        t.gone.erase(o);
    }
    if (t.nextAdd) t.nextAdd(o);
}

void OnRemove(QObject* o)
{
    Table& t = TheTable();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        // Known or not, the address holds no object from now on.
        t.live.erase(o);
        t.gone.insert(o);
        t.removals.fetch_add(1, std::memory_order_release);
    }
    if (t.nextRemove) t.nextRemove(o);
}

__attribute__((constructor)) void InstallHooks()
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    if (qtHookData[QHooks::HookDataVersion] < 1 || qtHookData[QHooks::HookDataSize] <= QHooks::RemoveQObject) return;
    t.nextAdd = reinterpret_cast<QHooks::AddQObjectCallback>(qtHookData[QHooks::AddQObject]);
    t.nextRemove = reinterpret_cast<QHooks::RemoveQObjectCallback>(qtHookData[QHooks::RemoveQObject]);
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&OnAdd);
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&OnRemove);
    t.active = true;
}

}  // namespace

WINPLAT_QOBJECT_STATE winplat_QObjectState(const void* p)
{
    if (!p) return WINPLAT_QOBJECT_GONE;
    Table& t = TheTable();
    // A thread asks about the same object many times in a row: its last live
    // answer stands while no object has been removed since.
    struct LastLive {
        const void* object = nullptr;
        unsigned long removals = 0;
    };
    thread_local LastLive last;
    if (p == last.object && t.removals.load(std::memory_order_acquire) == last.removals)
        return WINPLAT_QOBJECT_LIVE;
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.live.count(p)) {
        last.object = p;
        last.removals = t.removals.load(std::memory_order_relaxed);
        return WINPLAT_QOBJECT_LIVE;
    }
    if (t.gone.count(p)) return WINPLAT_QOBJECT_GONE;
    return WINPLAT_QOBJECT_UNKNOWN;
}

BOOL winplat_QObjectTableActive(void)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.active ? TRUE : FALSE;
}
