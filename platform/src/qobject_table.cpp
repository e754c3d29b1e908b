// The live-QObject table behind winplat/qobjects.h, fed by Qt's object hooks.
#include <QtCore/QObject>
#include <QtCore/private/qhooks_p.h>

#include <mutex>
#include <unordered_set>

#include "winplat/qobjects.h"

namespace {

struct Table {
    std::mutex lock;
    std::unordered_set<const void*> live;
    // Objects whose destructor has begun; an address that a new object takes
    // again leaves this set.
    std::unordered_set<const void*> gone;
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
        // Known from birth or not, a destroyed object stays gone until its
        // address holds a new one: "never seen" would let callers read it.
        t.live.erase(o);
        t.gone.insert(o);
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
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.live.count(p)) return WINPLAT_QOBJECT_LIVE;
    if (t.gone.count(p)) return WINPLAT_QOBJECT_GONE;
    return WINPLAT_QOBJECT_UNKNOWN;
}

BOOL winplat_QObjectTableActive(void)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.active ? TRUE : FALSE;
}
