// Meta-object, application, object-internals, event, resource and
// settings-key members.
// QObjectUserData is deprecated in Qt 5 but still what its members wrap.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QBasicTimer>
#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QResource>
#include <QtCore/QTimer>
#include <QtCore/private/qcoreapplication_p.h>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qsettings_p.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include <chrono>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "gui_test_support.h"
#include "../wrappers_widgets/widget_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

TEST(MetaObjectMembers, ReadsTheDescriptionOfQObject)
{
    CComPtr<IDispatch> m = Make(u"QMetaObject", const_cast<QMetaObject*>(&QObject::staticMetaObject));
    EXPECT_STREQ(Call(m, "QMetaObject_className").Bytes(), "QObject");
    const struct {
        const char* member;
        const char* name;
        int expected;
    } lookups[] = {
        {"QMetaObject_indexOfMethod", "deleteLater()", QObject::staticMetaObject.indexOfMethod("deleteLater()")},
        {"QMetaObject_indexOfMethod", "noSuchMethod()", -1},
        {"QMetaObject_indexOfSignal", "destroyed(QObject*)", QObject::staticMetaObject.indexOfSignal("destroyed(QObject*)")},
        {"QMetaObject_indexOfSlot", "destroyed(QObject*)", -1},
        {"QMetaObject_indexOfProperty", "objectName", 0},
        {"QMetaObject_indexOfProperty", "nothing", -1},
        {"QMetaObject_indexOfEnumerator", "nothing", -1},
        {"QMetaObject_indexOfClassInfo", "nothing", -1},
    };
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(Num(Call(m, l.member, {Text(l.name)})), l.expected);
        // Qt reads a null name: refused.
        EXPECT_EQ(Call(m, l.member, {Text(nullptr)}).hr, E_INVALIDARG);
    }
    // An index outside the class still gives a record, an empty one.
    Result method = Call(m, "QMetaObject_method", {Int(1000)});
    ASSERT_EQ(method.hr, S_OK);
    EXPECT_EQ(Call(method.Dispatch(), "QMetaMethod_typeName").Bytes(), nullptr);
    Result prop = Call(m, "QMetaObject_property", {Int(0)});
    ASSERT_EQ(prop.hr, S_OK);
    EXPECT_STREQ(Call(prop.Dispatch(), "QMetaProperty_name").Bytes(), "objectName");
    EXPECT_EQ(Num(Call(prop.Dispatch(), "QMetaProperty_isValid")), Num(Call(prop.Dispatch(), "QMetaProperty_isReadable")));
    QString* tr = Out<QString>(Call(m, "QMetaObject_tr", {Text("Untranslated"), Text(nullptr)}));
    ASSERT_TRUE(tr);
    EXPECT_EQ(*tr, "Untranslated");
    QByteArray* norm = Out<QByteArray>(Call(m, "QMetaObject_normalizedSignature", {Text("f( const QString & )")}));
    ASSERT_TRUE(norm);
    EXPECT_EQ(*norm, QByteArray("f(QString)"));

    const QMetaObject& app = QCoreApplication::staticMetaObject;
    Result e = Call(Make(u"QMetaObject", const_cast<QMetaObject*>(&QEvent::staticMetaObject)), "QMetaObject_enumerator",
                    {Int(QEvent::staticMetaObject.indexOfEnumerator("Type"))});
    ASSERT_EQ(e.hr, S_OK);
    EXPECT_EQ(Num(Call(e.Dispatch(), "QMetaEnum_isValid")), 1);
    EXPECT_STREQ(Call(e.Dispatch(), "QMetaEnum_valueToKey", {Int(QEvent::Timer)}).Bytes(), "Timer");
    EXPECT_EQ(Call(e.Dispatch(), "QMetaEnum_valueToKey", {Int(0x7FFF0000)}).Bytes(), nullptr);
    Result bad = Call(Make(u"QMetaObject", const_cast<QMetaObject*>(&app)), "QMetaObject_enumerator", {Int(-5)});
    ASSERT_EQ(bad.hr, S_OK);
    EXPECT_EQ(Num(Call(bad.Dispatch(), "QMetaEnum_isValid")), 0);
}

