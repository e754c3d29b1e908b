// What the item widget and model tests share: values held for exposers, and
// reading results.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../wrappers_widgets/widget_test_support.h"

namespace items_test {

// Values handed to members as exposers, kept alive for the test.
class Held
{
public:
    template <class T>
    CComPtr<IDispatch> Make(const char16_t* type, T value)
    {
        auto p = std::make_shared<T>(std::move(value));
        m_keep.push_back(p);
        return members_test::Make(type, p.get());
    }
    CComPtr<IDispatch> Text(const QString& s) { return Make(u"QString", s); }
    CComPtr<IDispatch> Texts(const QStringList& s) { return Make(u"QStringList", s); }

private:
    std::vector<std::shared_ptr<void>> m_keep;
};

// Each case of a table called here, its HRESULT checked.
inline void ExpectEachCase(const std::vector<widgets_test::MemberCase>& rows)
{
    for (const widgets_test::MemberCase& row : rows) {
        SCOPED_TRACE(std::string(row.what) + ": " + row.member);
        EXPECT_EQ(row.expected, widgets_test::CallArgs(row.d, row.member, row.args).hr);
    }
}

// The text of a QString result, or "<failed>".
inline QString TextOf(const members_test::Result& r)
{
    QString* s = widgets_test::Out<QString>(r);
    return s ? *s : QStringLiteral("<failed>");
}

// The instance of an object result (null when the call failed or Qt gave null).
template <class T>
T* Obj(const members_test::Result& r)
{
    return r.hr == S_OK ? members_test::As<T>(r.Dispatch()) : nullptr;
}

// Four host threads call `member` of the items, round and round, while the
// GUI thread runs change(0), change(1), ... change(steps - 1), pumping for
// pauseMs before each. The number of calls that gave anything but S_OK or
// E_INVALIDARG. Hosts that never finish end the test program.
inline int CallWhileChanging(const std::vector<CComPtr<IDispatch>>& items, const char* member, int steps,
                             int pauseMs, const std::function<void(int)>& change)
{
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0}, finished{0};
    std::vector<std::thread> hosts;
    for (unsigned t = 0; t < 4; ++t) {
        hosts.emplace_back([&, t] {
            for (unsigned n = t; !stop; ++n) {
                const HRESULT hr = members_test::Call(items[n % items.size()], member).hr;
                if (hr != S_OK && hr != E_INVALIDARG) ++unexpected;
            }
            ++finished;
        });
    }
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < pauseMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        change(i);
    }
    stop = true;
    // The hosts wait on the GUI thread: it pumps until they are done.
    QElapsedTimer limit;
    limit.start();
    while (finished < int(hosts.size()) && limit.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (finished < int(hosts.size())) {
        ADD_FAILURE() << "the host threads did not finish";
        std::_Exit(1);
    }
    for (auto& host : hosts) host.join();
    return unexpected.load();
}

}  // namespace items_test
