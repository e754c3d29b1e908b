// The wrapper classes of strings, byte arrays and characters, and the
// interfaces by which their object arguments are recognised.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QChar>
#include <QtCore/QList>
#include <QtCore/QRegExp>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include "MemberKernel.h"
#include "wrp_QByteArray.h"
#include "wrp_QChar.h"
#include "wrp_QCharRef.h"
#include "wrp_QLatin1Char.h"
#include "wrp_QLatin1String.h"
#include "wrp_QString.h"

KV_WRAPPER_INTERFACE(QString, Iwrp_QString)
KV_WRAPPER_INTERFACE(QByteArray, Iwrp_QByteArray)
KV_WRAPPER_INTERFACE(QChar, Iwrp_QChar)
KV_WRAPPER_INTERFACE(QCharRef, Iwrp_QCharRef)
KV_WRAPPER_INTERFACE(QLatin1String, Iwrp_QLatin1String)
KV_WRAPPER_INTERFACE(QLatin1Char, Iwrp_QLatin1Char)
KV_WRAPPER_INTERFACE(QRegExp, Iwrp_QRegExp)
KV_WRAPPER_INTERFACE(QFlags<QString::SectionFlag>, Iwrp_QFlags_enum_QString_SectionFlag_)

namespace kvqt::members {

// printf-style formatting of format where every value a conversion consumes
// is zero (an empty text for %s) and %n stores nothing: the members that
// format get no values from the script, and never read memory for them.
QString FormatWithoutValues(const char* format);

}  // namespace kvqt::members
