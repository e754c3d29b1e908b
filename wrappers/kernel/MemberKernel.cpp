#include "MemberKernel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaMethod>
#include <QtCore/QThread>

#include <atlbase.h>
#include <memoryapi.h>
#include <winplat/dllmain.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "BaseWrapperExposer.h"
#include "Quellmar/QObjectProbe.h"
#include "Quellmar/ShortLock.h"
#include "Quellmar/WindowThreadExecutor.h"
#include "WrapperLevel.h"
#include "wrapper_types.h"

namespace kvqt::members {

namespace {

// From the exposer data: (class << 16 | ancestor) for every class and each
// class it derives from, sorted; and the QFlags classes.
constexpr uint32_t kAncestors[] = {
#define KV_ANCESTOR(cls, base) (uint32_t(cls) << 16 | uint32_t(base)),
#include "wrapper_ancestors.inc"
#undef KV_ANCESTOR
};
constexpr unsigned kFlagsClasses[] = {
#define KV_FLAGS_CLASS(cls) cls,
#include "wrapper_flags.inc"
#undef KV_FLAGS_CLASS
};

}  // namespace

bool ClassAccepts(unsigned cls, unsigned base) noexcept
{
    if (cls == base) return true;
    const uint32_t key = uint32_t(cls) << 16 | uint32_t(base);
    return std::binary_search(std::begin(kAncestors), std::end(kAncestors), key);
}

bool IsFlagsClass(unsigned cls) noexcept
{
    return std::binary_search(std::begin(kFlagsClasses), std::end(kFlagsClasses), cls);
}

void RequireMethodWithoutArguments(const QMetaObject& meta, LONG call, int id)
{
    Require(call == QMetaObject::InvokeMetaMethod && id >= 0 && id < meta.methodCount());
    const QMetaMethod m = meta.method(id);
    Require(m.access() == QMetaMethod::Public && m.parameterCount() == 0 && m.returnType() == QMetaType::Void &&
            m.methodType() != QMetaMethod::Signal && m.methodSignature() != "deleteLater()");
}

bool ObjectAliveHere(const QObject* o) noexcept
{
    // The proxy's door: an object the table has never seen is probed before
    // anything behind it is read; one whose destruction has begun is gone.
    QObject* live = nullptr;
    return SUCCEEDED(Quellmar::LiveQObjectHere(o, &live));
}

bool ObjectLivesHere(const QObject* o) noexcept
{
    return ObjectAliveHere(o) && o->thread() == QThread::currentThread();
}

HRESULT Args::Take(IDispatch* d, void** instance, unsigned* cls) noexcept
{
    *instance = nullptr;
    *cls = ~0u;
    if (!d) return E_POINTER;
    if (m_count == kMax) return E_INVALIDARG;
    // One of this plug-in's exposers, known at sight: the caller holds it for the call.
    if (CBaseWrapperExposer* exposer = CBaseWrapperExposer::KnownExposer(d)) {
        m_held[m_count++] = nullptr;
        *cls = exposer->m_classIndex;
        *instance = exposer->m_pInstance;
        return S_OK;
    }
    IkvInstanceProxy* proxy = nullptr;
    // Only this plug-in's exposers answer this interface, and they are known
    // to hold what they claim.
    if (FAILED(d->QueryInterface(IID_IkvWrapperExposer, reinterpret_cast<void**>(&proxy))) || !proxy)
        return E_INVALIDARG;
    m_held[m_count++] = proxy;
    *cls = static_cast<CBaseWrapperExposer*>(proxy)->m_classIndex;
    return proxy->GetInstance(instance);
}

namespace {

// The dispatch call a member handed to another thread came from, on that
// thread while it serves the member; and the arguments the running member's
// guards ask about.
thread_local const winplat_InvokeFrame* t_forwarded = nullptr;
thread_local const winplat_InvokeFrame* t_arguments = nullptr;

// The dispatch call that a member starting on this thread may belong to.
const winplat_InvokeFrame* FrameHere() noexcept
{
    const winplat_InvokeFrame* f = winplat_CurrentInvoke();
    return f ? f : t_forwarded;
}

struct ObjectCall {
    QObject* o;
    HRESULT (*fn)(void*);
    void* ctx;
    const winplat_InvokeFrame* frame = FrameHere();
    HRESULT hr = RPC_E_WRONG_THREAD;
};

// Runs the call with the caller's dispatch call known on this thread.
HRESULT Serve(ObjectCall* call) noexcept
{
    const winplat_InvokeFrame* saved = t_forwarded;
    t_forwarded = call->frame;
    const HRESULT hr = call->fn(call->ctx);
    t_forwarded = saved;
    return hr;
}

// The thread id of a QThread, remembered: the look-up takes the stand-in's lock.
DWORD ThreadIdOf(QThread* thread) noexcept
{
    static std::mutex lock;
    static std::vector<std::pair<QThread*, DWORD>> known;
    try {
        std::lock_guard<std::mutex> hold(lock);
        for (const auto& [t, id] : known)
            if (t == thread) return id;
        const DWORD id = winplat_QThreadId(thread);
        // A QThread can be freed and its address reused: keep only live mappings' latest.
        if (id) {
            known.erase(std::remove_if(known.begin(), known.end(), [&](const auto& e) { return e.second == id; }),
                        known.end());
            known.emplace_back(thread, id);
        }
        return id;
    } catch (...) {
        return winplat_QThreadId(thread);
    }
}

void RunOnThisThread(void* data);

// On the thread of the application object: run here when o lives here, else
// go on to o's own thread.
void RunOnAppThread(void* data)
{
    auto* call = static_cast<ObjectCall*>(data);
    if (!ObjectAliveHere(call->o)) {
        call->hr = E_INVALIDARG;
        return;
    }
    QThread* thread = call->o->thread();
    if (thread == QThread::currentThread()) {
        call->hr = Serve(call);
        return;
    }
    if (!Quellmar::ExecuteInThread(ThreadIdOf(thread), &RunOnThisThread, call)) call->hr = RPC_E_WRONG_THREAD;
}

void RunOnThisThread(void* data)
{
    auto* call = static_cast<ObjectCall*>(data);
    if (!ObjectAliveHere(call->o)) {
        call->hr = E_INVALIDARG;
    } else if (call->o->thread() != QThread::currentThread()) {
        call->hr = RPC_E_WRONG_THREAD;
    } else {
        call->hr = Serve(call);
    }
}

}  // namespace

HRESULT OnObjectThread(QObject* o, HRESULT (*fn)(void*), void* ctx) noexcept
{
    if (!o) return E_POINTER;
    if (winplat_QObjectState(o) == WINPLAT_QOBJECT_GONE) return E_INVALIDARG;
    ObjectCall call{o, fn, ctx};
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // No application: no event loop to reach, the caller's thread is the only one.
        RunOnThisThread(&call);
        return call.hr == RPC_E_WRONG_THREAD ? fn(ctx) : call.hr;
    }
    QThread* appThread = app->thread();
    if (appThread == QThread::currentThread()) {
        RunOnAppThread(&call);
        return call.hr;
    }
    if (!Quellmar::ExecuteInThread(ThreadIdOf(appThread), &RunOnAppThread, &call)) return RPC_E_WRONG_THREAD;
    return call.hr;
}