TEST(ApplicationMembers, InstanceExecAndAttributes)
{
    CComPtr<IDispatch> none = Make(u"QCoreApplication", nullptr);
    Result app = Call(none, "QCoreApplication_instance");
    ASSERT_EQ(app.hr, S_OK);
    EXPECT_EQ(InstanceOf(app.Dispatch()), static_cast<void*>(qApp));

    // exec is refused on any exposer: the application's main loop never runs
    // inside a call (it would not return while the application lives), so
    // nothing posted is served during it and no result is written.
    {
        gui_test::Watchdog watchdog(std::chrono::seconds(30), "QCoreApplication_exec");
        QObject context;
        bool served = false;
        QTimer::singleShot(0, &context, [&] { served = true; });
        for (IDispatch* on : {none.p, app.Dispatch()}) {
            Result r = Call(on, "QCoreApplication_exec");
            EXPECT_EQ(r.hr, E_ACCESSDENIED);
            EXPECT_EQ(r.value.vt, VT_EMPTY);
        }
        EXPECT_FALSE(served);
    }

    const struct {
        LONG attribute;
        HRESULT hr;
    } attributes[] = {{Qt::AA_DontShowIconsInMenus, S_OK}, {-1, E_INVALIDARG}, {Qt::AA_AttributeCount, E_INVALIDARG}, {64, E_INVALIDARG}};
    for (const auto& a : attributes) {
        SCOPED_TRACE(a.attribute);
        EXPECT_EQ(Call(none, "QCoreApplication_testAttribute", {I4(a.attribute)}).hr, a.hr);
        EXPECT_EQ(Call(none, "QCoreApplication_setAttribute", {I4(a.attribute), I4(0)}).hr, a.hr);
    }
    // The private test takes the bit number modulo 32.
    CComPtr<IDispatch> priv = Make(u"QCoreApplicationPrivate", nullptr);
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, true);
    const UINT bit = Qt::AA_DontShowIconsInMenus;
    EXPECT_EQ(Num(Call(priv, "QCoreApplicationPrivate_testAttribute", {UInt(bit)})), 1);
    EXPECT_EQ(Num(Call(priv, "QCoreApplicationPrivate_testAttribute", {UInt(bit + 32)})), 1);
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);
    EXPECT_EQ(Num(Call(priv, "QCoreApplicationPrivate_testAttribute", {UInt(bit + 64)})), 0);

    // qt_metacall: only what Qt runs without the argument array.
    const int quit = QCoreApplication::staticMetaObject.indexOfSlot("quit()");
    const int setName = QCoreApplication::staticMetaObject.indexOfMethod("setApplicationName(QString)");
    CComPtr<IDispatch> a = app.Dispatch();
    EXPECT_EQ(Call(a, "QCoreApplication_qt_metacall", {I4(QMetaObject::ReadProperty), Int(0), RefAddress(nullptr)}).hr,
              E_INVALIDARG);
    if (setName >= 0)
        EXPECT_EQ(Call(a, "QCoreApplication_qt_metacall", {I4(QMetaObject::InvokeMetaMethod), Int(setName), RefAddress(nullptr)}).hr,
                  E_INVALIDARG);
    EXPECT_EQ(Call(a, "QCoreApplication_qt_metacall", {I4(QMetaObject::InvokeMetaMethod), Int(100000), RefAddress(nullptr)}).hr,
              E_INVALIDARG);
    // The application deletes itself: a deferred delete of it would be a second one.
    EXPECT_EQ(Call(a, "QCoreApplication_qt_metacall",
                   {I4(QMetaObject::InvokeMetaMethod), Int(QCoreApplication::staticMetaObject.indexOfMethod("deleteLater()")),
                    RefAddress(nullptr)}).hr,
              E_INVALIDARG);
    ASSERT_GE(quit, 0);
    void* slot = nullptr;
    // quit() ends the main loop, which does not run here (a running one ends: see the guard rules' tests).
    EXPECT_EQ(Call(a, "QCoreApplication_qt_metacall", {I4(QMetaObject::InvokeMetaMethod), Int(quit), RefAddress(&slot)}).hr,
              E_UNEXPECTED);
    EXPECT_EQ(Call(a, "QCoreApplication_DTOR_QCoreApplication").hr, E_ACCESSDENIED);
}

