// What a host may get wrong when it invokes Qt members: an instance of
// another class, one that is gone, Qt's private slots, pointers that are no
// objects at all.
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <memory>
#include <new>

#include "invoke_fixture.h"
#include "wrappers_plugin.h"

using hostfake::FakeInstance;
using invoke_test::Bool;
using invoke_test::Dispatch;
using invoke_test::Int;
using invoke_test::Text;

namespace {

class InvokeSafetyTest : public invoke_test::PluginTest
{
protected:
    // Invoke on the type information of `described`, with `actual` as the instance.
    static HRESULT CallAs(QObject* described, QObject* actual, const char16_t* name, WORD flags,
                          std::vector<VARIANT> args, VARIANT* result)
    {
        auto* instance = new FakeInstance(actual);
        const HRESULT hr =
            Call(described, name, flags, std::move(args), result, static_cast<IHostInstanceAccessor*>(instance));
        instance->Release();
        return hr;
    }
};

TEST_F(InvokeSafetyTest, AnInstanceOfAnotherClassIsRefused)
{
    QComboBox combo;
    QPushButton button(QStringLiteral("push"));
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(CallAs(&combo, &button, u"clear", DISPATCH_METHOD, {}, &result), DISP_E_EXCEPTION);
    EXPECT_EQ(CallAs(&combo, &button, u"currentText", DISPATCH_PROPERTYGET, {}, &result), E_FAIL);
    EXPECT_EQ(CallAs(&combo, &button, u"editable", DISPATCH_PROPERTYPUT, {Bool(true)}, nullptr), E_FAIL);
    EXPECT_EQ(CallAs(&combo, &button, u"maxVisibleItems", DISPATCH_PROPERTYPUT, {Int(3)}, nullptr), E_FAIL);
    EXPECT_EQ(button.text(), QStringLiteral("push"));
    // Members of a class that the instance does have still work.
    ASSERT_EQ(CallAs(&combo, &button, u"enabled", DISPATCH_PROPERTYPUT, {Bool(false)}, nullptr), S_OK);
    EXPECT_FALSE(button.isEnabled());
}

// Invoke by name on a type information already obtained.
HRESULT InvokeOn(ITypeInfo* ti, QObject* object, const char16_t* name, WORD flags, std::vector<VARIANT> args,
                 VARIANT* result)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    MEMBERID id = -1;
    HRESULT hr = ti->GetIDsOfNames(names, 1, &id);
    if (SUCCEEDED(hr)) {
        auto* instance = new FakeInstance(object);
        DISPID put = DISPID_PROPERTYPUT;
        const bool isPut = (flags & DISPATCH_PROPERTYPUT) != 0;
        DISPPARAMS params{args.data(), isPut ? &put : nullptr, UINT(args.size()), isPut ? 1u : 0u};
        hr = ti->Invoke(static_cast<IHostInstanceAccessor*>(instance), id, flags, &params, result, nullptr, nullptr);
        instance->Release();
    }
    for (VARIANT& v : args) VariantClear(&v);
    return hr;
}

// A line edit is deleted and a push button made in its storage: the host's
// old pointer now names a live object of another class.
TEST_F(InvokeSafetyTest, ANewObjectAtADeletedObjectsAddressIsNotTakenForIt)
{
    const size_t size = std::max(sizeof(QLineEdit), sizeof(QPushButton));
    std::unique_ptr<unsigned char[]> storage(new unsigned char[size]);
    auto* edit = new (storage.get()) QLineEdit;
    CComPtr<ITypeInfo> editInfo = TypeInfoOf(edit);
    ASSERT_TRUE(editInfo);
    edit->~QLineEdit();
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(InvokeOn(editInfo, edit, u"clear", DISPATCH_METHOD, {}, &result), E_INVALIDARG) << "gone";
    EXPECT_EQ(InvokeOn(editInfo, edit, u"maxLength", DISPATCH_PROPERTYGET, {}, &result), E_INVALIDARG) << "gone";

    auto* button = new (storage.get()) QPushButton(QStringLiteral("push"));
    ASSERT_EQ(static_cast<void*>(button), static_cast<void*>(edit));
    EXPECT_EQ(InvokeOn(editInfo, button, u"maxLength", DISPATCH_PROPERTYPUT, {Int(5)}, nullptr), E_FAIL);
    EXPECT_EQ(InvokeOn(editInfo, button, u"maxLength", DISPATCH_PROPERTYGET, {}, &result), E_FAIL);
    EXPECT_EQ(InvokeOn(editInfo, button, u"clear", DISPATCH_METHOD, {}, &result), DISP_E_EXCEPTION);
    EXPECT_EQ(button->text(), QStringLiteral("push"));
    button->~QPushButton();
}

