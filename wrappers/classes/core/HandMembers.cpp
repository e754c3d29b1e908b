// Members of the string family written by hand (each is named "hand" in members.exceptions).
#include "StringFamily.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace kvqt::members;

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
// arg(const QString &, ...) const with nine strings
KV_MEMBER(wrp_QString, QString_arg_8, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch* p3, IDispatch* p4,
          IDispatch* p5, IDispatch* p6, IDispatch* p7, IDispatch* p8, IDispatch** r)
{
    return Call<QString>(
        this, Copy(r, u"QString"),
        [](QString& s, QString& a0, QString& a1, QString& a2, QString& a3, QString& a4, QString& a5, QString& a6,
           QString& a7, QString& a8) { return s.arg(a0, a1, a2, a3, a4, a5, a6, a7, a8); },
        Ref<QString>(p0), Ref<QString>(p1), Ref<QString>(p2), Ref<QString>(p3), Ref<QString>(p4), Ref<QString>(p5),
        Ref<QString>(p6), Ref<QString>(p7), Ref<QString>(p8));
}
// arg(const QString &, ...) const with seven strings
KV_MEMBER(wrp_QString, QString_arg_9, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch* p3, IDispatch* p4,
          IDispatch* p5, IDispatch* p6, IDispatch** r)
{
    return Call<QString>(
        this, Copy(r, u"QString"),
        [](QString& s, QString& a0, QString& a1, QString& a2, QString& a3, QString& a4, QString& a5, QString& a6) {
            return s.arg(a0, a1, a2, a3, a4, a5, a6);
        },
        Ref<QString>(p0), Ref<QString>(p1), Ref<QString>(p2), Ref<QString>(p3), Ref<QString>(p4), Ref<QString>(p5),
        Ref<QString>(p6));
}
// arg(const QString &, ...) const with six strings
KV_MEMBER(wrp_QString, QString_arg_10, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch* p3, IDispatch* p4,
          IDispatch* p5, IDispatch** r)
{
    return Call<QString>(
        this, Copy(r, u"QString"),
        [](QString& s, QString& a0, QString& a1, QString& a2, QString& a3, QString& a4, QString& a5) {
            return s.arg(a0, a1, a2, a3, a4, a5);
        },
        Ref<QString>(p0), Ref<QString>(p1), Ref<QString>(p2), Ref<QString>(p3), Ref<QString>(p4), Ref<QString>(p5));
}
// arg(const QString &, ...) const with five strings
KV_MEMBER(wrp_QString, QString_arg_11, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch* p3, IDispatch* p4,
          IDispatch** r)
{
    return Call<QString>(
        this, Copy(r, u"QString"),
        [](QString& s, QString& a0, QString& a1, QString& a2, QString& a3, QString& a4) {
            return s.arg(a0, a1, a2, a3, a4);
        },
        Ref<QString>(p0), Ref<QString>(p1), Ref<QString>(p2), Ref<QString>(p3), Ref<QString>(p4));
}
// sprintf(const char *, ...) with the format as its only argument
KV_MEMBER(wrp_QString, QString_sprintf, unsigned char* p0, IDispatch** r)
{
    return Call<QString>(
        this, Copy(r, u"QString"), [](QString& s, unsigned char* a0) { return s = FormatWithoutValues(Chars(a0)); },
        p0);
}
// vsprintf(const char *, va_list): the values are the 8-byte slots of the second argument, as a va_list lies on 64-bit Windows
KV_MEMBER(wrp_QString, QString_vsprintf, unsigned char* p0, unsigned char* p1, IDispatch** r)
{
    return Call<QString>(
        this, Copy(r, u"QString"),
        [](QString& s, unsigned char* a0, unsigned char* a1) { return s = FormatWithValues(Chars(a0), a1); }, p0, p1);
}