TEST(ObjectInternalsMembers, RecordsOfLiveObjectsOnly)
{
    auto* parent = new QObject;
    QPointer<QObject> child = new QObject(parent);
    QObjectPrivate* d = QObjectPrivate::get(parent);
    CComPtr<IDispatch> p = Make(u"QObjectPrivate", d);
    EXPECT_EQ(Call(p, "QObjectPrivate_moveToThread_helper").hr, S_OK);
    // With a timer in the tree the thread change would take it off and queue it
    // back, and a timer restarted meanwhile would outlive its object.
    QBasicTimer timer;
    timer.start(60000, child);
    EXPECT_EQ(Call(p, "QObjectPrivate_moveToThread_helper").hr, E_ACCESSDENIED);
    EXPECT_EQ(QAbstractEventDispatcher::instance()->registeredTimers(child).size(), 1);
    timer.stop();
    EXPECT_EQ(Call(p, "QObjectPrivate_DTOR_QObjectPrivate").hr, E_ACCESSDENIED);
    // Qt would delete the timer list it is given, and no member hands one out.
    int junk[4] = {};
    EXPECT_EQ(Call(p, "QObjectPrivate__q_reregisterTimers", {RefAddress(junk)}).hr, E_NOTIMPL);
    // Children are never deleted, as no object is: an ordinary object's nor the
    // application's, which are Qt's own (its thread's event dispatcher, the
    // style, the session manager). Without children there is nothing to do.
    QPointer<QObject> dispatcher = QAbstractEventDispatcher::instance();
    QPointer<QStyle> style = QApplication::style();
    QObject childless;
    const struct {
        QObjectPrivate* record;
        HRESULT hr;
    } deletions[] = {{d, E_ACCESSDENIED}, {QObjectPrivate::get(qApp), E_ACCESSDENIED}, {QObjectPrivate::get(&childless), S_OK}};
    for (const auto& c : deletions) {
        SCOPED_TRACE(c.hr);
        EXPECT_EQ(Call(Make(u"QObjectPrivate", c.record), "QObjectPrivate_deleteChildren").hr, c.hr);
    }
    gui_test::OnHostThread([&] {
        EXPECT_EQ(Call(Make(u"QCoreApplicationPrivate", QObjectPrivate::get(qApp)), "QObjectPrivate_deleteChildren").hr,
                  E_ACCESSDENIED);
    });
    EXPECT_FALSE(child.isNull());
    EXPECT_FALSE(dispatcher.isNull());
    EXPECT_FALSE(style.isNull());
    // From a host thread the record is reached on its object's thread.
    gui_test::OnHostThread([&] { EXPECT_EQ(Call(p, "QObjectPrivate_moveToThread_helper").hr, S_OK); });

    // A record that is not (or no longer) an object's own.
    QObjectPrivate* other = QObjectPrivate::get(qApp);
    CComPtr<IDispatch> notApp = Make(u"QCoreApplicationPrivate", d);
    EXPECT_EQ(Call(notApp, "QCoreApplicationPrivate_appName").hr, E_INVALIDARG);
    CComPtr<IDispatch> appPriv = Make(u"QCoreApplicationPrivate", other);
    Result name = Call(appPriv, "QCoreApplicationPrivate_appName");
    ASSERT_EQ(name.hr, S_OK);
    EXPECT_FALSE(TextOf(name.Dispatch()).empty());
    // The application's thread already runs a dispatcher: Qt would assert.
    EXPECT_EQ(Call(appPriv, "QCoreApplicationPrivate_createEventDispatcher").hr, E_INVALIDARG);
    EXPECT_EQ(Num(Call(appPriv, "QCoreApplicationPrivate_checkInstance", {Text("test")})), 1);
    EXPECT_EQ(Call(appPriv, "QCoreApplicationPrivate_checkInstance", {Text(nullptr)}).hr, E_INVALIDARG);
    // A posted event taken back: Qt deletes it, and nothing is delivered or freed twice.
    QObject receiver;
    auto* posted = new QEvent(QEvent::User);
    QCoreApplication::postEvent(&receiver, posted);
    EXPECT_EQ(Call(appPriv, "QCoreApplicationPrivate_removePostedEvent", {Obj(Make(u"QEvent", posted))}).hr, S_OK);
    QCoreApplication::sendPostedEvents(&receiver);
    int notARecord[16] = {};
    EXPECT_EQ(Call(Make(u"QObjectPrivate", notARecord), "QObjectPrivate_deleteChildren").hr, E_INVALIDARG);
    delete parent;
    EXPECT_EQ(Call(p, "QObjectPrivate_moveToThread_helper").hr, E_INVALIDARG);

    // The extra data is built again empty; the old containers stay with their other owners.
    alignas(QObjectPrivate::ExtraData) unsigned char storage[sizeof(QObjectPrivate::ExtraData)];
    auto* extra = new (storage) QObjectPrivate::ExtraData;
    {
#if defined(__SANITIZE_ADDRESS__)
        // The constructor member lets go of these without releasing them, as Qt 4.7's did.
        __lsan::ScopedDisabler leaked;
#endif
        extra->propertyNames.append("name");
        extra->propertyValues.append(QVariant(1));
    }
    const QList<QByteArray> names = extra->propertyNames;
    const QVector<QVariant> values = extra->propertyValues;
    CComPtr<IDispatch> x = Make(u"QObjectPrivate::ExtraData", extra);
    EXPECT_EQ(Call(x, "QObjectPrivate_ExtraData_ExtraData").hr, S_OK);
    EXPECT_TRUE(extra->propertyNames.isEmpty());
    EXPECT_TRUE(extra->propertyValues.isEmpty());
    EXPECT_TRUE(extra->userData.isEmpty());
    EXPECT_EQ(names.size(), 1);
    EXPECT_EQ(Call(x, "QObjectPrivate_ExtraData_DTOR_ExtraData").hr, E_ACCESSDENIED);
    extra->~ExtraData();

    QObjectUserData data;
    Result assigned = Call(Make(u"QObjectUserData", &data), "QObjectUserData_operator_ASSIGMENT", {Obj(Make(u"QObjectUserData", &data))});
    ASSERT_EQ(assigned.hr, S_OK);
    EXPECT_NE(InstanceOf(assigned.Dispatch()), static_cast<void*>(&data));
    EXPECT_EQ(Call(assigned.Dispatch(), "QObjectUserData_DTOR_QObjectUserData").hr, S_OK);
}

