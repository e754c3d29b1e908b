// What the item widget and model tests share: values held for exposers, and
// reading results.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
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

}  // namespace items_test
