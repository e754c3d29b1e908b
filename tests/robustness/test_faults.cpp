// One case per fault the helpers had: each failed before its mend.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStringListModel>
#include <QTableWidget>
#include <QThread>

#include <functional>

#include "helper_calls.h"
#include "host_fakes.h"
#include "kvQtEvents.h"

using namespace controlstest;

namespace {

// Notes the thread each read of the model comes from.
class WatchedModel : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;
    // Counts a read from a foreign thread but still answers it, so the helper under test gets its
    // text either way and the counter alone shows where the read ran.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (QThread::currentThread() != thread()) ++foreignReads;
        return QStringListModel::data(index, role);
    }
    // Mutable because data is const, and atomic because the increment happens on the foreign
    // thread while the test reads the count on its own.
    mutable std::atomic<int> foreignReads{0};
};

// Records the value of each event as text and ignores its other arguments, so a test can compare
// what an event named.
class TextSink : public hostfake::ComFake<IHostEventSink>
{
public:
    STDMETHODIMP OnEvent(QObject*, const GUID*, const GUID*, VARIANT value, LONG_PTR) override
    {
        // A value that is no string is written as its number after a #, such as "#0", so an index
        // sent in place of a label shows up in the failure message.
        texts.push_back(value.vt == VT_BSTR ? QString::fromUtf16(value.bstrVal) : QString("#%1").arg(value.lVal));
        return S_OK;
    }
    std::vector<QString> texts;
};

// The reference taken by the query passes to the caller, who must release it. Null means the
// manager does not offer the interface, so tests assert on it first.
IkvQtEventsNotifier* Notifier()
{
    IkvQtEventsNotifier* notifier = nullptr;
    Manager()->QueryInterface(IID_IkvQtEventsNotifier, reinterpret_cast<void**>(&notifier));
    return notifier;
}

}  // namespace

// Its memory freed, or a dying widget asked from a slot of its own destruction.
TEST(HelperFaults, DeletedWidgetIsRefusedNotRead)
{
    Window window;
    auto* edit = new QLineEdit("gone", &window.top);
    // Starts as a success so that the later check also fails if the slot never ran.
    HRESULT whileDying = S_OK;
    // The edit's own inner child is deleted while the edit's base destructors run, after the
    // QLineEdit destructor body has finished. Its destroyed signal therefore arrives when the edit
    // is half gone but its memory is not yet freed.
    QObject::connect(edit->findChild<QObject*>(), &QObject::destroyed, [&] {
        BSTR text = nullptr;
        whileDying = Get<IkvQtLineEditHelper>()->GetText(edit, &text);
        ::SysFreeString(text);
    });
    delete edit;
    EXPECT_EQ(E_INVALIDARG, whileDying);
    BSTR text = nullptr;
    // From here on the address points to freed memory, the second case: the pointer is only a
    // number that the helper must refuse without reading through it.
    EXPECT_TRUE(FAILED(Get<IkvQtLineEditHelper>()->GetText(reinterpret_cast<QWidget*>(edit), &text)));
    OnHostThread([&] {
        EXPECT_TRUE(FAILED(Get<IkvQtLineEditHelper>()->GetText(reinterpret_cast<QWidget*>(edit), &text)));
    });
    // A refused call must not hand out a string, so there is nothing to free.
    EXPECT_EQ(nullptr, text);
}

// One code for "this object is gone", whatever the call and whichever thread
// asks: no call reads a deleted object, and none answers it otherwise.
TEST(HelperFaults, EveryCallOnADeletedObjectGivesInvalidArg)
{
    // Takes the helper references on the GUI thread, so that the host thread below meets only the
    // calls themselves.
    robustness::WarmUpHelpers();
    Window window;
    void* gone = window.Add(new QLineEdit("gone"));
    delete static_cast<QLineEdit*>(gone);
    auto check = [gone](const char* where) {
        // Seeded anew for each check, so both threads go through the table with the same draws and
        // a difference between them comes from the thread.
        std::mt19937 rng(7);
        for (const robustness::HelperCall& call : robustness::AllHelperCalls()) {
            // A fresh context for each row gives real out-pointers, so a refusal for a null
            // out-pointer cannot stand in for the refusal of the object.
            robustness::CallContext c(rng, false);
            const robustness::Outcome o = call.call(gone, c);
            // Only HRESULT methods can be held to the one code; a yes-or-no method can say no more
            // than no.
            if (o.isResult)
                EXPECT_EQ(E_INVALIDARG, o.code) << call.name << " " << where;
            else
                EXPECT_TRUE(o.failed) << call.name << " " << where;
        }
    };
    check("on the GUI thread");
    OnHostThread([&] { check("on a host thread"); });
}