HRESULT OnApplicationThread(HRESULT (*fn)(void*), void* ctx) noexcept
{
    QCoreApplication* app = QCoreApplication::instance();
    return app ? OnObjectThread(app, fn, ctx) : fn(ctx);
}

HRESULT OnGuiThread(HRESULT (*fn)(void*), void* ctx) noexcept
{
    // Dialogs and GUI state need the application: without one, nothing runs.
    return QCoreApplication::instance() ? OnApplicationThread(fn, ctx) : E_UNEXPECTED;
}

namespace {

// One word per address the record has seen: the address above 16 bits, the
// number of its class in the 15 bits below (0: no copy of ours, handed to an
// owner) and, lowest, whether a destructor member left it unusable. Words
// are read without the lock: a copy made again at an address already noted
// for its class (the usual case, as the allocator reuses addresses) is
// found so and needs no lock at all.
struct CopyWords {
    using Key = const void*;
    static uint32_t HashOfKey(const void* p) { return uint32_t(uint64_t(uintptr_t(p)) * 0x9E3779B97F4A7C15ull >> 32); }
    static uint32_t HashOfWord(uint64_t w) { return HashOfKey(AddressOf(w)); }
    static bool Holds(uint64_t w, const void* p) { return AddressOf(w) == p; }
    static const void* AddressOf(uint64_t w) { return reinterpret_cast<const void*>(uintptr_t(w >> 16)); }
};

constexpr unsigned kCopyClasses = 2048;  // class numbers 1 to kCopyClasses - 1

uint64_t CopyWord(const void* p, unsigned number, bool destroyed)
{
    return uint64_t(uintptr_t(p)) << 16 | uint64_t(number) << 1 | (destroyed ? 1 : 0);
}
unsigned ClassNumberOf(uint64_t w) { return unsigned(w >> 1) & 0x7FFF; }
bool IsDestroyedWord(uint64_t w) { return (w & 1) != 0; }

struct Copies {
    Quellmar::CShortLock lock;  // for every change; the words are read without it
    kvqt::wrappers::CAtomicWordTable<CopyWords> words;
    std::vector<const void*> addresses;                      // every address of words, for walks
    std::atomic<const std::type_info*> classes[kCopyClasses] = {};  // by number; set before any word shows it
    std::unordered_map<const std::type_info*, unsigned> numbers;
    std::atomic<size_t> destroyedCount{0};

