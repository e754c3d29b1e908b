// Every change a helper makes runs on the widget's GUI thread: from a host
// thread through the executor, from the GUI thread directly; with the GUI
// thread blocked the call gives up after one wait slice and never lands.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <memory>
#include <vector>

#include "GuiThread.h"
#include "controls_fixture.h"

using namespace controlstest;

namespace {

// One row per helper call, driven the same way by each test: make runs on the GUI thread, the
// signal is connected, change runs on the thread under test, and changed is read back on the GUI
// thread.
struct ChangeCase {
    const char* name;
    std::function<QWidget*(Window&)> make;
    std::function<QObject*(QWidget*)> emitter;  // the object whose signal tells of the change
    // Held as SIGNAL() text so that rows with different signal arguments fit one table; the
    // recorder's hit() slot takes none and so matches them all.
    const char* signal;
    std::function<HRESULT(QWidget*)> change;  // the helper call, on whatever thread runs it
    std::function<bool(QWidget*)> changed;    // read on the GUI thread afterwards
};

QObject* Self(QWidget* w) { return w; }

// Thirty unshortened tabs in a width of 160 overflow the bar, so tab 25, the target of the change,
// starts out of view.
QTabWidget* MakeScrollingTabs(Window& window)
{
    auto* tabs = new QTabWidget;
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideNone);
    for (int i = 0; i < 30; ++i) tabs->addTab(new QWidget, QString("Tab number %1").arg(i));
    tabs->resize(160, 100);
    return window.Add(tabs);
}