TEST(HelperFaults, InteriorAndForeignPointersAreRefused)
{
    Window window;
    auto* edit = window.Add(new QLineEdit("text"));
    // A live, readable C++ object that is no QObject: being able to read the memory must not be
    // enough to pass.
    QImage image(2, 2, QImage::Format_ARGB32);
    BSTR text = nullptr;
    OnHostThread([&] {
        // Runs over every byte offset from 1 to 32, so aligned addresses such as 8 and 16 are
        // tried as well as odd ones, which a mere alignment check would already turn away.
        for (int offset = 1; offset <= 32; ++offset)
            EXPECT_TRUE(FAILED(Get<IkvQtLineEditHelper>()->GetText(
                reinterpret_cast<QWidget*>(reinterpret_cast<char*>(edit) + offset), &text)))
                << offset;
        EXPECT_TRUE(FAILED(Get<IkvQtLineEditHelper>()->GetText(reinterpret_cast<QWidget*>(&image), &text)));
    });
    EXPECT_EQ(nullptr, text);
}

TEST(HelperFaults, HostThreadReadsRunOnTheGuiThread)
{
    Window window;
    auto* combo = window.Add(new QComboBox);
    // The combo box is the model's parent and deletes it. The model is created here, so its thread
    // is the GUI thread.
    auto* model = new WatchedModel(QStringList{"one", "two"}, combo);
    combo->setModel(model);
    BSTR text = nullptr;
    OnHostThread([&] { EXPECT_EQ(S_OK, Get<IkvQtComboBoxHelper>()->GetItemText(combo, 1, &text)); });
    EXPECT_EQ(QString("two"), QString::fromUtf16(text));
    ::SysFreeString(text);
    // The right text above proves that the model was read, so a count of zero means the reads ran
    // on the model's own thread.
    EXPECT_EQ(0, model->foreignReads.load());
}

TEST(HelperFaults, NullOutPointersOfTheObjectsAndWidgetsHelpers)
{
    Window window;
    // A live widget, so that the missing out-pointer is the only reason for a refusal.
    QWidget* w = window.Add(new QLineEdit);
    IkvQtObjectsHelper* objects = Get<IkvQtObjectsHelper>();
    IkvQtWidgetsHelper* widgets = Get<IkvQtWidgetsHelper>();
    const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls = {
        {"GetObjectName", [&] { return objects->GetObjectName(w, nullptr); }},
        {"GetClassName", [&] { return objects->GetClassName(w, nullptr); }},
        {"GetMetaObject", [&] { return objects->GetMetaObject(w, nullptr); }},
        {"IsVisible", [&] { return widgets->IsVisible(w, nullptr); }},
        {"GetX", [&] { return widgets->GetX(w, nullptr); }},
        {"GetWidth", [&] { return widgets->GetWidth(w, nullptr); }},
        {"GetScreenY", [&] { return widgets->GetScreenY(w, nullptr); }},
        {"IsEnabled", [&] { return widgets->IsEnabled(w, nullptr); }},
        {"HasFocus", [&] { return widgets->HasFocus(w, nullptr); }},
        {"GetOwnWindow", [&] { return widgets->GetOwnWindow(w, nullptr); }},
        {"GetWindowHandle", [&] { return widgets->GetWindowHandle(w, nullptr); }},
        {"GetQtIndex", [&] { return widgets->GetQtIndex(w, nullptr); }},
        {"GetQtText", [&] { return widgets->GetQtText(w, nullptr); }},
    };
    // The name goes into the message because a failing lambda would not tell which method it
    // called.
    for (const auto& [name, call] : calls) EXPECT_EQ(E_POINTER, call()) << name;
    // The yes-or-no methods answer no.
    EXPECT_EQ(VARIANT_FALSE, widgets->GetChildWidgets(&window.top, nullptr));
    EXPECT_EQ(VARIANT_FALSE, widgets->ChildAt(&window.top, 1, 1, nullptr));
    EXPECT_EQ(VARIANT_FALSE, widgets->GetFocusWidget(&window.top, nullptr));
}

