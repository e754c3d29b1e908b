// What the string family's hand-written members share.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QChar>
#include <QtCore/QList>
#include <QtCore/QRegExp>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QByteArray.h"
#include "wrp_QString.h"

namespace kvqt::members {

// printf-style formatting of format where every value a conversion consumes
// is zero (an empty text for %s) and %n stores nothing: the members that
// format get no values from the script, and never read memory for them.
QString FormatWithoutValues(const char* format);
// The same with the values taken from an argument block: one 8-byte slot per
// value in order (an int in its low 32 bits, a double, a text's address), as
// a variable-argument list lies on 64-bit Windows. A block shorter than the
// format consumes, a text address that does not read to its end, or a field
// wider than 1000 is refused; %n stores nothing.
QString FormatWithValues(const char* format, const unsigned char* block);

}  // namespace kvqt::members
