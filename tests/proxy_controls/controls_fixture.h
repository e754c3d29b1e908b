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
#include <string>
#include <thread>

#include "gui_test_support.h"
#include "kvQtControlHelpers.h"
#include "proxy_helpers.h"
#include "kvQtProxyInterfaces.h"

namespace controlstest {

using gui_test::OnHostThread;
using gui_test::Pump;
using gui_test::PumpUntil;
using proxy_test::Also;
using proxy_test::Get;
using proxy_test::Manager;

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

// The spin box helper's shared stepping interface.
inline IkvQtBaseSpinBoxHelper* BaseSpin()
{
    return Also<IkvQtBaseSpinBoxHelper, IkvQtSpinBoxHelper>();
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

// The text of a BSTR the helper returned (the caller still frees it).
inline std::u16string Text(BSTR b) { return b ? std::u16string(b, ::SysStringLen(b)) : std::u16string(); }

// An out-parameter BSTR, freed when it goes out of scope.
struct OutBstr {
    ~OutBstr() { ::SysFreeString(b); }
    BSTR* operator&() { return &b; }
    BSTR b = nullptr;
};

}  // namespace controlstest
