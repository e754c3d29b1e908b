// The proxy plug-in loaded once, the helper interfaces its objects manager
// hands out, and running a call on a host thread while the GUI thread pumps.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "kvQtItemViewHelpers.h"
#include "kvQtMenuHelpers.h"
#include "kvQtProxyInterfaces.h"

namespace c2 {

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

// One reference kept for the program's life, taken on the GUI thread (helper
// objects count references without atomics).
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

// Another interface of the helper object behind From.
template <class I, class From>
I* Also()
{
    static I* p = [] {
        I* q = nullptr;
        if (Get<From>()) Get<From>()->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&q));
        return q;
    }();
    return p;
}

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

inline QString Take(BSTR b)
{
    QString s = b ? QString::fromUtf16(b, static_cast<int>(::SysStringLen(b))) : QString();
    ::SysFreeString(b);
    return s;
}

}  // namespace c2