    // The number of type, given one when new; 0 when none is left. Under the lock.
    unsigned NumberOf(const std::type_info& type)
    {
        auto it = numbers.find(&type);
        if (it != numbers.end()) return it->second;
        const unsigned number = unsigned(numbers.size()) + 1;
        if (number >= kCopyClasses) return 0;
        numbers.emplace(&type, number);
        classes[number].store(&type, std::memory_order_release);
        return number;
    }
    // The class of a word, or null for no copy of ours.
    const std::type_info* ClassOf(uint64_t w) const noexcept
    {
        const unsigned number = ClassNumberOf(w);
        return number ? classes[number].load(std::memory_order_acquire) : nullptr;
    }
    // The word of a live copy of class type at p, under the lock.
    bool FindLive(const void* p, const std::type_info& type, uint64_t* w) const noexcept
    {
        if (!words.Find(p, w) || IsDestroyedWord(*w)) return false;
        const std::type_info* made = ClassOf(*w);
        return made && *made == type;
    }
};

// Made on first use; it goes with the plug-in (below).
std::atomic<Copies*> g_copies{nullptr};

Copies& TheCopies()
{
    Copies* copies = g_copies.load(std::memory_order_acquire);
    if (copies) return *copies;
    auto* made = new Copies;
    if (g_copies.compare_exchange_strong(copies, made, std::memory_order_acq_rel)) return *made;
    delete made;  // another thread made it first
    return *copies;
}

// Built before the plug-in's registry (1020) and gone after the registry's
// exit step: when no object of the plug-in is left alive by then, nothing
// can ask the record any more and it is freed, so that every load and unload
// leaves nothing behind; objects still alive (at the process's exit only:
// otherwise they keep the plug-in loaded) keep it.
struct CopyRecordLifetime {
    ~CopyRecordLifetime()
    {
        if (_pAtlModule && _pAtlModule->GetLockCount() > 0) return;
        delete g_copies.exchange(nullptr);
    }
} g_copyRecordLifetime WINPLAT_FILE_SCOPE(1019);

}  // namespace

void NoteCopy(void* copy, const std::type_info& type) noexcept
{
    Copies& c = TheCopies();
    uint64_t w = 0;
    if (c.words.Find(copy, &w) && !IsDestroyedWord(w) && c.ClassOf(w) == &type) return;
    // An address beyond 48 bits has no word: the copy is then the application's.
    if (uintptr_t(copy) >> 48) return;
    try {
        std::lock_guard<Quellmar::CShortLock> hold(c.lock);
        const bool seen = c.words.Find(copy, &w);
        if (!seen && c.addresses.size() == c.addresses.capacity()) c.addresses.reserve(2 * c.addresses.size() + 16);
        // Freed and made again: a destroyed mark of the old copy goes.
        if (c.words.Put(copy, CopyWord(copy, c.NumberOf(type), false))) c.addresses.push_back(copy);
        if (seen && IsDestroyedWord(w)) --c.destroyedCount;
    } catch (...) {
        // Without its entry the copy is treated as the application's: never destroyed here.
    }
}

