/*
 * Runs one process's calls: each is made up from seed, index and the scene so far, or parsed from
 * a replay, logged before it runs, and invoked through the wrapper's IDispatch on the GUI thread,
 * in a paint event or on a host thread. Wrappers that come back are noted by the notificator,
 * added to the scene and offered by the pool to later calls. g_call and g_started tell the
 * reporting code which call is in progress. RunWorker must create the application and load the
 * plug-in before the Worker, and start the judge before Run.
 */
#include "fuzz_worker.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <unistd.h>

#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <QtWidgets/QtWidgets>
#include <QtGui/private/qguiapplication_p.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "fuzz_catalogue.h"
#include "fuzz_findings.h"
#include "fuzz_judge.h"
#include "fuzz_scene.h"
#include "fuzz_types.h"
#include "gui_test_support.h"
#include "host_fakes.h"
#include "member_fixture.h"

namespace fuzz {
namespace {

// ---- random numbers: call `index` of `seed` draws from its own stream ----

class Rng
{
public:
    // Seed and index are multiplied by different odd constants before they are combined, so
    // neighbouring indices start far apart. The + 1 keeps index 0 from adding a zero term. A
    // call's stream can be had without drawing those of the calls before it.
    Rng(uint64_t seed, long index) : m_s(seed * 0x9E3779B97F4A7C15ull ^ (uint64_t(index) + 1) * 0xD1B54A32D192ED03ull)
    {
        Next();
    }
    // One SplitMix64 step: the state moves on by a fixed odd constant and the output is a mixed
    // copy of it. Each draw moves the stream, so a draw added or removed in the code that makes up
    // calls changes the later choices of the same index.
    uint64_t Next()
    {
        uint64_t z = (m_s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // For n of 0 this gives 0 and draws nothing. That 0 is no valid position in an empty list, so
    // callers that index with it must know the list is not empty.
    size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }
    bool Percent(int p) { return int(Next() % 100) < p; }
    template <class T, size_t N>
    T Pick(const T (&values)[N])
    {
        return values[Below(N)];
    }

private:
    uint64_t m_s;
};

// Calls made without an EXCEPINFO, as hosts that read only the HRESULT make them.
constexpr int kNoExcepPercent = 25;
// How long the loop between calls serves what was posted, at most (ms).
constexpr int kServeMs = 100;

// ---- the values an argument takes ----------------------------------------

const long long kSmall[] = {0, 1, 2, 3, 4, 5, -1};
const long long kSizes[] = {6, 7, 8, 9, 10, 15, 16, 31, 32, 33, 63, 64, 100, 255, 256};
// Held as long long and cut to the parameter's width later by Narrowed, so one list serves several
// integer types.
const long long kExtremes[] = {INT_MIN, INT_MIN + 1, -2, INT_MAX, INT_MAX - 1, INT_MAX / 2, 0x7fff, 0x8000, 0xffff,
                               0x10000, 1 << 20, 1 << 24, 1 << 28, 1 << 30, 55296, 65536, 1114111, 1000000, -1000000};
const long long kEnums[] = {0, 1, 2, 3, 4, 5, 8, 16, 32, 33, 64, 255, 256, 1000, INT_MAX, INT_MIN, -1};
// Beside ordinary values the list holds NaN, both infinities, negative zero, the smallest
// subnormal double and 1e40, which is finite as a double but beyond a float; Real handles that
// last case.
const double kReals[] = {0,   1,    -1,   0.5,  2.5,  10,   100,  1e6,     1e9,  1e300, -1e300,
                         NAN, INFINITY, -INFINITY, 5e-324, -0.0, 65536.5, 1e-9, 3.4e38, 1e40};

// The extremes the sweep tries at each parameter, by hint.
const long long kSweepNumbers[] = {-1, INT_MIN, INT_MAX, INT_MAX - 1, 1 << 30, 65536};
// SweepArg reads these lists at v - 1 and SweepValues reports their sizes. A value added here
// lengthens the sweep and moves the index of the sweep calls after it, so indices in older sweep
// logs would then name other calls.
const long long kSweepEnums[] = {-1, 33, 1000, INT_MAX, INT_MIN};
const double kSweepReals[] = {NAN, INFINITY, -1e300, -1};

// Cuts the value to what the type can carry, so that the Arg already holds the number Build will
// pass. For example 65536 as VT_I2 becomes 0, and -1 as VT_UI1 becomes 255. The 64-bit types go
// through the default unchanged.
long long Narrowed(VARTYPE vt, long long v)
{
    switch (vt) {
    case VT_I2: return (short)v;
    case VT_UI2: return (unsigned short)v;
    case VT_UI1: return (unsigned char)v;
    case VT_UINT:
    case VT_UI4: return (unsigned int)v;
    case VT_INT:
    case VT_I4: return (int)v;
    default: return v;
    }
}

// Integer types only. The callers test VT_R4 and VT_R8 on their own, because those take their
// values from the real lists and are stored in Arg::d instead of Arg::i.
bool IsNumber(const std::string& vt)
{
    return vt == "VT_INT" || vt == "VT_I4" || vt == "VT_UINT" || vt == "VT_UI4" || vt == "VT_I2" || vt == "VT_UI2" ||
           vt == "VT_UI1" || vt == "VT_I8" || vt == "VT_UI8";
}

// Gives VT_EMPTY for a name that is not a plain number type. Callers use that as the sign that no
// by-reference variable can be made for the parameter.
VARTYPE VtOf(const std::string& vt)
{
    static const std::map<std::string, VARTYPE> vts = {
        {"VT_INT", VT_INT}, {"VT_I4", VT_I4}, {"VT_UINT", VT_UINT}, {"VT_UI4", VT_UI4}, {"VT_I2", VT_I2},
        {"VT_UI2", VT_UI2}, {"VT_UI1", VT_UI1}, {"VT_I8", VT_I8},   {"VT_UI8", VT_UI8}, {"VT_R4", VT_R4},
        {"VT_R8", VT_R8}};
    auto it = vts.find(vt);
    return it == vts.end() ? VT_EMPTY : it->second;
}

// The element of a PTR(...) parameter, "" for none.
std::string Inner(const std::string& vt)
{
    // Drops the four characters of "PTR(" and the closing bracket: "PTR(VT_UI1)" has 11
    // characters, so 6 are kept from position 4. Applied twice, a result that is still not empty
    // means a pointer to a pointer.
    return vt.rfind("PTR(", 0) == 0 ? vt.substr(4, vt.size() - 5) : std::string();
}

Arg Value(VARTYPE vt, long long i)
{
    Arg a;
    a.kind = Arg::Kind::Value;
    a.vt = vt;
    a.i = Narrowed(vt, i);
    return a;
}
Arg Real(VARTYPE vt, double d)
{
    Arg a;
    a.kind = Arg::Kind::Value;
    a.vt = vt;
    // Converting a finite double outside float's range to float is undefined in C++, so such a
    // value becomes the infinity of its sign here, before Build casts it: 1e40 turns into
    // INFINITY. NaN and the infinities pass through as they are.
    a.d = vt == VT_R4 && std::isfinite(d) && std::fabs(d) > 3.4e38 ? (d > 0 ? INFINITY : -INFINITY) : d;
    return a;
}
// What i means depends on the kind: a position in kTexts for Text, the address itself for Pointer.
Arg Of(Arg::Kind kind, long long i = 0)
{
    Arg a;
    a.kind = kind;
    a.i = i;
    return a;
}
// Stores names only. The label, which may be "null" or carry a leading "+", is looked up in the
// scene when Build runs, so the same argument can be logged and replayed.
Arg ObjectArg(const std::string& type, const std::string& label)
{
    Arg a;
    a.kind = Arg::Kind::Object;
    a.type = type;
    a.label = label;
    return a;
}

// ---- the pool the calls draw from ----------------------------------------

class Pool
{
public:
    // The lists hold positions in the scene's objects, not pointers. They stay right only as long
    // as objects are added at the end and none is removed or moved; a dead object keeps its place
    // and is filtered out by Usable.
    explicit Pool(Scene& scene) : m_scene(scene) { Index(0); }

    // Adds what the scene gained since the last look.
    void Index(size_t from)
    {
        const Catalogue& c = Catalogue::Get();
        for (size_t k = from; k < m_scene.objects.size(); ++k) {
            const Object& o = m_scene.objects[k];
            // The first letter of the label tells results of calls from objects the scene made, so
            // no label of a scene object may begin with 'r'.
            const bool result = o.label[0] == 'r';
            // An object is filed under each of its levels, so one with the levels QLabel, QFrame
            // and QWidget is found when any of the three is asked for.
            for (const std::string& level : c.types[size_t(o.type)].levels)
                (result ? m_results : m_sceneObjects)[level].push_back(int(k));
            // Results stay out of this list, so Any draws scene objects only, while AnyQObject can
            // also return a QObject that a call returned.
            if (!result) m_sceneAll.push_back(int(k));
            if (o.qobject) m_qobjects.push_back(int(k));
            if (c.types[size_t(o.type)].name.rfind("QFlags<", 0) == 0) m_flags.push_back(int(k));
        }
        m_indexed = m_scene.objects.size();
    }
    void Update() { Index(m_indexed); }