// Builds a fresh table at each call. Row order is part of the contract: the blocked test reaches
// widgets by number (0 check box, 1 line edit, 3 spin box, 7 calendar, 9 tab widget, 10 combo
// box), so a new row belongs at the end. Each target must differ from the widget's starting value,
// or no signal is raised.
std::vector<ChangeCase> ChangeCases()
{
    return {
        {"check box", [](Window& w) { return w.Add(new QCheckBox("box")); }, Self, SIGNAL(stateChanged(int)),
         [](QWidget* w) { return Get<IkvQtCheckBoxHelper>()->SetCheckState(w, 1); },
         [](QWidget* w) { return static_cast<QCheckBox*>(w)->checkState() == Qt::Checked; }},
        {"line edit", [](Window& w) { return w.Add(new QLineEdit); }, Self, SIGNAL(textChanged(QString)),
         [](QWidget* w) {
             BSTR text = ::SysAllocString(u"typed");
             // The result is kept so that the string, which stays the caller's, is freed on
             // failure as well.
             const HRESULT hr = Get<IkvQtLineEditHelper>()->SetText(w, text);
             ::SysFreeString(text);
             return hr;
         },
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->text() == "typed"; }},
        {"text edit", [](Window& w) { return w.Add(new QTextEdit); }, Self, SIGNAL(textChanged()),
         [](QWidget* w) {
             BSTR text = ::SysAllocString(u"one\ntwo");
             const HRESULT hr = Get<IkvQtTextEditHelper>()->SetText(w, text);
             ::SysFreeString(text);
             return hr;
         },
         [](QWidget* w) { return static_cast<QTextEdit*>(w)->toPlainText() == "one\ntwo"; }},
        {"spin box", [](Window& w) { return w.Add(new QSpinBox); }, Self, SIGNAL(valueChanged(int)),
         [](QWidget* w) { return Get<IkvQtSpinBoxHelper>()->SetValue(w, 42); },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->value() == 42; }},
        {"double spin box", [](Window& w) { return w.Add(new QDoubleSpinBox); }, Self, SIGNAL(valueChanged(double)),
         [](QWidget* w) { return Get<IkvQtDoubleSpinBoxHelper>()->SetValue(w, 2.5); },
         [](QWidget* w) { return static_cast<QDoubleSpinBox*>(w)->value() == 2.5; }},
        {"step by", [](Window& w) { return w.Add(new QSpinBox); }, Self, SIGNAL(valueChanged(int)),
         [](QWidget* w) { return BaseSpin()->StepBy(w, 3); },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->value() == 3; }},
        {"scroll area",
         [](Window& w) {
             // Content of 2000 by 2000 in an area of 100 by 100 gives the vertical bar a range
             // well past the 50 asked for.
             auto* area = new QScrollArea;
             auto* content = new QWidget;
             content->resize(2000, 2000);
             area->setWidget(content);
             area->resize(100, 100);
             return w.Add(area);
         },
         [](QWidget* w) -> QObject* { return static_cast<QScrollArea*>(w)->verticalScrollBar(); },
         SIGNAL(valueChanged(int)),
         [](QWidget* w) { return Get<IkvQtScrollAreaHelper>()->SetScrollPos(w, VARIANT_TRUE, 50); },
         [](QWidget* w) { return static_cast<QScrollArea*>(w)->verticalScrollBar()->value() == 50; }},
        {"calendar", [](Window& w) { return w.Add(new QCalendarWidget); }, Self, SIGNAL(selectionChanged()),
         [](QWidget* w) { return Get<IkvQtCalendarWidgetHelper>()->SetSelectedDate(w, 36526.75); },
         [](QWidget* w) { return static_cast<QCalendarWidget*>(w)->selectedDate() == QDate(2000, 1, 1); }},
        {"date-time edit", [](Window& w) { return w.Add(new QDateTimeEdit); }, Self,
         SIGNAL(dateTimeChanged(QDateTime)),
         [](QWidget* w) { return Get<IkvQtDateTimeEditHelper>()->SetDateTime(w, 36526.5); },
         [](QWidget* w) {
             // 36526 is the day 2000-01-01 and .5 is noon. The editor starts at midnight of that
             // same day, so only the time part makes this a change.
             return static_cast<QDateTimeEdit*>(w)->dateTime() == QDateTime(QDate(2000, 1, 1), QTime(12, 0));
         }},
        {"tab widget", [](Window& w) { return MakeScrollingTabs(w); }, Self, SIGNAL(currentChanged(int)),
         [](QWidget* w) {
             VARIANT_BOOL changed = VARIANT_FALSE;
             const HRESULT hr = Get<IkvQtTabWidgetHelper>()->SetCurrentIndex(w, 25, &changed);
             // A success that does not report a change becomes S_FALSE, which fails the callers'
             // comparison with S_OK; a failure such as E_FAIL passes through unchanged.
             return SUCCEEDED(hr) && changed != VARIANT_TRUE ? S_FALSE : hr;
         },
         [](QWidget* w) { return static_cast<QTabWidget*>(w)->currentIndex() == 25; }},
        {"combo box",
         [](Window& w) {
             // The first item added to an empty combo box becomes current, so the later move to
             // index 2 is a real change of index.
             auto* combo = new QComboBox;
             combo->addItems({"a", "b", "c"});
             return w.Add(combo);
         },
         Self, SIGNAL(currentIndexChanged(int)),
         [](QWidget* w) {
             // Showing the drop-down list has no signal of its own: choose an item in it.
             const HRESULT hr = Get<IkvQtComboBoxHelper>()->SetDropDownVisible(w, VARIANT_TRUE);
             // Leaving here keeps a blocked row to a single wait: the visibility query would need
             // the GUI thread again.
             if (FAILED(hr)) return hr;
             VARIANT_BOOL visible = VARIANT_FALSE;
             const HRESULT shown = Get<IkvQtComboBoxHelper>()->IsDropDownVisible(w, &visible);
             return FAILED(shown) ? shown : visible == VARIANT_TRUE ? S_OK : S_FALSE;
         },
         [](QWidget* w) {
             auto* combo = static_cast<QComboBox*>(w);
             // Visibility has to be read before hidePopup(), which would turn the answer to false.
             const bool shown = combo->view()->isVisible();
             combo->hidePopup();
             combo->setCurrentIndex(2);  // gives the signal the recorder waits for
             return shown;
         }},
    };
}

// The parameter is a row number in ChangeCases(); each test rebuilds the table and takes its row.
class ChangeThread : public ::testing::TestWithParam<int>
{
};