// An object that lives on another thread is read only there: called on the
// GUI thread, its members are refused and it is not touched; one of the GUI
// thread's own still answers through the same type information.
TEST_F(InvokeSafetyTest, AnObjectOfAnotherThreadIsRefusedOnTheGuiThread)
{
    QTimer own;
    own.setInterval(250);
    CComPtr<ITypeInfo> timerInfo = TypeInfoOf(&own);
    ASSERT_TRUE(timerInfo);
    QThread worker;
    worker.start();
    auto* elsewhere = new QTimer;
    elsewhere->setInterval(750);
    elsewhere->moveToThread(&worker);
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(InvokeOn(timerInfo, elsewhere, u"interval", DISPATCH_PROPERTYGET, {}, &result), RPC_E_WRONG_THREAD);
    EXPECT_EQ(InvokeOn(timerInfo, elsewhere, u"interval", DISPATCH_PROPERTYPUT, {Int(5)}, nullptr), RPC_E_WRONG_THREAD);
    EXPECT_EQ(InvokeOn(timerInfo, elsewhere, u"stop", DISPATCH_METHOD, {}, &result), RPC_E_WRONG_THREAD);
    ASSERT_EQ(InvokeOn(timerInfo, &own, u"interval", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.lVal, 250);
    int interval = 0;
    gui_test::OnThreadOf(elsewhere, [&] { interval = elsewhere->interval(); });
    EXPECT_EQ(interval, 750) << "left as it was";
    // The worker quits itself: quit() from here writes to its wake-up
    // descriptor, which the ending worker closes, ordered by a lock of Qt's
    // that ThreadSanitizer does not see.
    gui_test::OnThreadOf(elsewhere, [elsewhere, &worker] {
        delete elsewhere;
        worker.quit();
    });
    worker.wait();
}

// A view reads an index's internal pointer as one of its own model's: an
// index of another model would be read as a tree item.
TEST_F(InvokeSafetyTest, AnIndexOfAnotherModelIsRefused)
{
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("top")});
    new QTreeWidgetItem(top, QStringList{QStringLiteral("child")});
    QListWidget list;
    list.addItems({QStringLiteral("x"), QStringLiteral("y")});
    QModelIndex foreign = list.model()->index(1, 0);
    QModelIndex own = tree.model()->index(0, 0);
    CComPtr<IDispatch> foreignIndex, ownIndex;
    foreignIndex.Attach(invoke_test::Expose(u"QModelIndex", &foreign));
    ownIndex.Attach(invoke_test::Expose(u"QModelIndex", &own));
    ASSERT_TRUE(foreignIndex && ownIndex);
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(&tree, u"expandRecursively", DISPATCH_METHOD, {Dispatch(foreignIndex), Int(-1)}, &result), E_INVALIDARG);
    EXPECT_FALSE(tree.isExpanded(own));
    EXPECT_EQ(Call(&tree, u"expandRecursively", DISPATCH_METHOD, {Dispatch(ownIndex), Int(-1)}, &result), S_OK);
    EXPECT_TRUE(tree.isExpanded(own));
}