    // The paint event's painter is refused here because it exists only during that event;
    // PaintPainter finds it instead. A borrowed result drops out once index passes its
    // usableUntil. Passing LONG_MAX as index therefore accepts only objects without an expiry.
    bool Usable(int k, long index) const
    {
        const Object& o = m_scene.objects[size_t(k)];
        return o.Alive() && !o.paint && o.usableUntil >= index;
    }

    // A usable object whose class has `cls` among its levels; -1 if none.
    int Live(const std::string& cls, Rng& r, long index) const
    {
        const std::vector<int>* lists[2] = {Find(m_sceneObjects, cls), Find(m_results, cls)};
        // Scene objects are tried first, results first in 40 percent of the cases where both lists
        // exist. The draw happens only then, since the conditions before it cut it off.
        if (lists[1] && lists[0] && r.Percent(40)) std::swap(lists[0], lists[1]);
        for (const std::vector<int>* list : lists) {
            if (!list) continue;
            // Bounded tries keep a list full of dead or expired objects from holding the worker.
            // So -1 means that none was hit, which can happen while a usable one exists.
            for (int tries = 0; tries < 8; ++tries) {
                int k = (*list)[r.Below(list->size())];
                if (Usable(k, index)) return k;
            }
        }
        return -1;
    }
    // The first usable object of the class in scene order (the sweep's choice).
    int First(const std::string& cls, long index) const
    {
        // Draws nothing and looks at scene objects only, so neither the random stream nor an
        // earlier call's result changes what the sweep picks, except where an earlier call has
        // killed an object.
        if (const std::vector<int>* list = Find(m_sceneObjects, cls))
            for (int k : *list)
                if (Usable(k, index)) return k;
        return -1;
    }
    // A deleted QObject of the class; -1 if none.
    int Deleted(const std::string& cls, Rng& r) const
    {
        const std::vector<int>* list = Find(m_sceneObjects, cls);
        if (!list) return -1;
        for (int tries = 0; tries < 8; ++tries) {
            int k = (*list)[r.Below(list->size())];
            if (m_scene.objects[size_t(k)].qobject && !m_scene.objects[size_t(k)].Alive()) return k;
        }
        // After eight misses the list is searched from the start, so unlike in Live a -1 here does
        // mean that the scene has no deleted QObject of the class.
        for (int k : *list)
            if (m_scene.objects[size_t(k)].qobject && !m_scene.objects[size_t(k)].Alive()) return k;
        return -1;
    }
    int Any(Rng& r, long index) const
    {
        // Needs at least one scene object: with an empty list Below gives 0, which is no position
        // in it.
        for (int tries = 0; tries < 16; ++tries) {
            int k = m_sceneAll[r.Below(m_sceneAll.size())];
            if (Usable(k, index)) return k;
        }
        return -1;
    }
    int AnyQObject(Rng& r, long index) const
    {
        for (int tries = 0; tries < 16; ++tries) {
            int k = m_qobjects[r.Below(m_qobjects.size())];
            if (Usable(k, index)) return k;
        }
        return -1;
    }
    int Flags(Rng& r) const { return m_flags.empty() ? -1 : m_flags[r.Below(m_flags.size())]; }
    int PaintPainter() const
    {
        // Searches the scene directly, because the other lookups pass through Usable and that
        // refuses the painter.
        for (size_t k = 0; k < m_scene.objects.size(); ++k)
            if (m_scene.objects[k].paint) return int(k);
        return -1;
    }

private:
    static const std::vector<int>* Find(const std::map<std::string, std::vector<int>>& m, const std::string& cls)
    {
        // A missing class and an empty list both give null, so a caller that gets a list may draw
        // a position from it without asking its size first.
        auto it = m.find(cls);
        return it == m.end() || it->second.empty() ? nullptr : &it->second;
    }

    Scene& m_scene;
    size_t m_indexed = 0;
    std::map<std::string, std::vector<int>> m_sceneObjects, m_results;
    std::vector<int> m_sceneAll, m_qobjects, m_flags;
};

// ---- what the host's factory sees of results -------------------------------

class ResultNotificator : public IWrapperNotificator
{
public:
    // Receives the plug-in's requests for wrappers while calls run, and remembers the last
    // instance and type asked for. That is how Harvest learns the C++ pointer behind a result,
    // which the returned IDispatch alone does not tell it.
    STDMETHOD(QueryInterface)(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts: the object is a member of the Worker, so references held by others neither
    // keep it alive nor end it.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(CreateWrapper)(void* instance, int, const WCHAR* type, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL,
                             IDispatch** out) override
    {
        {
            // A call may run on a host thread while the GUI thread works too, so the pair of type
            // and instance is written and read under the lock. The wrapper itself is made after
            // the lock is released.
            std::lock_guard<std::mutex> hold(m_lock);
            m_type.clear();
            // Type names are compared as narrow strings later; a character outside ASCII becomes
            // '?'.
            for (const WCHAR* p = type; p && *p; ++p) m_type += char(*p < 128 ? *p : '?');
            m_instance = instance;
        }
        if (!out) return E_POINTER;
        *out = type ? members_test::Make(type, instance).Detach() : nullptr;
        // Detach hands the wrapper's reference to the caller. A null type and a type that Make
        // cannot serve both end as E_NOINTERFACE.
        return *out ? S_OK : E_NOINTERFACE;
    }
    void Take(std::string* type, void** instance)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        *type = m_type;
        *instance = m_instance;
        // Emptied on reading, so that a later call that makes no wrapper is not credited with this
        // one's instance.
        m_type.clear();
        m_instance = nullptr;
    }

private:
    std::mutex m_lock;
    std::string m_type;
    void* m_instance = nullptr;
};

// ---- hangs, modal loops, threads ------------------------------------------

std::atomic<long> g_call{-1};          // the call in progress (or the last one)
// The closer reads it as a switch: it touches windows only while this is not 0.
std::atomic<long long> g_started{0};   // its start in ms, 0 between calls
pthread_t g_guiThread;
std::atomic<pthread_t> g_hostThread{};  // the host thread of the call in progress, if any
const char* g_stackOf = "GUI";
CallJudge* g_judge = nullptr;

// A signal sent with pthread_kill runs its handler on the thread it names, so the stack printed is
// that thread's own and not the judge's. g_stackOf only supplies the word for the heading.
void PrintStack(int)
{
    std::fprintf(stderr, "@@ stack of the %s thread:\n", g_stackOf);
    __sanitizer_print_stack_trace();
}

// The locks a host's unload takes: the loader's (a library opened) and the
// plug-in's module lock (its entry takes it).
void ProbeUnloadLocks()
{
    // RTLD_NOLOAD yields a handle only for a library that is already in the process, so the probe
    // never loads the plug-in itself. It does take a reference, which the dlclose at the end gives
    // back.
    void* plugin = dlopen(KVQT_WRAPPERS_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    if (!plugin) return;
    using GetModule = HRESULT (*)(IUnknown**);
    // The module is asked for only because doing so takes the lock, and is released at once. The
    // function has no result: what it tells is whether it comes back at all.
    if (auto get = reinterpret_cast<GetModule>(dlsym(plugin, "GetModuleIntf"))) {
        IUnknown* module = nullptr;
        if (SUCCEEDED(get(&module)) && module) module->Release();
    }
    dlclose(plugin);
}

// A faulting verdict ends the process with kHangExit after the stack of the
// thread that holds things up has been printed; a host-thread call past the
// ceiling that holds nothing ends it with kLongExit, no fault.
void StartJudge()
{
    // Must run on the GUI thread, since the thread that calls it is recorded as the one whose
    // stack a GUI hang prints. It must also run before the first Execute, which uses g_judge
    // without a test.
    g_guiThread = pthread_self();
    signal(SIGUSR2, PrintStack);
    g_judge = new CallJudge(JudgeLimits{kHangSeconds * 1000ll, kHostCeilingSeconds * 1000ll}, ProbeUnloadLocks,
                            [](Verdict v, long call) {
                                // These two verdicts concern the host thread, the others the GUI
                                // thread; the same flag picks both the word in the heading and the
                                // thread that gets the signal.
                                const bool host = v == Verdict::HoldsLock || v == Verdict::LongHostCall;
                                std::fprintf(stderr, "@@ %s %ld %s\n", IsFault(v) ? "hang" : "long host call", call,
                                             Describe(v));
                                std::fflush(stderr);
                                // Set before the signal is sent, because the handler reads it.
                                g_stackOf = host ? "host" : "GUI";
                                pthread_kill(host ? g_hostThread.load() : g_guiThread, SIGUSR2);
                                // Symbolizing takes seconds on a loaded machine.
                                std::this_thread::sleep_for(std::chrono::milliseconds(5000));
                                // What is buffered is written out first, since _exit does not
                                // flush. It also runs no destructors, which could wait for the
                                // very thread that is stuck.
                                std::fflush(nullptr);
                                _exit(IsFault(v) ? kHangExit : kLongExit);
                            });
}

// Closes what a call opened modally, so that the call returns: dialogs,
// message boxes, popup menus, drags.
void StartCloser()
{
    // The timer lives on the GUI thread and fires in whatever event loop runs there, also the
    // nested one of a modal dialog. That is how it can act while the call that opened the dialog
    // has not returned. It has no parent and stays until the process ends.
    auto* timer = new QTimer;
    timer->setInterval(25);
    QObject::connect(timer, &QTimer::timeout, [] {
        // Between calls windows are left as they are; only a call in progress can be waiting on
        // one.
        if (!g_started.load()) return;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // done(0) ends a dialog's exec with the rejected result and hides it, even where close
            // would be refused. Other modal widgets only have close.
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(0);
            else modal->close();
        }
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QDrag::cancel();
    });
    timer->start();
}

// Events sent to an object from another thread than its own: what a member
// run on the caller's thread does to the GUI.
std::mutex g_threadLock;
// The last call for which a foreign event was reported. One call can send many such events, and
// only the first one is printed.
long g_threadReported = -1;
void NoteForeignThread(const QObject* receiver, const QEvent* e)
{
    // The lock covers both the check and the update, as several threads may arrive here at once.
    // MessageHandler shares it, so the reports do not mix.
    std::lock_guard<std::mutex> hold(g_threadLock);
    const long call = g_call.load();
    if (call == g_threadReported) return;
    g_threadReported = call;
    std::fprintf(stderr, "@@ thread %ld event %d to a %s of another thread\n", call, int(e->type()),
                 receiver->metaObject()->className());
}

// Replaces Qt's own output, so messages that match neither case below are dropped. Those that are
// kept carry the call's number.
void MessageHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Written and flushed before abort, so that the text of the fatal message is out before the
    // process dies.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "@@ qfatal %ld %s\n", g_call.load(), qPrintable(text));
        std::fflush(stderr);
        abort();
    }
    // Two conditions together: the text mentions a thread and it comes from outside the GUI
    // thread. A message about threads raised on the GUI thread is not reported.
    if (text.contains(QLatin1String("thread"), Qt::CaseInsensitive) &&
        QThread::currentThread() != QCoreApplication::instance()->thread()) {
        std::lock_guard<std::mutex> hold(g_threadLock);
        std::fprintf(stderr, "@@ thread %ld warning: %s\n", g_call.load(), qPrintable(text.left(200)));
    }
}