TEST(EventMembers, FlagsTypesAndSmallUtilities)
{
    const struct {
        QEvent::Type type;
        int added, polished, removed;
    } children[] = {
        {QEvent::ChildAdded, 1, 0, 0},
        {QEvent::ChildPolished, 0, 1, 0},
        {QEvent::Type(70), 0, 0, 0},
        {QEvent::ChildRemoved, 0, 0, 1},
    };
    for (const auto& c : children) {
        SCOPED_TRACE(int(c.type));
        QChildEvent e(c.type, nullptr);
        CComPtr<IDispatch> d = Make(u"QChildEvent", &e);
        EXPECT_EQ(Num(Call(d, "QChildEvent_added")), c.added);
        EXPECT_EQ(Num(Call(d, "QChildEvent_polished")), c.polished);
        EXPECT_EQ(Num(Call(d, "QChildEvent_removed")), c.removed);
        EXPECT_EQ(Num(Call(d, "QEvent_type")), int(c.type));
    }

    QTimerEvent t(42);
    CComPtr<IDispatch> te = Make(u"QTimerEvent", &t);
    EXPECT_EQ(Num(Call(te, "QTimerEvent_timerId")), 42);
    ASSERT_EQ(Call(te, "QEvent_ignore").hr, S_OK);
    ASSERT_EQ(Call(te, "QEvent_setAccepted", {I4(2)}).hr, S_OK);
    EXPECT_EQ(Num(Call(te, "QEvent_isAccepted")), 1);
    EXPECT_EQ(Call(te, "QEvent_ignore").hr, S_OK);
    EXPECT_EQ(Num(Call(te, "QEvent_isAccepted")), 0);
    EXPECT_EQ(Num(Call(te, "QEvent_spontaneous")), 0);
    EXPECT_EQ(t.type(), QEvent::Timer);
    // Events the application owns are not destroyed here.
    EXPECT_EQ(Call(te, "QEvent_DTOR_QEvent").hr, E_ACCESSDENIED);

    QBasicTimer timer;
    CComPtr<IDispatch> bt = Make(u"QBasicTimer", &timer);
    QObject target;
    timer.start(100000, &target);
    EXPECT_EQ(Num(Call(bt, "QBasicTimer_isActive")), 1);
    EXPECT_EQ(Call(bt, "QBasicTimer_stop").hr, S_OK);
    EXPECT_EQ(Num(Call(bt, "QBasicTimer_isActive")), 0);
    EXPECT_EQ(Call(bt, "QBasicTimer_DTOR_QBasicTimer").hr, S_OK);
    timer.start(100000, &target);
    EXPECT_EQ(Call(bt, "QBasicTimer_DTOR_QBasicTimer").hr, S_OK);
    EXPECT_FALSE(timer.isActive());

    bool flag = false;
    {
        QBoolBlocker blocker(flag, true);
        EXPECT_TRUE(flag);
        EXPECT_EQ(Call(Make(u"QBoolBlocker", &blocker), "QBoolBlocker_DTOR_QBoolBlocker").hr, S_OK);
        EXPECT_FALSE(flag);
        flag = true;
    }
    EXPECT_FALSE(flag);

    // A queued call's event: its id and argument block are read; it is neither copied nor destroyed here.
    QMetaCallEvent call(2, 3, nullptr, nullptr, -1, 1);
    CComPtr<IDispatch> mc = Make(u"QMetaCallEvent", &call);
    EXPECT_EQ(Num(Call(mc, "QMetaCallEvent_id")), 5);
    Result args = Call(mc, "QMetaCallEvent_args");
    ASSERT_EQ(args.hr, S_OK);
    EXPECT_EQ(static_cast<const void*>(args.Bytes()), static_cast<const void*>(call.args()));
    EXPECT_EQ(Num(Call(mc, "QEvent_type")), QEvent::MetaCall);
    EXPECT_EQ(Call(mc, "QMetaCallEvent_DTOR_QMetaCallEvent").hr, E_ACCESSDENIED);
    EXPECT_EQ(Call(mc, "QMetaCallEvent_operator_ASSIGMENT", {Obj(mc)}).hr, E_NOTIMPL);

    QFlag f(0x1234);
    EXPECT_EQ(Num(Call(Make(u"QFlag", &f), "QFlag_operator_int")), 0x1234);
}

