// What the style tests share: a style made through the plug-in's factory and
// exposed as the common style, and exposer arguments that live as long as the test.
#pragma once

#include <QtWidgets/QCommonStyle>
#include <QtWidgets/QStyle>

#include "../wrappers_text_styles/text_test_support.h"

namespace styles_test {

using text_test::Keep;

// A style of `key` from QStyleFactory_create, exposed as "QStyle" (as the
// factory hands it out) and as "QCommonStyle"; deleted with the fixture (the
// plug-in leaves a made style to the application).
struct MadeStyle {
    QString key;
    CComPtr<IDispatch> factory, style, common;
    QCommonStyle* object = nullptr;
    explicit MadeStyle(const char* name) : key(QString::fromLatin1(name))
    {
        factory = members_test::Make(u"QStyleFactory", nullptr);
        CComPtr<IDispatch> text = members_test::Make(u"QString", &key);
        members_test::Result r = members_test::Call(factory, "QStyleFactory_create", {members_test::Obj(text)});
        style = r.Dispatch();
        object = qobject_cast<QCommonStyle*>(static_cast<QStyle*>(members_test::InstanceOf(style)));
        if (object) common = members_test::Make(u"QCommonStyle", object);
    }
    ~MadeStyle() { delete object; }
};

}  // namespace styles_test
