// Members of the date and time, meta-type, application, object-internals,
// event, thread-synchronisation, resource and settings-key wrappers written
// by hand (each "hand" in runtime.exceptions).
// QObjectUserData and the QTime timers are deprecated in Qt 5 but still what these members wrap.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QBasicTimer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QMetaType>
#include <QtCore/QMutexLocker>
#include <QtCore/QReadWriteLock>
#include <QtCore/QResource>
#include <QtCore/private/qcoreapplication_p.h>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qsettings_p.h>

#include <climits>
#include <cstring>
#include <typeinfo>

#include <memoryapi.h>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QBasicTimer.h"
#include "wrp_QBoolBlocker.h"
#include "wrp_QCoreApplication.h"
#include "wrp_QCoreApplicationPrivate.h"
#include "wrp_QDate.h"
#include "wrp_QDateTime.h"
#include "wrp_QFactoryInterface.h"
#include "wrp_QMetaCallEvent.h"
#include "wrp_QMetaType.h"
#include "wrp_QMutexLocker.h"
#include "wrp_QObjectPrivate.h"
#include "wrp_QObjectPrivate_ExtraData.h"
#include "wrp_QObjectUserData.h"
#include "wrp_QReadLocker.h"
#include "wrp_QResource.h"
#include "wrp_QSettingsKey.h"
#include "wrp_QThreadStorageData.h"
#include "wrp_QWriteLocker.h"

using namespace kvqt::members;