TEST(ResourceMembers, UnknownResourceSearchPathsAndSettingsKey)
{
    QResource missing(":/no/such/resource");
    CComPtr<IDispatch> r = Make(u"QResource", &missing);
    EXPECT_EQ(Num(Call(r, "QResource_isValid")), 0);
    EXPECT_EQ(Num(Call(r, "QResource_size")), 0);
    EXPECT_EQ(Call(r, "QResource_data").Bytes(), nullptr);
    // Qt would keep reading a script's bytes after the call: never made.
    static const unsigned char bytes[] = "qres";
    QString root("/");
    EXPECT_EQ(Call(r, "QResource_registerResource_2", {Text(reinterpret_cast<const char*>(bytes)), Obj(Make(u"QString", &root))}).hr,
              E_NOTIMPL);

    QSettingsKey key(QString("Group/Key"), Qt::CaseSensitive);
    CComPtr<IDispatch> k = Make(u"QSettingsKey", &key);
    EXPECT_EQ(TextOf(Call(k, "QSettingsKey_originalCaseKey").Dispatch()), "Group/Key");
    EXPECT_EQ(Num(Call(k, "QString_size")), 9);
    EXPECT_EQ(Call(k, "QSettingsKey_DTOR_QSettingsKey").hr, E_ACCESSDENIED);

    QLibraryInfo* none = nullptr;
    QString* prefix = Out<QString>(Call(Make(u"QLibraryInfo", none), "QLibraryInfo_location", {I4(QLibraryInfo::PrefixPath)}));
    ASSERT_TRUE(prefix);
    EXPECT_EQ(*prefix, QLibraryInfo::location(QLibraryInfo::PrefixPath));
}

// A locale has no exposer class: only a copy the plug-in handed out (a
// resource's or a variant's) goes back in.
TEST(ResourceMembers, LocalesGoBackAsOwnCopies)
{
    QResource german(":/no/such/resource", QLocale(QLocale::German, QLocale::Germany));
    QResource target(":/no/such/resource");
    QVariant french = QLocale(QLocale::French, QLocale::France);
    CComPtr<IDispatch> t = Make(u"QResource", &target);
    CarryingNotificator notificator;
    SetNotificator(&notificator);
    Result fromResource = Call(Make(u"QResource", &german), "QResource_locale");
    Result fromVariant = Call(Make(u"QVariant", &french), "QVariant_toLocale");
    SetNotificator(nullptr);
    ASSERT_EQ(fromResource.hr, S_OK);
    ASSERT_EQ(fromVariant.hr, S_OK);
    EXPECT_EQ(notificator.types, (std::vector<std::u16string>{u"QLocale", u"QLocale"}));

    EXPECT_EQ(Call(t, "QResource_setLocale", {Obj(fromResource.Dispatch())}).hr, S_OK);
    EXPECT_EQ(target.locale(), german.locale());
    EXPECT_EQ(Call(t, "QResource_setLocale", {Obj(fromVariant.Dispatch())}).hr, S_OK);
    EXPECT_EQ(target.locale(), french.toLocale());

    QLocale mine(QLocale::Italian, QLocale::Italy);
    EXPECT_EQ(Call(t, "QResource_setLocale", {Obj(Make(u"QString", &mine))}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(t, "QResource_setLocale", {Obj(nullptr)}).hr, E_POINTER);
    EXPECT_EQ(target.locale(), french.toLocale());
}

}  // namespace
