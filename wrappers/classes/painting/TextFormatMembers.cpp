// Members of the text format classes written by hand (each is named "hand"
// in text_formats.exceptions).
#include <QtGui/QTextFormat>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QTextFormat.h"
#include "wrp_QTextTableFormat.h"

using namespace kvqt::members;

using Lengths = QVector<QTextLength>;

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
KV_MEMBER(wrp_QTextFormat, QTextFormat_wrp_properties, IDispatch** r)
{
    return Call<kvT_QTextFormat>(this, Copy(r, u"QMap<int,QVariant>"),
                                 [](kvT_QTextFormat& s) { return s.kvT_QTextFormat::properties(); });
}
KV_MEMBER(wrp_QTextFormat, QTextFormat_setProperty, int p0, IDispatch* p1)
{
    return Call<kvT_QTextFormat>(
        this, None(), [](kvT_QTextFormat& s, int a0, Lengths& a1) { s.kvT_QTextFormat::setProperty(a0, a1); }, p0,
        OwnCopy<Lengths>(p1));
}
KV_MEMBER(wrp_QTextTableFormat, QTextTableFormat_setColumnWidthConstraints, IDispatch* p0)
{
    return Call<kvT_QTextTableFormat>(
        this, None(),
        [](kvT_QTextTableFormat& s, Lengths& a0) { s.kvT_QTextTableFormat::setColumnWidthConstraints(a0); },
        OwnCopy<Lengths>(p0));
}
