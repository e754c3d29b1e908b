// Members of QObjects run on the object's own thread: from a host thread the
// call is carried to the GUI thread; a deleted object gives an error code,
// also while host threads call as the GUI thread deletes and re-creates.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QThread>
#include <QtWidgets/QWidget>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "gui_test_support.h"
#include "member_fixture.h"

using namespace members_test;

namespace {

using gui_test::OnHostThread;
using gui_test::PumpUntil;


// Records the thread on which the widget's title changed.
class TitleWatcher : public QObject
{
public:
    QThread* thread = nullptr;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowTitleChange) thread = QThread::currentThread();
        return false;
    }
};

TEST(ObjectThread, AMemberCalledFromAHostThreadRunsOnTheGuiThread)
{
    QWidget widget;
    TitleWatcher watcher;
    widget.installEventFilter(&watcher);
    QString title("from a host");
    CComPtr<IDispatch> w = Make(u"QWidget", &widget);
    CComPtr<IDispatch> t = Make(u"QString", &title);
    HRESULT hr = E_FAIL;
    OnHostThread([&] { hr = Call(w, "QWidget_setWindowTitle", {Obj(t)}).hr; });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(widget.windowTitle(), "from a host");
    EXPECT_EQ(watcher.thread, QThread::currentThread());
}

TEST(ObjectThread, AWidgetDeletedJustBeforeGivesAnErrorFromAHostThread)
{
    auto* widget = new QWidget;
    CComPtr<IDispatch> w = Make(u"QWidget", widget);
    delete widget;
    HRESULT hr = S_OK;
    OnHostThread([&] { hr = Call(w, "QWidget_isVisible").hr; });
    EXPECT_EQ(hr, E_INVALIDARG);
}

// An exposer a host made over memory that no QObject ever had (as it would
// over an object older than the process's object table): the memory is
// probed before anything of it is read, as the instance and as an argument.
TEST(ObjectThread, MemoryTheTableHasNeverSeenIsProbedBeforeItIsRead)
{
    alignas(16) static char memory[256] = {};
    CComPtr<IDispatch> unknown = Make(u"QWidget", memory);
    QWidget widget;
    CComPtr<IDispatch> w = Make(u"QWidget", &widget);
    EXPECT_EQ(Call(unknown, "QWidget_isVisible").hr, E_INVALIDARG);
    EXPECT_EQ(Call(w, "QWidget_setParent", {Obj(unknown)}).hr, E_INVALIDARG);
    HRESULT hr = S_OK;
    OnHostThread([&] { hr = Call(unknown, "QWidget_isVisible").hr; });
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(widget.parentWidget(), nullptr);
}

TEST(ObjectThread, HostThreadsCallWhileTheGuiThreadDeletesAndRecreates)
{
    constexpr int kSlots = 4;
    constexpr int kHosts = 8;
    std::mutex lock;
    std::vector<QWidget*> widgets(kSlots, nullptr);
    std::vector<CComPtr<IDispatch>> exposers(kSlots);
    for (int i = 0; i < kSlots; ++i) {
        widgets[i] = new QWidget;
        exposers[i] = Make(u"QWidget", widgets[i]);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> ok{0}, refused{0}, other{0};
    std::vector<std::thread> hosts;
    for (int h = 0; h < kHosts; ++h) {
        hosts.emplace_back([&, h] {
            for (unsigned n = h; !stop; ++n) {
                CComPtr<IDispatch> e;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    e = exposers[n % kSlots];
                }
                const HRESULT hr = Call(e, n % 2 ? "QWidget_isVisible" : "QWidget_width").hr;
                (hr == S_OK ? ok : hr == E_INVALIDARG ? refused : other)++;
            }
        });
    }
    QElapsedTimer timer;
    timer.start();
    int round = 0;
    while (timer.elapsed() < 1500) {
        const int i = round++ % kSlots;
        {
            // The old exposer stays with the hosts that hold it: its widget is gone.
            std::lock_guard<std::mutex> hold(lock);
            delete widgets[i];
            widgets[i] = new QWidget;
            exposers[i] = Make(u"QWidget", widgets[i]);
        }
        PumpUntil([] { return false; }, 3);
    }
    stop = true;
    // Host calls still waiting for the GUI thread need it to pump while they end.
    std::atomic<int> joined{0};
    std::thread joiner([&] {
        for (std::thread& t : hosts) t.join();
        joined = 1;
    });
    EXPECT_TRUE(PumpUntil([&] { return joined.load() == 1; }));
    joiner.join();
    for (QWidget* w : widgets) delete w;
    EXPECT_GT(ok.load(), 0);
    EXPECT_EQ(other.load(), 0);
    RecordProperty("calls", ok.load() + refused.load());
}

}  // namespace