namespace {

// A 64-bit count of Qt 5 in the 32-bit result the interface declares.
int Narrow(qint64 v)
{
    Require(v >= INT_MIN && v <= INT_MAX, DISP_E_OVERFLOW, "the number is outside an int");
    return int(v);
}

// The object whose private record p is, when p can be read and the object
// is not known to be gone; the record itself is checked on the object's thread.
// A stale record may be freed memory, or no record at all: read on purpose, after the probe.
__attribute__((no_sanitize("address", "vptr"))) QObject* OwnerOf(void* p) noexcept
{
    if (!p || IsBadReadPtr(p, sizeof(QObjectData))) return nullptr;
    QObject* q = static_cast<QObjectData*>(p)->q_ptr;
    if (!q || winplat_QObjectState(q) == WINPLAT_QOBJECT_GONE) return nullptr;
    return q;
}

// A member on a private record: on its object's thread, only while the
// object is alive and the record still its own (E_INVALIDARG otherwise).
// app: the record must be the application's.
template <class P, class W, class Res, class F, class... S>
HRESULT OnOwner(W* wrapper, bool app, Res res, F body, S... specs) noexcept
{
    kvqt::members::BeginCall();
    P* self = static_cast<P*>(wrapper->m_pInstance);
    if (!self) return E_POINTER;
    QObject* owner = OwnerOf(self);
    if (!owner) return E_INVALIDARG;
    const winplat_InvokeFrame* frame = detail::CallerFrame(wrapper);
    auto run = [&]() noexcept -> HRESULT {
        if (QObjectPrivate::get(owner) != static_cast<QObjectPrivate*>(self)) return E_INVALIDARG;
        if (app && owner != QCoreApplication::instance()) return E_INVALIDARG;
        auto bound = [&](auto&&... a) -> decltype(auto) { return body(*self, std::forward<decltype(a)>(a)...); };
        return Run(frame, self, false, wrapper->m_pManager, res, bound, specs...);
    };
    return OnObjectThread(owner, [](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
}

// Qt sends the thread change only while it moves an object: sent alone it
// takes the tree's timers off and queues them back, and a timer restarted
// meanwhile stays aimed at its object after that object is gone.
bool TimersInTree(QObject* o)
{
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(o->thread());
    if (d && !d->registeredTimers(o).isEmpty()) return true;
    for (QObject* c : o->children())
        if (TimersInTree(c)) return true;
    return false;
}

// Heap copies this plug-in made, by the meta-type of their class: the only
// objects a script may have Qt free.
template <class T>
bool TakeOwnCopy(void* p)
{
    return IsOwnCopy(p, typeid(T), true);
}

bool TakeOwnCopyOfType(int type, void* p)
{
    switch (type) {
    case QMetaType::QString: return TakeOwnCopy<QString>(p);
    case QMetaType::QByteArray: return TakeOwnCopy<QByteArray>(p);
    case QMetaType::QStringList: return TakeOwnCopy<QStringList>(p);
    case QMetaType::QVariant: return TakeOwnCopy<QVariant>(p);
    case QMetaType::QBitArray: return TakeOwnCopy<QBitArray>(p);
    case QMetaType::QChar: return TakeOwnCopy<QChar>(p);
    case QMetaType::QDate: return TakeOwnCopy<QDate>(p);
    case QMetaType::QTime: return TakeOwnCopy<QTime>(p);
    case QMetaType::QDateTime: return TakeOwnCopy<QDateTime>(p);
    case QMetaType::QUrl: return TakeOwnCopy<QUrl>(p);
    case QMetaType::QUuid: return TakeOwnCopy<QUuid>(p);
    case QMetaType::QRegExp: return TakeOwnCopy<QRegExp>(p);
    case QMetaType::QPoint: return TakeOwnCopy<QPoint>(p);
    case QMetaType::QPointF: return TakeOwnCopy<QPointF>(p);
    case QMetaType::QSize: return TakeOwnCopy<QSize>(p);
    case QMetaType::QSizeF: return TakeOwnCopy<QSizeF>(p);
    case QMetaType::QLine: return TakeOwnCopy<QLine>(p);
    case QMetaType::QLineF: return TakeOwnCopy<QLineF>(p);
    case QMetaType::QRect: return TakeOwnCopy<QRect>(p);
    case QMetaType::QRectF: return TakeOwnCopy<QRectF>(p);
    default: return false;
    }
}

// Qt keeps the locker's word private; this is its layout (lowest bit: held).
static_assert(sizeof(QMutexLocker) == sizeof(quintptr) && sizeof(QReadLocker) == sizeof(quintptr) &&
                  sizeof(QWriteLocker) == sizeof(quintptr),
              "a locker is one word: the lock's address and the held bit");

// Qt keeps the blocker's fields private; this is its layout.
struct BoolBlockerLayout {
    bool* block;
    bool reset;
};
static_assert(sizeof(QBoolBlocker) == sizeof(BoolBlockerLayout), "QBoolBlocker is a bool reference and a saved bool");


// A locker is one word: its lock's address, the lowest bit set while the
// locker holds it (what Qt's inline relock() tests and sets).
template <class Locker>
bool LockerHolds(const Locker& s)
{
    static_assert(sizeof(Locker) == sizeof(quintptr));
    quintptr word = 0;
    std::memcpy(&word, static_cast<const void*>(&s), sizeof word);
    return (word & 1) != 0;
}
template <class Locker>
void MarkHeld(Locker& s)
{
    quintptr word = 0;
    std::memcpy(&word, static_cast<const void*>(&s), sizeof word);
    word |= 1;
    std::memcpy(static_cast<void*>(&s), &word, sizeof word);
}

// Relocking takes the lock as relock() does, but a lock the calling thread
// holds another way never comes free: waited for two seconds at most, then
// refused (the locker still without it).
template <class Locker, class Take>
void Relock(Locker& s, const void* lock, Take take)
{
    if (!lock || LockerHolds(s)) return;
    Require(take(), E_UNEXPECTED, "the lock did not come free within two seconds");
    MarkHeld(s);
}
}  // namespace

// ---- date and time: 64-bit counts narrowed ------------------------------------

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
KV_MEMBER(wrp_QDate, QDate_toJulianDay, int* r) { return Call<QDate>(this, Value(r), [](QDate& s) { return s.isNull() ? 0 : Narrow(s.toJulianDay()); }); }
KV_MEMBER(wrp_QDate, QDate_daysTo, IDispatch* p0, int* r) { return Call<QDate>(this, Value(r), [](QDate& s, QDate& a0) { return Narrow(s.daysTo(a0)); }, Ref<QDate>(p0)); }
KV_MEMBER(wrp_QDateTime, QDateTime_daysTo, IDispatch* p0, int* r) { return Call<QDateTime>(this, Value(r), [](QDateTime& s, QDateTime& a0) { return Narrow(s.daysTo(a0)); }, Ref<QDateTime>(p0)); }
KV_MEMBER(wrp_QDateTime, QDateTime_secsTo, IDispatch* p0, int* r) { return Call<QDateTime>(this, Value(r), [](QDateTime& s, QDateTime& a0) { return Narrow(s.secsTo(a0)); }, Ref<QDateTime>(p0)); }

// ---- meta-type ------------------------------------------------------------------

// destroy(int, void *): Qt deletes the object, so it must be a heap copy of this plug-in
// of the class the type names; its exposers refuse later calls.
KV_MEMBER(wrp_QMetaType, QMetaType_destroy, int p0, void* p1) { return Static(this, None(), [](int a0, void* a1) { Require(a1 && TakeOwnCopyOfType(a0, a1), "the value is no copy of ours of that type"); QMetaType::destroy(a0, a1); }, p0, p1); }

// ---- application ------------------------------------------------------------------

KV_MEMBER(wrp_QCoreApplicationPrivate, QCoreApplicationPrivate_appName, IDispatch** r)
{
    return OnOwner<QCoreApplicationPrivate>(this, true, Copy(r, u"QString"), [](QCoreApplicationPrivate& s) {
        return s.QCoreApplicationPrivate::appName();
    });
}
KV_MEMBER(wrp_QCoreApplicationPrivate, QCoreApplicationPrivate_appendApplicationPathToLibraryPaths)
{
    return OnOwner<QCoreApplicationPrivate>(
        this, true, None(), [](QCoreApplicationPrivate& s) { s.appendApplicationPathToLibraryPaths(); });
}
KV_MEMBER(wrp_QCoreApplicationPrivate, QCoreApplicationPrivate_checkInstance, unsigned char* p0, LONG* r)
{
    return Static(
        this, Value(r), [](unsigned char* a0) { return QCoreApplicationPrivate::checkInstance(Span(Chars(a0), 1)); },
        p0);
}
// Qt asserts that the thread has no dispatcher yet: replacing a running one loses its timers and sockets.
KV_MEMBER(wrp_QCoreApplicationPrivate, QCoreApplicationPrivate_createEventDispatcher)
{
    return OnOwner<QCoreApplicationPrivate>(this, true, None(), [](QCoreApplicationPrivate& s) {
        Require(!QAbstractEventDispatcher::instance(), "an event dispatcher exists already");
        s.QCoreApplicationPrivate::createEventDispatcher();
    });
}
KV_MEMBER(wrp_QCoreApplicationPrivate, QCoreApplicationPrivate_removePostedEvent, IDispatch* p0)
{
    return Static(
        this, None(), [](QEvent* a0) { QCoreApplicationPrivate::removePostedEvent(a0); }, Ptr<QEvent>(p0));
}
KV_MEMBER(wrp_QCoreApplicationPrivate, QCoreApplicationPrivate_DTOR_QCoreApplicationPrivate) { return Destroy<QCoreApplicationPrivate>(this); }
// The attribute word's bit n modulo 32: Qt's own shift is undefined from 32 on.
KV_MEMBER(wrp_QCoreApplicationPrivate, QCoreApplicationPrivate_testAttribute, unsigned int p0, LONG* r)
{
    return Static(
        this, Value(r), [](unsigned int a0) { return ((QCoreApplicationPrivate::attribs >> (a0 & 31u)) & 1u) != 0; },
        p0);
}

// ---- object internals ------------------------------------------------------------

// Children are their owner's to delete, as with a destructor member: the
// application keeps plain pointers to them (an application object's are Qt's
// own: its thread's event dispatcher, the style, the session manager), and so
// does what the plug-in met through them (a document's block layouts, a
// stack's undo commands). Deleted, the next use runs through freed ones.
KV_MEMBER(wrp_QObjectPrivate, QObjectPrivate_deleteChildren) { return OnOwner<QObjectPrivate>(this, false, None(), [](QObjectPrivate& s) { Require(!s.isDeletingChildren, "the object is deleting its children"); Require(s.children.isEmpty(), E_ACCESSDENIED, "the object has children"); s.deleteChildren(); }); }
KV_MEMBER(wrp_QObjectPrivate, QObjectPrivate_moveToThread_helper) { return OnOwner<QObjectPrivate>(this, false, None(), [](QObjectPrivate& s) { Require(!TimersInTree(s.q_ptr), E_ACCESSDENIED, "a timer runs in the object's tree"); s.moveToThread_helper(); }); }
KV_MEMBER(wrp_QObjectPrivate, QObjectPrivate_DTOR_QObjectPrivate) { return Destroy<QObjectPrivate>(this); }

// Built in place without releasing what the record held.
KV_MEMBER(wrp_QObjectPrivate_ExtraData, QObjectPrivate_ExtraData_ExtraData)
{
    return Call<QObjectPrivate::ExtraData>(this, None(),
                                           [](QObjectPrivate::ExtraData& s) { new (&s) QObjectPrivate::ExtraData(); });
}
KV_MEMBER(wrp_QObjectPrivate_ExtraData, QObjectPrivate_ExtraData_DTOR_ExtraData) { return Destroy<QObjectPrivate::ExtraData>(this); }

// The user data has no fields: the result is a new one.
KV_MEMBER(wrp_QObjectUserData, QObjectUserData_operator_ASSIGMENT, IDispatch* p0, IDispatch** r)
{
    return Call<QObjectUserData>(
        this, Copy(r, u"QObjectUserData"), [](QObjectUserData&, QObjectUserData&) { return QObjectUserData(); },
        Ref<QObjectUserData>(p0));
}

// ---- events ------------------------------------------------------------------------

KV_MEMBER(wrp_QMetaCallEvent, QMetaCallEvent_DTOR_QMetaCallEvent) { return Destroy<QMetaCallEvent>(this); }
KV_MEMBER(wrp_QMetaCallEvent, QMetaCallEvent_args, void*** r) { return Call<QMetaCallEvent>(this, Raw(r), [](QMetaCallEvent& s) { return s.args(); }); }
KV_MEMBER(wrp_QMetaCallEvent, QMetaCallEvent_id, int* r) { return Call<QMetaCallEvent>(this, Value(r), [](QMetaCallEvent& s) { return s.id(); }); }

// ---- inline destructors that leave a usable object -------------------------------------

KV_MEMBER(wrp_QBoolBlocker, QBoolBlocker_DTOR_QBoolBlocker)
{
    return Call<QBoolBlocker>(this, None(), [](QBoolBlocker& s) {
        BoolBlockerLayout b;
        std::memcpy(static_cast<void*>(&b), static_cast<const void*>(&s), sizeof b);
        Require(b.block != nullptr, "the block is null");
        *b.block = b.reset;
    });
}
KV_MEMBER(wrp_QBasicTimer, QBasicTimer_DTOR_QBasicTimer) { return Call<QBasicTimer>(this, None(), [](QBasicTimer& s) { if (s.isActive()) s.stop(); }); }
KV_MEMBER(wrp_QFactoryInterface, QFactoryInterface_DTOR_QFactoryInterface) { return Call<QFactoryInterface>(this, None(), [](QFactoryInterface&) {}); }
KV_MEMBER(wrp_QMutexLocker, QMutexLocker_DTOR_QMutexLocker) { return Call<QMutexLocker>(this, None(), [](QMutexLocker& s) { s.unlock(); }); }
KV_MEMBER(wrp_QReadLocker, QReadLocker_DTOR_QReadLocker) { return Call<QReadLocker>(this, None(), [](QReadLocker& s) { s.unlock(); }); }
KV_MEMBER(wrp_QWriteLocker, QWriteLocker_DTOR_QWriteLocker) { return Call<QWriteLocker>(this, None(), [](QWriteLocker& s) { s.unlock(); }); }
KV_MEMBER(wrp_QMutexLocker, QMutexLocker_relock) { return Call<QMutexLocker>(this, None(), [](QMutexLocker& s) { Relock(s, s.mutex(), [&] { return s.mutex()->tryLock(2000); }); }); }
KV_MEMBER(wrp_QReadLocker, QReadLocker_relock) { return Call<QReadLocker>(this, None(), [](QReadLocker& s) { Relock(s, s.readWriteLock(), [&] { return s.readWriteLock()->tryLockForRead(2000); }); }); }
KV_MEMBER(wrp_QWriteLocker, QWriteLocker_relock) { return Call<QWriteLocker>(this, None(), [](QWriteLocker& s) { Relock(s, s.readWriteLock(), [&] { return s.readWriteLock()->tryLockForWrite(2000); }); }); }

// ---- thread storage, resources, settings keys ---------------------------------------

// finish(void **) runs the storages' destructors on the values of a thread's list and
// frees them: only a heap copy of this plug-in of such a list that holds no values.
KV_MEMBER(wrp_QThreadStorageData, QThreadStorageData_finish, void** p0)
{
    return Static(this, None(), [](void** a0) {
        auto* list = reinterpret_cast<QVector<void*>*>(a0);
        if (!list) return;  // Qt has nothing to do
        Require(IsOwnCopy(list, typeid(QVector<void*>), false), "the list is no copy of ours");
        for (void* v : qAsConst(*list)) Require(v == nullptr, "the list holds an object");
        QThreadStorageData::finish(a0);
    }, p0);
}

KV_MEMBER(wrp_QResource, QResource_setLocale, IDispatch* p0) { return Call<QResource>(this, None(), [](QResource& s, QLocale& a0) { s.QResource::setLocale(a0); }, OwnCopy<QLocale>(p0)); }

// On Linux Qt 5 keeps no second string: the key as written is the key itself.
KV_MEMBER(wrp_QSettingsKey, QSettingsKey_originalCaseKey, IDispatch** r) { return Call<QSettingsKey>(this, Copy(r, u"QString"), [](QSettingsKey& s) { return s.originalCaseKey(); }); }
KV_MEMBER(wrp_QSettingsKey, QSettingsKey_DTOR_QSettingsKey) { return Destroy<QSettingsKey>(this); }
