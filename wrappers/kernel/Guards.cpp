#include "Guards.h"

#include <QtCore/QMetaMethod>

namespace kvqt::members {

void RequireMethodWithoutArguments(const QMetaObject& meta, LONG call, int id)
{
    Require(call == QMetaObject::InvokeMetaMethod && id >= 0 && id < meta.methodCount());
    const QMetaMethod m = meta.method(id);
    Require(m.access() == QMetaMethod::Public && m.parameterCount() == 0 && m.returnType() == QMetaType::Void &&
            m.methodType() != QMetaMethod::Signal && m.methodSignature() != "deleteLater()");
}

}  // namespace kvqt::members