// Qt's list of modal windows after a call: each entry a live, shown window,
// listed once. Broken, Qt reads a deleted window at some later modal check,
// calls after the one that broke it, where no replay finds it: reported at
// the call itself.
void CheckModalWindows(long call)
{
    const QWindowList& modal = QGuiApplicationPrivate::instance()->modalWindowList;
    if (modal.isEmpty()) return;
    // Entries are compared with the living windows by address only, so one that names a deleted
    // window is noticed without being read.
    const QWindowList all = QGuiApplication::allWindows();
    for (int i = 0; i < modal.size(); ++i) {
        // The order of the tests matters: isVisible reads the window, so it comes after the test
        // that the window still exists. For a list holding A twice, indexOf(A, 1) finds position 1
        // at i = 0; without a repeat it gives -1.
        const char* broken = !all.contains(modal[i])          ? "names a deleted window"
                             : modal.indexOf(modal[i], i + 1) > 0 ? "holds a window twice"
                             : !modal[i]->isVisible()           ? "holds a hidden window"
                                                                 : nullptr;
        if (!broken) continue;
        const QWidget* widget = nullptr;
        // The widget is only looked up for the report, and only when the window is alive;
        // otherwise the line shows "?" and -1.
        if (all.contains(modal[i]))
            for (const QWidget* w : QApplication::allWidgets())
                if (w->windowHandle() == modal[i]) widget = w;
        std::fprintf(stderr, "@@ invariant %ld Qt's list of modal windows %s (%s, modality %d, widget shown %d)\n",
                     call, broken, widget ? widget->metaObject()->className() : "?",
                     widget ? int(widget->windowModality()) : -1, widget ? int(widget->isVisible()) : -1);
        std::fflush(stderr);
        abort();
    }
}

// ---- one process's calls ----------------------------------------------------


// Type names of results that are pointers into storage another object owns
// and frees when it pleases: usable for a few calls only.
bool Borrowed(const TypeEntry& t, char result)
{
    // These classes get no expiry even where the member's result is marked 'p'. The last test
    // below works the other way round: iterators, nodes and reference classes expire even when
    // they are returned by value.
    static const std::set<std::string> kept = {"QListWidgetItem", "QTableWidgetItem", "QTreeWidgetItem",
                                               "QStandardItem",   "QMetaObject",      "QTreeWidgetItemIterator"};
    if (t.qobject || kept.count(t.cls)) return false;
    if (result == 'p') return true;
    return t.name.find("iterator") != std::string::npos || t.name.find("::Node") != std::string::npos ||
           t.cls == "QCharRef" || t.cls == "QBitRef" || t.cls == "QLatin1String" || t.cls == "QTextLine";
}

// An Action consists of names and labels, with no pointers in it. Execute turns them into live
// objects, so a call that was made up can be written to the log as text, parsed again and run in
// another process.
class Worker
{
public:
    // Keeps a reference to the options, so they must outlive the worker. The pool is bound to
    // m_scene, which is declared before it and so is built first.
    explicit Worker(const WorkerOptions& o) : m_options(o), m_catalogue(Catalogue::Get()), m_pool(m_scene)
    {
        // Every member, avoided or not: call k of a seed is the same call whatever the table holds.
        for (const Member& m : m_catalogue.members) m_members.push_back(size_t(&m - m_catalogue.members.data()));
        // Comes before the pool's update, so that already the first call can be given a deleted
        // object.
        MakeDeleted();
        m_pool.Update();
        m_scratch.assign(1 << 16, 0);
    }

    // ---- making calls up ----

    Action Random(long index)
    {
        // Each call draws from its own stream, but the choice also depends on which objects live
        // at that moment. The same index therefore gives the same call only after the same calls
        // before it.
        Rng r(m_options.seed, index);
        if (r.Percent(1)) return Paint();
        const Member* m = nullptr;
        int target = -1;
        // Choosing the object first gives classes with many instances and few members a fair
        // share, which a draw over the members alone would not.
        if (r.Percent(30)) {
            // An object first, then a member of one of its levels.
            target = m_pool.Any(r, index);
            if (target >= 0) {
                const TypeEntry& t = m_catalogue.types[size_t(m_scene.objects[size_t(target)].type)];
                const std::string& level = t.levels[r.Below(t.levels.size())];
                auto it = m_catalogue.membersOfClass.find(level);
                // A level without members in the catalogue leaves m null, and the choice falls
                // through to the plain draw over all members.
                if (it != m_catalogue.membersOfClass.end() && !it->second.empty()) {
                    m = &m_catalogue.members[size_t(it->second[r.Below(it->second.size())])];
                }
            }
        }
        if (!m) {
            // The object was drawn for a member that was not found, so it is dropped; ChooseTarget
            // then looks for one that fits the new member.
            target = -1;
            m = &m_catalogue.members[size_t(m_members[r.Below(m_members.size())])];
        }
        Action a;
        a.member = m->name;
        ChooseTarget(*m, r, index, target, &a);
        for (const Param& p : m->params) a.args.push_back(RandomArg(p, r, index));
        // Two calls in a hundred have one argument replaced by an empty one or a string, whatever
        // its declared type, to reach the checks on argument types.
        if (r.Percent(2) && !a.args.empty()) a.args[r.Below(a.args.size())] = r.Percent(50) ? Of(Arg::Kind::Empty) : Bstr();
        // A call on the paint event's painter stays on the GUI thread, because that painter exists
        // only inside the event. The draw comes first in the condition, so it uses up a number
        // either way.
        a.host = r.Percent(12) && !PaintTarget(a);
        a.noExcep = r.Percent(kNoExcepPercent);
        return a;
    }

