// What the string family's hand-written members share.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QChar>
#include <QtCore/QList>
#include <QtCore/QRegExp>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QByteArray.h"
#include "wrp_QString.h"

namespace kvqt::members {

// printf-style formatting of format where every value a conversion consumes
// is zero (an empty text for %s) and %n stores nothing: the members that
// format get no values from the script, and never read memory for them.
QString FormatWithoutValues(const char* format);

}  // namespace kvqt::members
