// Members of the string family written by hand (each is named "hand" in members.exceptions).
#include "StringFamily.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace kvqt::members;

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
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