    // The sweep's call k; false past its end.
    bool Sweep(long k, Action* out)
    {
        BuildSweep();
        if (k < 0 || size_t(k) >= m_sweep.size()) return false;
        const SweepCall& s = m_sweep[size_t(k)];
        const Member& m = m_catalogue.members[size_t(s.member)];
        // The stream depends on k alone, so a chunk of the sweep that starts in the middle makes
        // the same draws as a sweep from 0.
        Rng r(0, k);
        Action a;
        a.member = m.name;
        const int first = m_pool.First(m.cls, k);
        // param and value tell three cases apart. (-1, 0) is the plain call, (-1, 1) and (-1, 2)
        // are a null and a deleted target, and a param from 0 up gives that one parameter an
        // extreme.
        if (s.param < 0 && s.value > 0) {
            // The member on a bad instance: null, deleted, another class.
            BadTarget(m, s.value, r, &a);
        } else if (first >= 0) {
            a.type = m_catalogue.types[size_t(m_scene.objects[size_t(first)].type)].name;
            a.label = FreshLabel(first, true);
        } else {
            // With no living object of the class the call is still made, on a null instance of a
            // type that stands for the class.
            a.type = OwnType(m.cls);
            a.label = "null";
        }
        // One parameter at a time leaves its default, so a fault points to the value that differs.
        for (size_t p = 0; p < m.params.size(); ++p)
            a.args.push_back(int(p) == s.param ? SweepArg(m.params[p], s.value, r, k) : DefaultArg(m.params[p], k));
        a.noExcep = r.Percent(kNoExcepPercent);
        *out = a;
        return true;
    }

    void ListScene() const
    {
        for (const Object& o : m_scene.objects)
            std::printf("%s\t%s%s\n", o.label.c_str(), m_catalogue.types[size_t(o.type)].name.c_str(),
                        o.paint ? "\t(the painter of a widget in its paint event)"
                                : o.Alive() ? "" : "\t(deleted)");
    }

    long SweepCount()
    {
        BuildSweep();
        return long(m_sweep.size());
    }

    // ---- running calls ----

    enum class Ran { Done, Unresolved };