TEST_P(ChangeThread, FromHostThreadLandsOnGuiThread)
{
    WarmUp();
    // The row is copied because the table is a temporary that is gone after this statement.
    const ChangeCase c = ChangeCases()[size_t(GetParam())];
    SCOPED_TRACE(c.name);
    Window window;
    QWidget* w = c.make(window);
    SignalRecorder recorder;
    // Text-based connects are checked only at run time; a misspelt signature stops the test here
    // instead of showing up later as a missing signal.
    ASSERT_TRUE(QObject::connect(c.emitter(w), c.signal, &recorder, SLOT(hit())));

    // Starts as a failure, so a change that never ran cannot pass the S_OK check.
    HRESULT hr = E_UNEXPECTED;
    QThread* hostThread = nullptr;
    OnHostThread([&] {
        hostThread = QThread::currentThread();
        hr = c.change(w);
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(c.changed(w));
    Pump(10);
    // Counted after changed(), since the combo box row raises its signal in there. At least one is
    // asked for because one change may signal more than once.
    EXPECT_GE(recorder.count.load(), 1);
    EXPECT_EQ(recorder.thread.load(), QThread::currentThread());
    // Together with the check above, this also proves that the change was really called from a
    // thread other than the GUI thread.
    EXPECT_NE(recorder.thread.load(), hostThread);
}

// No Pump() stands between the call and the checks, so a change that was only queued for later
// would fail: it must be complete when the helper returns.
TEST_P(ChangeThread, OnGuiThreadRunsDirectly)
{
    WarmUp();
    const ChangeCase c = ChangeCases()[size_t(GetParam())];
    SCOPED_TRACE(c.name);
    Window window;
    QWidget* w = c.make(window);
    SignalRecorder recorder;
    ASSERT_TRUE(QObject::connect(c.emitter(w), c.signal, &recorder, SLOT(hit())));

    EXPECT_EQ(c.change(w), S_OK);
    EXPECT_TRUE(c.changed(w));
    EXPECT_GE(recorder.count.load(), 1);
    EXPECT_EQ(recorder.thread.load(), QThread::currentThread());
}

// Range excludes its end, so 11 rows give 0 to 10. This runs during static initialization, before
// main(), so building the table must not create widgets; they may appear only inside make.
INSTANTIATE_TEST_SUITE_P(Helpers, ChangeThread, ::testing::Range(0, int(ChangeCases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = ChangeCases()[size_t(info.param)].name;
                             // Test names may hold only letters, digits and underscores, so
                             // "date-time edit" becomes "date_time_edit". Row names must stay
                             // distinct after this replacement.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// All changes at once from host threads while the GUI thread handles no
// events: each call gives up after one wait slice with a failure, and
// nothing lands when the GUI thread runs again.
TEST(ChangeThreadBlocked, GivesUpAfterOneSliceAndNeverLands)
{
    WarmUp();
    const std::vector<ChangeCase> cases = ChangeCases();
    Window window;
    std::vector<QWidget*> widgets;
    // Recorders are QObjects, which can be neither copied nor moved; the pointers also keep their
    // addresses stable for the connections while the vector grows.
    std::vector<std::unique_ptr<SignalRecorder>> recorders;
    for (const ChangeCase& c : cases) {
        widgets.push_back(c.make(window));
        recorders.push_back(std::make_unique<SignalRecorder>());
        ASSERT_TRUE(QObject::connect(c.emitter(widgets.back()), c.signal, recorders.back().get(), SLOT(hit())));
    }

    // Reads that need the GUI thread too: child lists, layout, the popup view.
    new QMenu(&window.top);
    IkvQtViewPortProviderHelper* calendarView = nullptr;
    IkvQtBaseItemsWidgetHelper* comboItems = nullptr;
    // Both extra interfaces are fetched before the GUI thread blocks, and each holds a reference
    // that is released after the join.
    Get<IkvQtCalendarWidgetHelper>()->QueryInterface(IID_IkvQtViewPortProviderHelper,
                                                     reinterpret_cast<void**>(&calendarView));
    Get<IkvQtComboBoxHelper>()->QueryInterface(IID_IkvQtBaseItemsWidgetHelper, reinterpret_cast<void**>(&comboItems));
    ASSERT_TRUE(calendarView && comboItems);
    // A non-null address that is never dereferenced: finding null afterwards proves that the
    // failed read cleared its output. The window does own a menu, so null cannot be the result of
    // a completed search.
    QMenu* menu = reinterpret_cast<QMenu*>(&window);
    QObject* viewport = &window.top;
    // 5 is neither the 0 nor the -1 checked below, so an output left alone is noticed.
    int count = 5, x = 5, y = 5, width = 5, height = 5;
    VARIANT_BOOL visible = VARIANT_TRUE;
    // Each output variable belongs to one read alone, so the threads running these need no lock
    // between them.
    const std::vector<std::function<HRESULT()>> reads = {
        [&] { return Get<IkvQtControlHelper>()->GetPopupMenu(&window.top, &menu); },
        [&] { return calendarView->GetViewPort(widgets[7], 0, &viewport); },
        [&] { return Get<IkvQtTabWidgetHelper>()->GetTabRect(widgets[9], 0, &x, &y, &width, &height); },
        [&] { return comboItems->GetItemCount(widgets[10], &count); },
        [&] { return Get<IkvQtComboBoxHelper>()->IsDropDownVisible(widgets[10], &visible); },
    };

    // Sized before any thread starts: each thread writes only its own element, and nothing is
    // reallocated under it.
    std::vector<HRESULT> results(cases.size(), E_UNEXPECTED), readResults(reads.size(), E_UNEXPECTED);
    std::vector<double> seconds(cases.size(), 0);
    std::vector<std::thread> hosts;
    for (size_t i = 0; i < cases.size(); ++i) {
        // The index is captured by value, because the loop moves on while the thread runs.
        hosts.emplace_back([&, i] {
            QElapsedTimer timer;
            timer.start();
            results[i] = cases[i].change(widgets[i]);
            seconds[i] = timer.elapsed() / 1000.0;
        });
    }
    for (size_t i = 0; i < reads.size(); ++i) hosts.emplace_back([&, i] { readResults[i] = reads[i](); });
    // A plain join handles no events, which is what keeps the queued calls from running. As all
    // threads wait side by side, the test takes about one slice rather than one for each call.
    for (std::thread& host : hosts) host.join();  // the GUI thread is blocked right here
    calendarView->Release();
    comboItems->Release();
    for (size_t i = 0; i < reads.size(); ++i) EXPECT_EQ(readResults[i], E_FAIL) << "read " << i;
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(viewport, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(visible, VARIANT_FALSE);
    EXPECT_EQ(width, -1);

    // Gives abandoned calls their chance to run; without it the zero signal counts below would
    // prove nothing.
    Pump(300);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(results[i], E_FAIL);
        EXPECT_GE(seconds[i], 2.5);  // waited one slice for the GUI thread
        EXPECT_EQ(recorders[i]->count.load(), 0);
    }
    // From here on the widgets must show their starting values rather than the targets, for
    // example 0 and not 42 in the spin box, and tab 0 and not 25.
    EXPECT_FALSE(static_cast<QCheckBox*>(widgets[0])->isChecked());
    EXPECT_TRUE(static_cast<QLineEdit*>(widgets[1])->text().isEmpty());
    EXPECT_EQ(static_cast<QSpinBox*>(widgets[3])->value(), 0);
    EXPECT_EQ(static_cast<QTabWidget*>(widgets[9])->currentIndex(), 0);
    EXPECT_FALSE(static_cast<QComboBox*>(widgets[10])->view()->isVisible());
}

// An output of a host call is checked where the call runs, on the GUI
// thread: a place in the waiting host thread's frames is known writable
// without a probe; anything else is still probed.
TEST(HostOutputs, WritableAsTheProbeSays)
{
    static const char readOnly[] = "read-only text";
    auto heap = std::make_unique<int>(0);
    OnHostThread([&] {
        int hostLocal = 0;
        const struct {
            const char* name;
            const void* p;
            bool writable;
            // Whether the address must be recognised as lying in the waiting caller's frames, as
            // opposed to merely being writable.
            bool callerFrame;
        } cases[] = {
            {"host thread's local", &hostLocal, true, true},
            {"heap", heap.get(), true, false},
            {"read-only text", readOnly, false, false},
            {"low page", reinterpret_cast<const void*>(uintptr_t(0x10)), false, false},
            {"null", nullptr, false, false},
        };
        bool ran = false;
        // Runs on the GUI thread but reads the host thread's locals by reference; that holds
        // because RunOnGuiThread keeps the host waiting until the step is done.
        auto step = [&] {
            ran = true;
            for (const auto& c : cases) {
                EXPECT_EQ(gui::Writable(static_cast<int*>(const_cast<void*>(c.p))), c.writable) << c.name;
                // The null row stops at c.p, so InLiveCallerFrames is never asked about a null
                // address.
                EXPECT_EQ(c.p && gui::InLiveCallerFrames(c.p, sizeof(int)), c.callerFrame) << c.name;
            }
            // A range that runs past the caller's frames is not theirs.
            EXPECT_FALSE(gui::InLiveCallerFrames(&hostLocal, ~size_t(0) / 2));
        };
        // A failed ASSERT inside a lambda leaves only the lambda; the checks after OnHostThread
        // still run.
        ASSERT_TRUE(gui::RunOnGuiThread(step));
        EXPECT_TRUE(ran);
    });
    // Once the call is over, the GUI thread knows the host's frames no more.
    const void* hostFrame = nullptr;
    OnHostThread([&] {
        int hostLocal = 0;
        // Kept only as an address to ask about; the variable is gone once the lambda returns, so
        // it must not be dereferenced.
        hostFrame = &hostLocal;
        auto none = [] {};
        EXPECT_TRUE(gui::RunOnGuiThread(none));
    });
    EXPECT_FALSE(gui::InLiveCallerFrames(hostFrame, sizeof(int)));
    int guiLocal = 0;
    EXPECT_TRUE(gui::InLiveCallerFrames(&guiLocal, sizeof guiLocal));  // its own frames
    EXPECT_FALSE(gui::InLiveCallerFrames(heap.get(), sizeof(int)));
}

}  // namespace