bool IsOwnCopy(void* p, const std::type_info& type, bool destroy) noexcept
{
    Copies& c = TheCopies();
    try {
        std::lock_guard<Quellmar::CShortLock> hold(c.lock);
        uint64_t w = 0;
        if (!c.FindLive(p, type, &w)) return false;
        if (destroy) {
            c.words.Put(p, w | 1);
            ++c.destroyedCount;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool TakeCopy(void* p, const std::type_info& type) noexcept
{
    Copies& c = TheCopies();
    try {
        std::lock_guard<Quellmar::CShortLock> hold(c.lock);
        uint64_t w = 0;
        if (!c.FindLive(p, type, &w)) return false;
        c.words.Put(p, CopyWord(p, 0, false));
        return true;
    } catch (...) {
        return false;
    }
}

bool IsDestroyedCopy(const void* p) noexcept
{
    Copies& c = TheCopies();
    if (c.destroyedCount.load(std::memory_order_acquire) == 0) return false;
    uint64_t w = 0;
    return c.words.Find(p, &w) && IsDestroyedWord(w);
}

void ForEachCopy(const std::type_info& type, bool (*fn)(const void* copy, void* ctx), void* ctx) noexcept
{
    Copies& c = TheCopies();
    try {
        std::lock_guard<Quellmar::CShortLock> hold(c.lock);
        uint64_t w = 0;
        for (const void* copy : c.addresses)
            if (c.FindLive(copy, type, &w) && !fn(copy, ctx)) return;
    } catch (...) {
        // Nothing more is known.
    }
}

namespace detail {

const winplat_InvokeFrame* CallerFrame(const IDispatch* wrapper) noexcept
{
    const winplat_InvokeFrame* f = winplat_CurrentInvoke();
    if (f && f->instance == wrapper) return f;
    f = t_forwarded;
    return f && f->instance == wrapper ? f : nullptr;
}

ArgumentScope::ArgumentScope(const winplat_InvokeFrame* frame) noexcept : m_saved(t_arguments)
{
    t_arguments = frame;
}

ArgumentScope::~ArgumentScope() { t_arguments = m_saved; }

}  // namespace detail

namespace {

// Reads memory the probes vouched for, which may lie outside any object.
__attribute__((no_sanitize("address"))) bool IsZero(const char* element, size_t width) noexcept
{
    for (size_t i = 0; i < width; ++i)
        if (element[i]) return false;
    return true;
}

// A zero element among the whole elements of bytes from p.
bool HasZero(const char* p, size_t bytes, size_t width) noexcept
{
    for (size_t at = 0; at + width <= bytes; at += width)
        if (IsZero(p + at, width)) return true;
    return false;
}

}  // namespace

__attribute__((no_sanitize("address"))) bool AddressReadable(const void* address, size_t width, qint64 count) noexcept
{
    const char* p = static_cast<const char*>(address);
    if (!p || width == 0) return false;
    if (count >= 0) return count == 0 || !IsBadReadPtr(p, UINT_PTR(count) * width);
    constexpr size_t kPage = 4096, kMostBytes = size_t(1) << 30;
    size_t readable = 0;  // bytes from p known to be readable
    for (size_t at = 0; at < kMostBytes; at += width) {
        while (readable < at + width) {
            const char* next = p + readable;
            const size_t chunk = kPage - (reinterpret_cast<uintptr_t>(next) & (kPage - 1));
            if (IsBadReadPtr(next, chunk)) return false;
            readable += chunk;
        }
        if (IsZero(p + at, width)) return true;
    }
    return false;
}

bool ArgumentReadable(const void* p, size_t width, qint64 count) noexcept
{
    const winplat_InvokeFrame* f = t_arguments;
    if (!f || !p || width == 0) return true;
    const char* q = static_cast<const char*>(p);
    for (unsigned i = 0; i < f->count; ++i) {
        const winplat_ArgExtent& e = f->extents[i];
        const char* first = static_cast<const char*>(e.p);
        if (e.flags & WINPLAT_EXTENT_RAW) {
            if (q == first) return AddressReadable(q, width, count);
            continue;
        }
        if (q < first || q > first + e.bytes) continue;
        const size_t left = size_t(first + e.bytes - q);
        const bool terminated = (e.flags & WINPLAT_EXTENT_TERMINATED) != 0;
        if (count < 0) return terminated || HasZero(q, left, width);
        // The terminator is there to read too.
        return quint64(count) <= (left + (terminated ? width : 0)) / width;
    }
    return true;  // not one of the call's arguments: the member's own pointer
}

HRESULT ExceptionResult() noexcept
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace kvqt::members