TEST(HelperFaults, MenuBarWithHiddenActionAndSeparatorKeepsItsItemsInTheBar)
{
    QMainWindow window;
    QMenuBar* bar = window.menuBar();
    bar->addAction("Hidden")->setVisible(false);
    bar->addSeparator();
    bar->addMenu("File")->addAction("Open");
    bar->addMenu("Edit")->addAction("Copy");
    window.resize(600, 200);
    window.show();
    Pump(50);
    // Hidden actions and separators count as well: hidden 0, separator 1, File 2, Edit 3, so last
    // is 3. An index that skipped either of them would miss Edit.
    const int last = bar->actions().size() - 1;
    OnHostThread([&] {
        VARIANT_BOOL visible = VARIANT_FALSE;
        EXPECT_EQ(S_OK, Get<IkvQtMenuBarHelper>()->IsItemVisible(bar, last, &visible));
        EXPECT_EQ(VARIANT_TRUE, visible);
        int window = 0;
        // These methods are declared by the menu interface, but the bar's answer to them has to be
        // asked of the menu bar helper.
        IkvQtMenuHelper* menus = robustness::Interface<IkvQtMenuBarHelper, IkvQtMenuHelper>();
        EXPECT_EQ(S_OK, menus->GetWindowHandle(bar, last, &window));
        EXPECT_NE(0, window);
        int x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(S_OK, menus->GetItemRect(bar, VARIANT_FALSE, last, &x, &y, &w, &h));
        // The rectangle is expected in the bar's own coordinates, exactly as Qt lays the action
        // out.
        EXPECT_EQ(bar->actionGeometry(bar->actions().at(last)), QRect(x, y, w, h));
    });
}

TEST(HelperFaults, ClickAfterRowsMovedNamesTheModelRow)
{
    Window window;
    auto* table = window.Add(new QTableWidget(2, 1));
    table->setVerticalHeaderLabels({"apple", "banana"});
    table->setHorizontalHeaderLabels({"fruit"});
    // Moves the first row to the second place on screen: banana is now drawn above apple, while
    // the model rows keep their numbers.
    table->verticalHeader()->moveSection(0, 1);
    IkvQtEventsNotifier* notifier = Notifier();
    ASSERT_NE(nullptr, notifier);
    auto* sink = new TextSink;
    ASSERT_EQ(S_OK, notifier->SetSink(sink));
    ASSERT_EQ(S_OK, notifier->Subscribe(table, &TableWidgetKind));
    // Model row 0 is "apple", now drawn second.
    emit table->clicked(table->model()->index(0, 0));
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(1u, sink->texts.size());
    // The cells are empty, so the name comes from the row header. Taking model row 0 for a
    // position on screen would give "banana".
    EXPECT_EQ(QString("apple"), sink->texts[0]);
    // Done while the table still lives and before the references go, so no later signal of the
    // table is sent to the sink.
    notifier->UnsubscribeAll();
    notifier->Release();
    sink->Release();
}

TEST(HelperFaults, SubscribeRefusesWhatIsNoLiveObject)
{
    IkvQtEventsNotifier* notifier = Notifier();
    ASSERT_NE(nullptr, notifier);
    QImage image(2, 2, QImage::Format_ARGB32);
    auto* edit = new QLineEdit;
    // An address inside a live object but not at its start, so finding valid memory there proves
    // nothing about the pointer.
    auto* inside = reinterpret_cast<QObject*>(reinterpret_cast<char*>(edit) + 8);
    EXPECT_TRUE(FAILED(notifier->Subscribe(reinterpret_cast<QObject*>(&image), &ComboBoxKind)));
    EXPECT_TRUE(FAILED(notifier->Subscribe(inside, &ComboBoxKind)));
    // The edit has no parent, so the test deletes it itself, and its old address then serves as
    // the third refused pointer.
    delete edit;
    EXPECT_TRUE(FAILED(notifier->Subscribe(edit, &ComboBoxKind)));
    notifier->Release();
}
