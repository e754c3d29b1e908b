// The proxy plug-in loaded once for the program, its objects manager, the
// helper interfaces it hands out, and the GUI-thread/host-thread plumbing.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "kvQtControlHelpers.h"
#include "kvQtProxyInterfaces.h"

namespace controlstest {

// The manager's IUnknown, one reference kept for the program's life.
inline IUnknown* Manager()
{
    static IUnknown* manager = [] {
        void* handle = dlopen(KVQT_PROXY_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return static_cast<IUnknown*>(nullptr);
        auto getModuleIntf = reinterpret_cast<PFN_GetModuleIntf>(dlsym(handle, "GetModuleIntf"));
        IUnknown* module = nullptr;
        if (!getModuleIntf || FAILED(getModuleIntf(&module))) return static_cast<IUnknown*>(nullptr);
        IkvQtProxyModule* proxyModule = nullptr;
        module->QueryInterface(IID_IkvQtProxyModule, reinterpret_cast<void**>(&proxyModule));
        module->Release();
        IUnknown* unknown = nullptr;
        if (proxyModule) {
            proxyModule->GetObjectsManager(&unknown);
            proxyModule->Release();
        }
        return unknown;
    }();
    return manager;
}

// A helper interface as the host gets it from the manager.
template <class I>
class Helper
{
public:
    Helper()
    {
        IUnknown* manager = Manager();
        if (manager) hr = manager->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&p));
    }
    ~Helper()
    {
        if (p) p->Release();
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;
    I* operator->() const { return p; }
    I* get() const { return p; }

    I* p = nullptr;
    HRESULT hr = E_FAIL;
};

// One reference kept for the program's life. Helper objects count their
// references without atomics: tests take them on the GUI thread, before any
// host thread calls through them.
template <class I>
I* Get()
{
    static I* p = [] {
        I* q = nullptr;
        if (Manager()) Manager()->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&q));
        return q;
    }();
    return p;
}

// The spin box helper's shared stepping interface.
inline IkvQtBaseSpinBoxHelper* BaseSpin()
{
    static IkvQtBaseSpinBoxHelper* p = [] {
        IkvQtBaseSpinBoxHelper* q = nullptr;
        if (Get<IkvQtSpinBoxHelper>())
            Get<IkvQtSpinBoxHelper>()->QueryInterface(IID_IkvQtBaseSpinBoxHelper, reinterpret_cast<void**>(&q));
        return q;
    }();
    return p;
}

inline void WarmUp()
{
    Get<IkvQtCheckBoxHelper>();
    Get<IkvQtLineEditHelper>();
    Get<IkvQtTextEditHelper>();
    Get<IkvQtSpinBoxHelper>();
    Get<IkvQtDoubleSpinBoxHelper>();
    Get<IkvQtScrollAreaHelper>();
    Get<IkvQtCalendarWidgetHelper>();
    Get<IkvQtDateTimeEditHelper>();
    Get<IkvQtTabWidgetHelper>();
    Get<IkvQtComboBoxHelper>();
    Get<IkvQtToolButtonHelper>();
    Get<IkvQtControlHelper>();
    Get<IkvQtRadioButtonHelper>();
    BaseSpin();
}

// Processes the GUI thread's events until done holds or ms elapse.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void Pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    PumpUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

// Runs body on a new host thread while the GUI thread keeps its events flowing.
inline void OnHostThread(const std::function<void()>& body)
{
    std::atomic<bool> finished{false};
    std::thread host([&] {
        body();
        finished = true;
    });
    PumpUntil([&] { return finished.load(); }, 60000);
    host.join();
}

// A shown top-level window (so that its children have a native window to run on).
class Window
{
public:
    Window()
    {
        top.resize(400, 300);
        top.show();
        Pump(20);
    }
    // Puts w into the window and shows it.
    template <class W>
    W* Add(W* w)
    {
        w->setParent(&top);
        w->show();
        Pump(20);
        return w;
    }
    QWidget top;
};

// Counts a signal's emissions and notes the thread of the last one.
class SignalRecorder : public QObject
{
    Q_OBJECT
public:
    std::atomic<int> count{0};
    std::atomic<QThread*> thread{nullptr};
public slots:
    void hit()
    {
        thread = QThread::currentThread();
        ++count;
    }
};

}  // namespace controlstest