TEST_F(InvokeSafetyTest, PrivateSlotsAreDescribedButNotRun)
{
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("one"));
    tabs.addTab(new QWidget, QStringLiteral("two"));
    CComPtr<ITypeInfo> ti = TypeInfoOf(&tabs);
    ASSERT_TRUE(ti);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"zq_showTab")};
    MEMBERID id = -1;
    ASSERT_EQ(ti->GetIDsOfNames(names, 1, &id), S_OK) << "still described";
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(&tabs, u"zq_showTab", DISPATCH_METHOD, {Int(1)}, &result), E_ACCESSDENIED);
    EXPECT_EQ(Call(&tabs, u"zq_tabMoved", DISPATCH_METHOD, {Int(1114112), Int(-159)}, &result), E_ACCESSDENIED);
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(Call(&tabs, u"setCurrentIndex", DISPATCH_METHOD, {Int(1)}, &result), S_OK) << "public slots run";
    EXPECT_EQ(tabs.currentIndex(), 1);
}

TEST_F(InvokeSafetyTest, TypeInformationOnlyForLiveObjects)
{
    QWidget widget;
    QImage image(4, 4, QImage::Format_RGB32);
    int plain = 7;
    auto* gone = new QObject;
    delete gone;
    struct Case {
        const char* what;
        const void* pointer;
    } cases[] = {
        {"null", nullptr},
        {"a plain int", &plain},
        {"a QImage", &image},
        {"inside a widget", reinterpret_cast<const char*>(&widget) + 8},
        {"a deleted object", gone},
        {"unmapped", reinterpret_cast<const void*>(0x10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ITypeInfo* ti = reinterpret_cast<ITypeInfo*>(0x1);
        EXPECT_EQ(manager->GetTypeInfo(static_cast<QObject*>(const_cast<void*>(c.pointer)), &ti), E_INVALIDARG);
        EXPECT_EQ(ti, nullptr);
    }
    EXPECT_TRUE(TypeInfoOf(&widget));
}

// A host thread writes while the GUI thread deletes the target: an error,
// never a crash, and every write reported S_OK took place.
TEST_F(InvokeSafetyTest, HostThreadCallsOnAWidgetThatTheGuiThreadDeletes)
{
    QWidget window;  // the GUI thread's window, through which host calls reach it
    window.show();
    auto* edit = new QLineEdit(&window);
    CComPtr<ITypeInfo> ti = TypeInfoOf(edit);
    ASSERT_TRUE(ti);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"maxLength")};
    MEMBERID maxLength = -1;
    ASSERT_EQ(ti->GetIDsOfNames(names, 1, &maxLength), S_OK);
    std::atomic<int> ok{0}, gone{0}, other{0}, lastWritten{-1};
    // Writes until `enough` holds, on a host thread, while the GUI thread serves it.
    auto writeUntil = [&](const std::function<bool()>& enough) {
        std::atomic<bool> stop{false}, finished{false};
        std::thread host([&] {
            for (int n = 1; !stop; ++n) {
                auto* instance = new FakeInstance(edit);
                VARIANT value = Int(n);
                DISPID put = DISPID_PROPERTYPUT;
                DISPPARAMS params{&value, &put, 1, 1};
                const HRESULT hr = ti->Invoke(static_cast<IHostInstanceAccessor*>(instance), maxLength,
                                              DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
                if (hr == S_OK) lastWritten = n;
                (hr == S_OK ? ok : hr == E_INVALIDARG ? gone : other)++;
                instance->Release();
            }
            finished = true;
        });
        invoke_test::PumpUntil(enough, 10000);
        stop = true;
        invoke_test::PumpUntil([&] { return finished.load(); }, 20000);
        host.join();
    };
    writeUntil([&] { return ok > 20; });
    EXPECT_EQ(edit->maxLength(), lastWritten.load()) << "every write reported S_OK took place";
    delete edit;  // the host keeps calling with the old pointer
    writeUntil([&] { return gone > 20; });
    EXPECT_GT(ok.load(), 20);
    EXPECT_GT(gone.load(), 20);
    EXPECT_EQ(other.load(), 0);
}

}  // namespace