    // live: the call reached a live object (not null, not deleted).
    Ran Execute(const Action& a, long index, HRESULT* hr, bool* live = nullptr)
    {
        // "paint" is not a member of the catalogue; it is run here, under the judge like any call,
        // so a fault while painting is put down to this index.
        if (a.member == "paint") {
            // What the application does between calls: lay out and paint everything.
            g_call = index;
            g_started = NowMs();
            g_judge->Begin(index, false);
            if (m_scene.window) m_scene.window->repaint();
            Serve();
            g_judge->End();
            g_started = 0;
            CheckModalWindows(index);
            *hr = S_OK;
            return Ran::Done;
        }
        const Member* m = m_catalogue.Find(a.member);
        // The "+" only asks for a copy and is not part of the name the scene knows.
        const Object* target = a.label == "null" ? nullptr : m_scene.Find(Unfresh(a.label));
        // Happens in shortened replays: if the call that made a result was left out, its label
        // names nothing. The call is then reported as unresolved instead of being run on something
        // else.
        if (!m || (a.label != "null" && !target)) return Ran::Unresolved;
        Call call;
        const bool paint = target && target->paint;
        const std::u16string type(a.type.begin(), a.type.end());
        for (const Arg& arg : a.args)
            if (!Build(arg, &call)) return Ran::Unresolved;
        std::u16string wide(a.member.begin(), a.member.end());
        LPOLESTR names[] = {const_cast<LPOLESTR>(wide.c_str())};
        // DISPPARAMS wants the last argument first, so the arguments a, b, c are passed as c, b,
        // a. These are flat copies of the VARIANTs and own nothing.
        std::vector<VARIANT> reversed(call.args.rbegin(), call.args.rend());
        DISPPARAMS params = {reversed.data(), nullptr, UINT(reversed.size()), 0};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO excep = {};
        EXCEPINFO* info = a.noExcep ? nullptr : &excep;
        UINT argErr = 0;
        // known stays false if the exposer could not be made, if it lacks the member's name or if
        // invoke never ran. That separates "was not called" from a call that failed.
        HRESULT got = E_UNEXPECTED;
        bool known = false;
        // The exposer is made where the call runs: a painter exists only in its paint event.
        auto invoke = [&](void* instance) {
            CComPtr<IDispatch> self = members_test::Make(type.c_str(), instance);
            DISPID id = 0;
            if (!self || FAILED(self->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return;
            known = true;
            got = self->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, info, &argErr);
        };
        // For a painter the pointer is read when the paint event comes, so here it stays null.
        void* instance = target && !paint ? Instance(*target, a.label) : nullptr;
        if (target && !paint && !instance) return Ran::Unresolved;
        // The probe goes with its window when a call deletes that.
        if (paint && !m_scene.paintProbe) return Ran::Unresolved;
        if (live) *live = target && (paint || (target->Alive() && target->instance));
        // The number is set before the judge begins and before the member runs, because handlers
        // on other threads read it while the call is in progress.
        g_call = index;
        g_started = NowMs();
        g_judge->Begin(index, a.host);
        if (paint) {
            // repaint sends the paint event at once, and the probe runs the stored call in it. If
            // the event does not come, known stays false. The function is cleared afterwards
            // because it refers to locals of this method, which a later paint event would find
            // gone.
            m_scene.paintCall = [&] { invoke(m_scene.paintPainter); };
            m_scene.paintProbe->repaint();
            m_scene.paintCall = nullptr;
        } else if (a.host) {
            // The GUI thread serves its events meanwhile, free of the call
            // unless it runs work the call asked of it; the judge says how long.
            std::atomic<bool> finished{false};
            std::thread host([&] {
                // Set before the member is invoked, so that the judge has a thread to signal if
                // this call holds things up.
                g_hostThread = pthread_self();
                invoke(instance);
                finished = true;
            });
            while (!finished) {
                // Tells the judge on each round that the GUI thread is not stuck. Without the
                // events served in this loop, a member that hands work to the GUI thread and waits
                // for it would never return.
                g_judge->Free();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The thread works on this method's locals by reference, so it must have ended before
            // they go out of scope.
            host.join();
        } else {
            invoke(instance);
        }
        // The result is taken before the loop runs what the call left for it.
        if (known) Harvest(*m, index, result);
        // Still inside the judge's span, with g_started set: a hang or a dialog in work the call
        // merely posted counts as this call's, and the closer can end it.
        Serve();
        g_judge->End();
        g_started = 0;
        CheckModalWindows(index);
        if (!known) {
            for (BSTR b : call.strings) SysFreeString(b);
            return Ran::Unresolved;
        }
        // DISP_E_EXCEPTION only says that details are in the EXCEPINFO. With one, its scode
        // replaces the result and its three strings, which the caller owns, are freed. Without one
        // the general code 0x80020009 is all that is left to log.
        if (got == DISP_E_EXCEPTION) {
            if (info) {
                CheckWords(a.member, index, excep);
                got = excep.scode;
                SysFreeString(excep.bstrSource);
                SysFreeString(excep.bstrDescription);
                SysFreeString(excep.bstrHelpFile);
            }
            // Noted after CheckWords has looked, so that a later failure bearing this member's
            // name can be traced back to this call.
            m_lastFailure[a.member] = {index, a.noExcep};
        }
        // Releases the returned wrapper. The instance behind it stays in the scene as a bare
        // pointer if Harvest added it.
        VariantClear(&result);
        for (BSTR b : call.strings) SysFreeString(b);
        *hr = got;
        return Ran::Done;
    }

    int Run()
    {
        const WorkerOptions& o = m_options;
        // Opened for appending, so lines already in the file are kept.
        int log = o.log.empty() ? -1 : open(o.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const bool replay = !o.replay.empty();
        // The sweep has an end of its own; random seeds go on until the number of calls or the
        // time is used up.
        const long sweepEnd = o.seed == 0 && !replay ? SweepCount() : LONG_MAX;
        // With from 5000 and 5000 calls the loop stops before index 10000, or earlier at the end
        // of the sweep. In a replay, positions count the given lines instead.
        const long end = replay ? long(o.replay.size()) : std::min(sweepEnd, o.from + o.calls);
        for (long position = replay ? 0 : o.from; position < end; ++position) {
            // Looked at between calls only, so one long call can overrun the time; 0 means no
            // limit.
            if (o.untilWallMs && WallMs() > o.untilWallMs) break;
            Action a;
            long index = position;
            if (replay) {
                // A replayed line may keep the number of the call it was ("<index>\t<action>").
                std::string line = o.replay[size_t(position)];
                const size_t tab = line.find('\t');
                if (tab != std::string::npos) {
                    // The old number matters because results are added and borrowed ones expire by
                    // index. A replay of calls 7 and 40 alone still uses 7 and 40, not 0 and 1.
                    index = std::atol(line.substr(0, tab).c_str());
                    line = line.substr(tab + 1);
                }
                if (!Parse(line, &a)) {
                    std::fprintf(stderr, "fuzz: not an action: %s\n", line.c_str());
                    return 2;
                }
            } else if (o.seed == 0) {
                if (!Sweep(index, &a)) break;
            } else {
                a = Random(index);
            }
            // A known fault is not called again (its call is skipped, the numbering stays).
            if (!replay && o.avoid.count(a.member)) continue;
            const std::string text = Format(a);
            // Written with write before the call runs, so the line is in the file even if the call
            // kills the process. A call without its result line after it is the one that did not
            // come back.
            if (log >= 0) {
                const std::string line = std::to_string(index) + "\t" + text + "\n";
                (void)!write(log, line.data(), line.size());
            }
            HRESULT hr = S_OK;
            bool live = false;
            const Ran ran = Execute(a, index, &hr, &live);
            // Only after the call is done, so the copies it uses are all alive while it runs,
            // however many it needs.
            DropOldCopies();
            // What the call gave: "<index>\t= <HRESULT> <live 0/1>" (or "= unresolved").
            if (log >= 0) {
                char line[64];
                const int n = ran == Ran::Unresolved
                                  ? std::snprintf(line, sizeof line, "%ld\t= unresolved\n", index)
                                  : std::snprintf(line, sizeof line, "%ld\t= 0x%08x %d\n", index, unsigned(hr), live);
                (void)!write(log, line, size_t(n));
            }
            if (o.verbose) {
                if (ran == Ran::Unresolved) std::printf("%ld\t%s\tunresolved\n", index, text.c_str());
                else std::printf("%ld\t%s\t0x%08x\n", index, text.c_str(), unsigned(hr));
                std::fflush(stdout);
            }
            // Brings in what this call returned, so the next call can already draw it.
            m_pool.Update();
            // After indices 99, 199 and so on the whole window is painted, so that damage which
            // only painting shows turns up soon after its cause. The paint is logged under the
            // same index. A replay leaves it out here, as its lines already hold the paints.
            if (!replay && (index + 1) % 100 == 0) {
                Action paint = Paint();
                if (log >= 0) {
                    const std::string line = std::to_string(index) + "\t" + Format(paint) + "\n";
                    (void)!write(log, line.data(), line.size());
                }
                Execute(paint, index, &hr);
            }
        }
        if (log >= 0) close(log);
        return 0;
    }

private:
    // What the application's loop does between two calls: the events posted
    // meanwhile (bounded: a stream of them does not hold the worker) and the
    // objects handed to deleteLater, which a loop deletes once it has run
    // what was posted with them. Without it they die inside a later call
    // that runs a loop of its own, as no running application shows.
    static void Serve()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, kServeMs);
        // Qt holds back deferred deletions when processEvents is called outside a running loop, so
        // they are sent by hand. The null receiver means the events of every object of this
        // thread.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A failure's words name the member called: any other name is error
    // information an earlier call left behind.
    void CheckWords(const std::string& member, long index, const EXCEPINFO& e)
    {
        // A null string gives an empty one. Characters outside printable ASCII become '?' and the
        // length stops at 300, so line breaks in the words cannot split the report line.
        auto narrow = [](BSTR b) {
            std::string out;
            for (UINT k = 0, n = b ? SysStringLen(b) : 0; k < n && out.size() < 300; ++k)
                out += b[k] >= 32 && b[k] < 127 ? char(b[k]) : '?';
            return out;
        };
        const std::string source = narrow(e.bstrSource), description = narrow(e.bstrDescription);
        const std::string named = WrongWords(member, source, description);
        if (named.empty()) return;
        // Looks for the earlier failure of the member that was wrongly named; whether it was made
        // without an EXCEPINFO hints at how its words were left behind.
        auto left = m_lastFailure.find(named);
        const std::string earlier =
            left == m_lastFailure.end()
                ? "it failed at no earlier call here"
                : "it failed last at call " + std::to_string(left->second.first) +
                      (left->second.second ? ", made without an EXCEPINFO" : ", made with an EXCEPINFO");
        std::fprintf(stderr, "@@ wrong-source %ld names %s (source \"%s\"; %s): %s\n", index, named.c_str(),
                     source.c_str(), earlier.c_str(), description.c_str());
        std::fflush(stderr);
    }

    // Owns what the VARIANTs in args point to: objects holds the references, texts the character
    // blocks and cells the by-reference variables. The VARIANTs are therefore never cleared one by
    // one. The strings have no owner class and are freed by Execute. The struct must live until
    // the call has returned.
    struct Call {
        CComPtr<IDispatch> self;
        std::vector<VARIANT> args;
        std::vector<CComPtr<IDispatch>> objects;
        std::vector<BSTR> strings;
        std::vector<std::unique_ptr<char[]>> texts;  // each exactly as long as its text
        // Each by-reference argument gets four LONGLONGs, 32 bytes, though the widest type passed
        // needs 8, so a somewhat wider write stays inside its own slot.
        LONGLONG cells[64][4] = {};  // by-reference variables
        int used = 0;
    };

    // For example, param 2 with value 3 gives the third parameter its third extreme and leaves the
    // others at their defaults.
    struct SweepCall {
        int member;
        int param;  // -1: the target
        int value;  // which extreme (0: the plain call)
    };

    // Execute looks only at the member name here; type and label are filled in so that the action
    // can be formatted like any other.
    static Action Paint()
    {
        Action a;
        a.type = "QWidget";
        a.label = "null";
        a.member = "paint";
        return a;
    }

    static Arg Bstr()
    {
        Arg a;
        a.kind = Arg::Kind::Bstr;
        a.label = "abc";
        return a;
    }

    bool PaintTarget(const Action& a) const
    {
        const Object* o = m_scene.Find(a.label);
        return o && o->paint;
    }

    std::string OwnType(const std::string& cls) const
    {
        // Three steps: the type whose own class this is, else the first type that has the class
        // among its levels, else QWidget. The middle step serves base classes that have no type of
        // their own in the factory.
        auto it = m_catalogue.typeByClass.find(cls);
        if (it != m_catalogue.typeByClass.end()) return m_catalogue.types[size_t(it->second)].name;
        auto with = m_catalogue.typesWithLevel.find(cls);
        return with != m_catalogue.typesWithLevel.end() && !with->second.empty()
                   ? m_catalogue.types[size_t(with->second.front())].name
                   : std::string("QWidget");
    }

    const TypeEntry& TypeOfObject(int k) const { return m_catalogue.types[size_t(m_scene.objects[size_t(k)].type)]; }

    // Another type of the object's exposer: one of its own levels that the factory lists.
    std::string Retyped(int k, Rng& r) const
    {
        const TypeEntry& own = TypeOfObject(k);
        // Three times in four the object keeps its own type. Otherwise one of its levels is drawn,
        // which may again be its own.
        if (!r.Percent(25)) return own.name;
        const std::string& level = own.levels[r.Below(own.levels.size())];
        auto it = m_catalogue.typeByClass.find(level);
        if (it == m_catalogue.typeByClass.end()) return own.name;
        const TypeEntry& t = m_catalogue.types[size_t(it->second)];
        // Every branch from here on falls back to the own type if the pointer would not fit. A
        // base of a QObject class that is no QObject itself can lie at another address within the
        // object, so the same pointer must not be passed under that type.
        if (own.qobject != t.qobject) return own.name;
        const Object& o = m_scene.objects[size_t(k)];
        // The living object itself is asked whether it has the class, so the table's levels are
        // not relied on alone.
        if (o.qobject && (!o.alive || !o.alive->inherits(t.cls.c_str()))) return own.name;
        return t.name;
    }

    void ChooseTarget(const Member& m, Rng& r, long index, int target, Action* a)
    {
        // Out of 100 rolls, 0 to 75 want a live object, 76 to 85 a null one, 86 to 92 a deleted
        // one, and 93 to 99 one of another class, or a deleted one if that was not requested. A
        // low roll that finds no live object ends as null.
        const int roll = int(r.Below(100));
        if (target < 0 && roll < 76) {
            if (m.cls == "QPainter" && r.Percent(30)) target = m_pool.PaintPainter();
            else target = m_pool.Live(m.cls, r, index);
        }
        // An object chosen beforehand is given up when the roll asks for a bad target. The painter
        // is kept whatever the roll.
        if (target >= 0 && (roll < 76 || m_scene.objects[size_t(target)].paint)) {
            a->type = m_scene.objects[size_t(target)].paint ? "QPainter" : Retyped(target, r);
            a->label = FreshLabel(target, r.Percent(30));
            return;
        }
        // An exposer of one class over a QObject of another is the host's mistake (it names
        // the type): tried only on request.
        const int kind = roll < 86 ? 1 : roll < 93 || !m_options.wrongTargets ? 2 : 3;
        BadTarget(m, kind, r, a);
        // No deleted or foreign object was found. A live one is used then, so that classes without
        // such objects do not get more null targets than the ten rolls meant for them.
        if (a->label == "null" && roll >= 86) {
            const int live = m_pool.Live(m.cls, r, index);
            if (live >= 0) {
                a->type = TypeOfObject(live).name;
                a->label = m_scene.objects[size_t(live)].label;
            }
        }
    }

    // kind 1: a null instance; 2: a deleted QObject; 3: a QObject of another class.
    void BadTarget(const Member& m, int kind, Rng& r, Action* a)
    {
        // Starts as a null instance and stays one if the kind asked for cannot be found, so the
        // action can be used in any case.
        a->type = OwnType(m.cls);
        a->label = "null";
        const TypeEntry* own = m_catalogue.Type(a->type);
        if (kind == 2) {
            const int k = m_pool.Deleted(m.cls, r);
            if (k >= 0) {
                a->type = TypeOfObject(k).name;
                a->label = m_scene.objects[size_t(k)].label;
            }
        } else if (kind == 3 && own && own->qobject) {
            for (int tries = 0; tries < 8; ++tries) {
                // LONG_MAX as the index leaves out borrowed results.
                const int k = m_pool.AnyQObject(r, LONG_MAX);
                if (k < 0) break;
                const Object& o = m_scene.objects[size_t(k)];
                // Only the label is replaced. The type stays that of the member's class, and this
                // mismatch is the point of the case.
                if (o.alive && !o.alive->inherits(own->cls.c_str())) {
                    a->label = o.label;
                    break;
                }
            }
        }
    }

    long long RandomInt(char hint, VARTYPE vt, Rng& r)
    {
        // The hint narrows the values first: 'b' draws 0 or 1 four times in six and otherwise 2 or
        // -1, 'c' draws character codes, and 'e' takes kEnums nine times in ten.
        if (hint == 'b') return r.Pick<long long>({0, 1, 1, 0, 2, -1});
        if (hint == 'c') return r.Pick<long long>({0, 'a', 0x7f, 0x80, 0xff});
        if (hint == 'e') return r.Percent(90) ? r.Pick(kEnums) : (long long)(r.Next() & 0xffffffffu);
        // For plain integers 45 rolls in 100 give small values, 15 sizes, 30 extremes and 10 any
        // 32-bit number. Small values lead because they are often valid, which lets calls get past
        // the first checks.
        const int roll = int(r.Below(100));
        if (roll < 45) return r.Pick(kSmall);
        if (roll < 60) return r.Pick(kSizes);
        if (roll < 90) {
            if (vt == VT_I8 || vt == VT_UI8) {
                if (r.Percent(30)) return r.Pick<long long>({LLONG_MIN, LLONG_MAX, 1ll << 40, -(1ll << 40)});
            }
            // A short has its own limits here, since cutting the int ones would lose them: INT_MAX
            // would become -1 and INT_MIN 0.
            if (vt == VT_I2) return r.Pick<long long>({SHRT_MIN, SHRT_MAX, -2});
            return r.Pick(kExtremes);
        }
        return (long long)(int)(r.Next() & 0xffffffffu);
    }

    Arg ObjectFor(const Param& p, Rng& r, long index)
    {
        // The bounds add up, so a branch that finds no object falls to the next one that still
        // covers the roll. With hint 'o', a roll of 40 without a live object of the class goes on
        // to roll < 78 and passes nothing.
        const int roll = int(r.Below(100));
        if (p.hint == 'o') {
            if (roll < 70) {
                const int k = m_pool.Live(p.cls, r, index);
                if (k >= 0) return ObjectArg(Retyped(k, r), FreshLabel(k, r.Percent(30)));
            }
            if (roll < 78) return Of(Arg::Kind::Nothing);
            if (roll < 84) {
                const int k = m_pool.Any(r, index);
                if (k >= 0) return ObjectArg(TypeOfObject(k).name, m_scene.objects[size_t(k)].label);
            }
            if (roll < 89) {
                // A proxy that is not the plug-in's own wrapper, around a real instance: of the
                // wanted class six times in ten, otherwise of any class.
                Arg a = Of(Arg::Kind::Foreign);
                const int k = r.Percent(60) ? m_pool.Live(p.cls, r, index) : m_pool.Any(r, index);
                if (k >= 0) return a.label = m_scene.objects[size_t(k)].label, a;
            }
            if (roll < 92) return Of(Arg::Kind::ForeignPlain);
            if (roll < 97) {
                const int k = m_pool.Deleted(p.cls, r);
                if (k >= 0) return ObjectArg(TypeOfObject(k).name, m_scene.objects[size_t(k)].label);
            }
            return ObjectArg(OwnType(p.cls), "null");
        }
        // Hint 'F' prefers objects whose type is a QFlags. Other hints skip this and mix any
        // object, any QObject, nothing, a foreign proxy and a null instance of a random type.
        if (p.hint == 'F' && roll < 80) {
            const int k = m_pool.Flags(r);
            if (k >= 0) return ObjectArg(TypeOfObject(k).name, m_scene.objects[size_t(k)].label);
        }
        if (roll < 50 || (p.hint == 'F' && roll < 90)) {
            const int k = m_pool.Any(r, index);
            if (k >= 0) return ObjectArg(TypeOfObject(k).name, m_scene.objects[size_t(k)].label);
        }
        if (roll < 70) {
            const int k = m_pool.AnyQObject(r, index);
            if (k >= 0) return ObjectArg(TypeOfObject(k).name, m_scene.objects[size_t(k)].label);
        }
        if (roll < 80) return Of(Arg::Kind::Nothing);
        if (roll < 90) {
            const int k = m_pool.Any(r, index);
            if (k >= 0) {
                Arg a = Of(Arg::Kind::Foreign);
                a.label = m_scene.objects[size_t(k)].label;
                return a;
            }
        }
        const TypeEntry& t = m_catalogue.types[r.Below(m_catalogue.types.size())];
        return ObjectArg(t.name, "null");
    }

    Arg RandomArg(const Param& p, Rng& r, long index)
    {
        if (IsNumber(p.vt)) return Value(VtOf(p.vt), RandomInt(p.hint, VtOf(p.vt), r));
        if (p.vt == "VT_R8" || p.vt == "VT_R4") return Real(VtOf(p.vt), r.Pick(kReals));
        if (p.vt == "VT_DISPATCH" || p.vt == "PTR(VT_DISPATCH)") return ObjectFor(p, r, index);
        const std::string inner = Inner(p.vt);
        // Tested before the general by-reference case, because a pointer to VT_UI1 is treated as
        // text: 85 in 100 a real text, 10 a null pointer and 5 the scratch buffer.
        if (inner == "VT_UI1") {
            const int roll = int(r.Below(100));
            if (roll < 85) return Of(Arg::Kind::Text, (long long)r.Below(kTexts.size()));
            return roll < 95 ? Of(Arg::Kind::Pointer, 0) : Of(Arg::Kind::Buffer);
        }
        if (inner == "VT_VOID") return r.Percent(70) ? Of(Arg::Kind::Buffer) : Of(Arg::Kind::Pointer, 0);
        // A pointer to a pointer: mostly a variable for the member to fill, otherwise a null
        // reference typed VT_I8, the width in which pointers are passed here.
        if (!Inner(inner).empty()) {
            if (r.Percent(80)) return Of(Arg::Kind::RefRef);
            Arg a = Of(Arg::Kind::NullRef);
            a.vt = VT_I8;
            return a;
        }
        const VARTYPE vt = VtOf(inner);
        if (vt != VT_EMPTY) {
            Arg a;
            if (r.Percent(12)) {
                a.kind = Arg::Kind::NullRef;
                a.vt = vt;
                return a;
            }
            a = vt == VT_R8 || vt == VT_R4 ? Real(vt, r.Pick(kReals)) : Value(vt, RandomInt(p.hint, vt, r));
            // Value and Real fill in type and number; changing only the kind makes Build put that
            // number into a cell and pass the cell's address.
            a.kind = Arg::Kind::Ref;
            return a;
        }
        return Of(Arg::Kind::Empty);
    }

    Arg DefaultArg(const Param& p, long index)
    {
        // The quiet values around the one extreme of a sweep call: 0, or 1 for 'b' and the letter
        // a for 'c'. Nothing is drawn at random, so they are the same in every call.
        if (IsNumber(p.vt)) return Value(VtOf(p.vt), p.hint == 'b' ? 1 : p.hint == 'c' ? 'a' : 0);
        if (p.vt == "VT_R8" || p.vt == "VT_R4") return Real(VtOf(p.vt), 1.0);
        if (p.vt == "VT_DISPATCH" || p.vt == "PTR(VT_DISPATCH)") {
            int k = -1;
            if (p.hint == 'o') k = m_pool.First(p.cls, index);
            else if (p.hint == 'F') k = m_pool.First("QFlags_enum_Qt_ItemFlag_", index);
            else k = m_pool.First("QWidget", index);
            // A fresh copy where the type allows one, so that a member which changes its argument
            // does not alter what later sweep calls receive.
            if (k >= 0) return ObjectArg(TypeOfObject(k).name, FreshLabel(k, true));
            return ObjectArg(OwnType(p.hint == 'o' ? p.cls : "QWidget"), "null");
        }
        const std::string inner = Inner(p.vt);
        if (inner == "VT_UI1") return Of(Arg::Kind::Text, 2);
        if (inner == "VT_VOID") return Of(Arg::Kind::Buffer);
        if (!Inner(inner).empty()) return Of(Arg::Kind::RefRef);
        const VARTYPE vt = VtOf(inner);
        if (vt == VT_EMPTY) return Of(Arg::Kind::Empty);
        Arg a = vt == VT_R8 || vt == VT_R4 ? Real(vt, 0) : Value(vt, 0);
        a.kind = Arg::Kind::Ref;
        return a;
    }

    // The sweep's values per parameter kind; value v counts from 1.
    static int SweepValues(const Param& p)
    {
        // Must agree with SweepArg, branch by branch: it accepts v from 1 to the count given here,
        // and a count too large would read past the end of a sweep list.
        if (IsNumber(p.vt)) {
            if (p.hint == 'b' || p.hint == 'c') return 1;
            return p.hint == 'e' ? int(std::size(kSweepEnums)) : int(std::size(kSweepNumbers));
        }
        if (p.vt == "VT_R8" || p.vt == "VT_R4") return int(std::size(kSweepReals));
        if (p.vt == "VT_DISPATCH" || p.vt == "PTR(VT_DISPATCH)") return p.hint == 'o' ? 5 : 2;
        const std::string inner = Inner(p.vt);
        if (inner == "VT_UI1") return 3;
        return inner.empty() ? 0 : 1;
    }

    Arg SweepArg(const Param& p, int v, Rng& r, long index)
    {
        if (IsNumber(p.vt)) {
            const VARTYPE vt = VtOf(p.vt);
            if (p.hint == 'b') return Value(vt, 2);
            if (p.hint == 'c') return Value(vt, 0xff);
            return Value(vt, p.hint == 'e' ? kSweepEnums[v - 1] : kSweepNumbers[v - 1]);
        }
        if (p.vt == "VT_R8" || p.vt == "VT_R4") return Real(VtOf(p.vt), kSweepReals[v - 1]);
        if (p.vt == "VT_DISPATCH" || p.vt == "PTR(VT_DISPATCH)") {
            // With hint 'o' the five values are nothing, a wrapper of another class, a foreign
            // proxy of the right class, a deleted object and a null instance. Where the object for
            // 2, 3 or 4 is missing, the null instance is used instead.
            if (v == 1) return Of(Arg::Kind::Nothing);
            if (p.hint != 'o') return Of(Arg::Kind::ForeignPlain);
            const int first = m_pool.First(p.cls, index);
            if (v == 2) {
                // An exposer of another class: a string, or a rectangle where a string is wanted.
                const int k = m_pool.First(p.cls == "QString" ? "QRect" : "QString", index);
                if (k >= 0) return ObjectArg(TypeOfObject(k).name, m_scene.objects[size_t(k)].label);
            }
            if (v == 3 && first >= 0) {
                Arg a = Of(Arg::Kind::Foreign);
                a.label = m_scene.objects[size_t(first)].label;
                return a;
            }
            if (v == 4) {
                const int k = m_pool.Deleted(p.cls, r);
                if (k >= 0) return ObjectArg(TypeOfObject(k).name, m_scene.objects[size_t(k)].label);
            }
            return ObjectArg(OwnType(p.cls), "null");
        }
        const std::string inner = Inner(p.vt);
        if (inner == "VT_UI1") return v == 1 ? Of(Arg::Kind::Pointer, 0) : Of(Arg::Kind::Text, v == 2 ? 0 : 8);
        if (inner == "VT_VOID") return Of(Arg::Kind::Pointer, 0);
        Arg a = Of(Arg::Kind::NullRef);
        a.vt = Inner(inner).empty() ? VtOf(inner) : VT_I8;
        // An element type that VtOf does not know gets VT_I4, so that the null reference still
        // carries a type.
        if (a.vt == VT_EMPTY) a.vt = VT_I4;
        return a;
    }

    void BuildSweep()
    {
        // Built on first use, in catalogue order, so that an index means the same call in each
        // process with the same catalogue. A QObject class's member with one plain integer and one
        // text pointer gets 1 + 6 + 3 + 2 = 12 calls.
        if (m_sweepBuilt) return;
        m_sweepBuilt = true;
        for (size_t i : m_members) {
            const Member& m = m_catalogue.members[i];
            m_sweep.push_back({int(i), -1, 0});
            for (size_t p = 0; p < m.params.size(); ++p)
                for (int v = 1; v <= SweepValues(m.params[p]); ++v) m_sweep.push_back({int(i), int(p), v});
            const TypeEntry* own = m_catalogue.Type(OwnType(m.cls));
            // Only QObjects can be found deleted, so other classes get just the null target.
            const int bad = own && own->qobject ? 2 : 1;
            for (int v = 1; v <= bad; ++v) m_sweep.push_back({int(i), -1, v});
        }
    }

    // "+<label>": a new copy of the object for this one call, so that the
    // scene's values stay as they were made (the sweep's single calls).
    static std::string Unfresh(const std::string& label) { return label[0] == '+' ? label.substr(1) : label; }

    void* Instance(const Object& o, const std::string& label)
    {
        if (label[0] != '+') return o.instance;
        // The object's type number is used for this table as well as for the catalogue's types, so
        // both must be in the same order.
        const TypeFacts& facts = TypeTable()[size_t(o.type)];
        // Null makes the caller give the call up as unresolved; it does not turn into a call on a
        // null instance.
        if (!facts.copy || !o.instance || o.qobject) return nullptr;
        void* copy = facts.copy(o.instance);
        // The copy belongs to this queue, which also keeps the matching destroy function, as the
        // type is not known when it is dropped.
        m_copies.push_back({copy, facts.destroy});
        return copy;
    }

    // The copies of the last calls: what a result points into stays for its few calls.
    void DropOldCopies()
    {
        // The oldest go first: with 18 copies, the first two are destroyed.
        while (m_copies.size() > 16) {
            m_copies.front().second(m_copies.front().first);
            m_copies.pop_front();
        }
    }

    bool Fresh(int k) const
    {
        // QObjects cannot be copied, and results are used as they came, since a copy would not
        // show what happens to the original.
        const Object& o = m_scene.objects[size_t(k)];
        return !o.qobject && o.instance && o.label[0] != 'r' && TypeTable()[size_t(o.type)].copy;
    }

    std::string FreshLabel(int k, bool fresh) const
    {
        const std::string& label = m_scene.objects[size_t(k)].label;
        return fresh && Fresh(k) ? "+" + label : label;
    }

    bool Build(const Arg& a, Call* c)
    {
        VARIANT v;
        VariantInit(&v);
        // Null once the 64 slots are used up; Ref and RefRef then fail the call instead of writing
        // past the array.
        auto slot = [c]() -> LONGLONG* { return c->used < 64 ? c->cells[c->used++] : nullptr; };
        switch (a.kind) {
        case Arg::Kind::Value:
            v.vt = a.vt;
            switch (a.vt) {
            case VT_R8: v.dblVal = a.d; break;
            case VT_R4: v.fltVal = float(a.d); break;
            case VT_I8:
            case VT_UI8: v.llVal = a.i; break;
            case VT_I2: v.iVal = short(a.i); break;
            case VT_UI2: v.uiVal = (unsigned short)a.i; break;
            case VT_UI1: v.bVal = (unsigned char)a.i; break;
            default: v.lVal = LONG(a.i); break;
            }
            break;
        case Arg::Kind::Text: {
            // A copy of its own, exactly as long as the text, so that a read past it shows.
            const std::string& text = kTexts[size_t(a.i)];
            c->texts.emplace_back(new char[text.size() + 1]);
            std::memcpy(c->texts.back().get(), text.c_str(), text.size() + 1);
            v.vt = VT_I8;
            // Pointers travel as VT_I8 numbers, so the block must stay in c->texts until the call
            // is over.
            v.llVal = LONGLONG(reinterpret_cast<intptr_t>(c->texts.back().get()));
            break;
        }
        case Arg::Kind::Pointer:
            v.vt = VT_I8;
            v.llVal = a.i;
            break;
        case Arg::Kind::Buffer:
            // Cleared each time, so nothing an earlier call wrote is passed on. All Buffer
            // arguments of one call share this memory.
            std::fill(m_scratch.begin(), m_scratch.end(), 0);
            v.vt = VT_I8;
            v.llVal = LONGLONG(reinterpret_cast<intptr_t>(m_scratch.data()));
            break;
        case Arg::Kind::Object: {
            void* instance = nullptr;
            if (a.label != "null") {
                const Object* o = m_scene.Find(Unfresh(a.label));
                if (!o) return false;
                instance = Instance(*o, a.label);
                if (!instance) return false;
            }
            CComPtr<IDispatch> d = members_test::Make(std::u16string(a.type.begin(), a.type.end()).c_str(), instance);
            if (!d) return false;
            v.vt = VT_DISPATCH;
            // No reference is added for the VARIANT; the one in c->objects keeps the wrapper
            // alive.
            v.pdispVal = d;
            c->objects.push_back(d);
            break;
        }
        case Arg::Kind::Nothing:
            v.vt = VT_DISPATCH;
            v.pdispVal = nullptr;
            break;
        case Arg::Kind::Foreign: {
            const Object* o = m_scene.Find(Unfresh(a.label));
            if (!o) return false;
            // The proxy is given the interface name of the object's own class, for example
            // Iwrp_QString.
            const std::u16string level = u"Iwrp_" + std::u16string(m_catalogue.types[size_t(o->type)].cls.begin(),
                                                                   m_catalogue.types[size_t(o->type)].cls.end());
            CComPtr<IDispatch> d;
            d.Attach(static_cast<IDispatch*>(new hostfake::FakeInstanceProxy(o->instance, level.c_str())));
            v.vt = VT_DISPATCH;
            v.pdispVal = d;
            c->objects.push_back(d);
            break;
        }
        case Arg::Kind::ForeignPlain: {
            CComPtr<IDispatch> d;
            d.Attach(new hostfake::FakeWrapper);
            v.vt = VT_DISPATCH;
            v.pdispVal = d;
            c->objects.push_back(d);
            break;
        }
        case Arg::Kind::Ref: {
            LONGLONG* s = slot();
            if (!s) return false;
            v.vt = VARTYPE(VT_BYREF | a.vt);
            // The value is written in the width of the type, from the start of the cell, because
            // the member reads it through a pointer of that type.
            switch (a.vt) {
            case VT_R8: *reinterpret_cast<double*>(s) = a.d; break;
            case VT_R4: *reinterpret_cast<float*>(s) = float(a.d); break;
            case VT_I8:
            case VT_UI8: *s = a.i; break;
            case VT_I2:
            case VT_UI2: *reinterpret_cast<short*>(s) = short(a.i); break;
            case VT_UI1: *reinterpret_cast<unsigned char*>(s) = (unsigned char)a.i; break;
            default: *reinterpret_cast<int*>(s) = int(a.i); break;
            }
            v.byref = s;
            break;
        }
        case Arg::Kind::NullRef:
            v.vt = VARTYPE(VT_BYREF | a.vt);
            v.byref = nullptr;
            break;
        case Arg::Kind::RefRef: {
            LONGLONG* s = slot();
            if (!s) return false;
            v.vt = VT_BYREF | VT_I8;
            // The cell starts as 0, so the member sees a pointer variable that holds null and that
            // it may set.
            v.pllVal = s;
            break;
        }
        case Arg::Kind::Empty: break;
        case Arg::Kind::Bstr: {
            std::u16string wide(a.label.begin(), a.label.end());
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocString(wide.c_str());
            // Noted here so that Execute frees it after the call.
            c->strings.push_back(v.bstrVal);
            break;
        }
        }
        c->args.push_back(v);
        return true;
    }

    void Harvest(const Member& m, long index, const VARIANT& result)
    {
        std::string type;
        void* instance = nullptr;
        // Taken before anything is tested, so the note is emptied also when this result turns out
        // to be of no use.
        m_notificator.Take(&type, &instance);
        if (result.vt != VT_DISPATCH || !result.pdispVal || !instance) return;
        const TypeEntry* t = m_catalogue.Type(type);
        if (!t) return;
        QObject* object = nullptr;
        if (t->qobject) {
            // A QObject class's pointer is its QObject's: QObject comes first in every such class.
            object = static_cast<QObject*>(instance);
        }
        // A borrowed result of call 10 can be drawn up to call 13, and others have no expiry.
        const long until = Borrowed(*t, m.result) ? index + 3 : LONG_MAX;
        m_scene.AddResult(index, type, instance, object, until);
    }

    // Objects of every QObject class that are gone: their exposers must be refused.
    void MakeDeleted()
    {
        const size_t before = m_scene.objects.size();
        for (const TypeFacts& t : TypeTable()) {
            if (!t.make || !t.qobject) continue;
            const QString name = QString::fromUtf16(t.name);
            const std::string narrow = name.toStdString();
            // These are left out because the application shares or owns its one instance of them,
            // so deleting it would hurt all later calls.
            if (narrow == "QCoreApplication" || narrow == "QDesktopWidget" || narrow == "QClipboard" ||
                narrow == "QStyle")
                continue;
            t.make(m_scene, narrow.c_str());
        }
        // Goes only over the objects added above, so the scene's working ones survive. alive is
        // tested at each step, as deleting a parent also deletes its children further on in the
        // list.
        for (size_t k = before; k < m_scene.objects.size(); ++k)
            if (m_scene.objects[k].qobject && m_scene.objects[k].alive) delete m_scene.objects[k].alive.data();
        // Lets events posted while objects were made and deleted run now, before the first call is
        // counted.
        QCoreApplication::processEvents();
    }


public:
    // Public because RunWorker registers it with the plug-in.
    ResultNotificator m_notificator;

private:
    const WorkerOptions& m_options;
    const Catalogue& m_catalogue;
    // Must stay above m_pool, whose constructor already reads the scene.
    Scene m_scene;
    Pool m_pool;
    std::vector<size_t> m_members;
    std::vector<SweepCall> m_sweep;
    bool m_sweepBuilt = false;
    std::vector<char> m_scratch;
    // Pairs of a copy and the function that destroys it, oldest in front.
    std::deque<std::pair<void*, void (*)(void*)>> m_copies;
    std::map<std::string, std::pair<long, bool>> m_lastFailure;  // each member's last failed call, made bare
};

// The application: notices events sent across threads.
class FuzzApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* e) override
    {
        // notify runs on the thread that delivers the event. A posted event is delivered on the
        // receiver's own thread and passes; one sent directly from another thread shows up here.
        if (receiver && receiver->thread() != QThread::currentThread()) NoteForeignThread(receiver, e);
        return QApplication::notify(receiver, e);
    }
};

}  // namespace

