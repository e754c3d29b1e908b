// A recording event sink and a notifier to subscribe controls with, from a
// host thread while the test's main thread is the GUI thread.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QWidget>

#include <mutex>
#include <thread>
#include <vector>

#include "EventsNotifier.h"
#include "gui_test_support.h"
#include "host_fakes.h"
#include "kvQtEvents.h"

namespace eventstest {

// "I4:5", "BSTR:text", "EMPTY", ... for comparing values in tables.
inline QString Describe(const VARIANT& v)
{
    switch (v.vt) {
    case VT_EMPTY:
        return "EMPTY";
    case VT_I4:
        return "I4:" + QString::number(v.lVal);
    case VT_R8:
        // QString::number keeps six significant digits by default, so 0.1234567 reads
        // "R8:0.123457" and doubles that differ further down compare equal.
        return "R8:" + QString::number(v.dblVal);
    case VT_BOOL:
        // VARIANT_TRUE is -1, so true reads "BOOL:-1".
        return "BOOL:" + QString::number(v.boolVal);
    case VT_BSTR:
        // SysStringLen keeps embedded nulls; a null BSTR reads "BSTR:", the same as an empty one.
        return "BSTR:" + (v.bstrVal ? QString::fromUtf16(v.bstrVal, int(::SysStringLen(v.bstrVal))) : QString());
    case VT_DATE:
        return "DATE:" + QString::number(v.date);
    default:
        // Only the type number is kept: two VT_DISPATCH values both read "VT:9" whatever they
        // point to.
        return "VT:" + QString::number(v.vt);
    }
}

struct Report {
    QObject* sender;
    GUID kind;
    GUID eventId;
    QString value;
    QString extra;  // the record behind the extra value, read during the call
    std::thread::id thread;
};

// Turns each event into text while the call runs, then appends it under the lock, so events may
// arrive on one thread while the test takes them on another.
class RecordingSink : public hostfake::ComFake<IHostEventSink>
{
public:
    STDMETHODIMP OnEvent(QObject* sender, const GUID* kind, const GUID* eventId, VARIANT value,
                         LONG_PTR extra) override
    {
        // Built before locking, so the lock covers just the append.
        Report report{sender, *kind, *eventId, Describe(value), DescribeExtra(*eventId, extra),
                      std::this_thread::get_id()};
        std::lock_guard<std::mutex> guard(lock);
        reports.push_back(report);
        return S_OK;
    }

    static QString DescribeExtra(const GUID& eventId, LONG_PTR extra)
    {
        // Must precede the casts below, which dereference extra.
        if (!extra) return "0";
        // The event id alone decides what extra points to, so a new event with a record needs its
        // own branch here.
        if (eventId == TableCellClickedEvent || eventId == TreeItemClickedEvent) {
            const auto* info = reinterpret_cast<const ItemClickInfo*>(extra);
            return QString("column %1 double %2").arg(Describe(info->column)).arg(info->doubleClick);
        }
        if (eventId == HeaderSectionClickedEvent) {
            const auto* info = reinterpret_cast<const SectionClickInfo*>(extra);
            return QString("double %1 vertical %2%3")
                .arg(info->doubleClick)
                .arg(info->vertical)
                .arg(info->ownerKind == TableWidgetKind ? " table" : " other");
        }
        // Here extra is the address of a QWidget pointer, hence the double indirection.
        if (eventId == SliderValueChangedEvent)
            return "viewport " + (*reinterpret_cast<QWidget* const*>(extra))->objectName();
        return QString::number(extra);
    }

    std::vector<Report> Take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<Report> taken;
        // The swap empties the record, so the next Take returns only later events.
        taken.swap(reports);
        return taken;
    }

    std::mutex lock;
    std::vector<Report> reports;
};

class EventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        IUnknown* unknown = nullptr;
        ASSERT_EQ(CreateEventsNotifier(&unknown), S_OK);
        ASSERT_EQ(unknown->QueryInterface(IID_IkvQtEventsNotifier, reinterpret_cast<void**>(&notifier)), S_OK);
        // The reference from QueryInterface keeps the notifier alive from here on.
        unknown->Release();
        // Borrowed: it holds no reference of its own and is valid only as long as notifier is.
        impl = static_cast<CkvQtEventsNotifier*>(notifier);
        sink = new RecordingSink;
        ASSERT_EQ(notifier->SetSink(sink), S_OK);
    }

    void TearDown() override
    {
        if (notifier) {
            // Order matters: unsubscribing comes first, then the deferred deletes run, and only
            // then can the last Release be expected to return 0.
            notifier->UnsubscribeAll();
            // Listeners deleted later by their thread's loop go now.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(notifier->Release(), 0u) << "a listener still holds the notifier";
        }
        // The null checks cover a SetUp that an ASSERT ended early.
        if (sink) sink->Release();
    }

    HRESULT SubscribeFromHost(QObject* object, const GUID& kind)
    {
        // Stays E_UNEXPECTED if the body never runs.
        HRESULT hr = E_UNEXPECTED;
        gui_test::OnHostThread([&] { hr = notifier->Subscribe(object, &kind); });
        return hr;
    }

    IkvQtEventsNotifier* notifier = nullptr;
    CkvQtEventsNotifier* impl = nullptr;
    RecordingSink* sink = nullptr;
};

}  // namespace eventstest