// A steady clock, so a change of the system time cannot make a call seem long.
long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The system clock, because the deadline in untilWallMs is handed in from outside and must mean
// the same in another process.
long long WallMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int RunWorker(const WorkerOptions& options)
{
    // The platform is read when the application is constructed, so both variables must be settled
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No platform theme: its native dialogs would escape the closer.
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qInstallMessageHandler(MessageHandler);
    // QApplication keeps references to argc and argv for as long as it lives, hence the static
    // storage.
    static int argc = 1;
    static char name[] = "kvqt_fuzz";
    static char* argv[] = {name, nullptr};
    FuzzApplication app(argc, argv);
    // A fixed style, so that painting and sizes do not depend on the desktop the worker runs on.
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (!members_test::Manager()) {
        std::fprintf(stderr, "fuzz: the wrappers plug-in did not load\n");
        return 2;
    }
    Catalogue::Get();
    auto* worker = new Worker(options);  // lives until the process ends: Qt owns what it made
    if (options.listScene) {
        worker->ListScene();
        std::fflush(nullptr);
        // Leaves without destroying the worker or the application, as do the other ends below.
        _exit(0);
    }
    if (options.countSweep) {
        // The sweep's size, then every member the catalogue holds (the campaign's "of N").
        std::printf("%ld\n", worker->SweepCount());
        for (const Member& m : Catalogue::Get().members) std::printf("%s\n", m.name.c_str());
        std::fflush(nullptr);
        _exit(0);
    }
    // Set only now, so that wrappers made while the scene was built are not noted as results, but
    // before the first call, which needs it for Harvest.
    members_test::SetNotificator(&worker->m_notificator);
    StartJudge();
    StartCloser();
    const int status = worker->Run();
    std::fflush(nullptr);
    // Skip the application's teardown: the scene's objects are in every state.
    _exit(status);
}

}  // namespace fuzz
