// Members of the wrapper class of QString.
#include "StringFamily.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace kvqt::members;

// append(const char *)
KV_MEMBER(wrp_QString, QString_append, unsigned char* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned char* a0) { return s.append(Chars(a0)); }, p0); }
// append(const QByteArray &)
KV_MEMBER(wrp_QString, QString_append_2, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QByteArray& a0) { return s.append(a0); }, Ref<QByteArray>(p0)); }
// arg(const QString &, const QString &, const QString &) const
KV_MEMBER(wrp_QString, QString_arg, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0, QString& a1, QString& a2) { return s.arg(a0, a1, a2); }, Ref<QString>(p0), Ref<QString>(p1), Ref<QString>(p2)); }
// arg(const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &, const QString &) const (eight strings)
KV_MEMBER(wrp_QString, QString_arg_2, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch* p3, IDispatch* p4, IDispatch* p5, IDispatch* p6, IDispatch* p7, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0, QString& a1, QString& a2, QString& a3, QString& a4, QString& a5, QString& a6, QString& a7) { return s.arg(a0, a1, a2, a3, a4, a5, a6, a7); }, Ref<QString>(p0), Ref<QString>(p1), Ref<QString>(p2), Ref<QString>(p3), Ref<QString>(p4), Ref<QString>(p5), Ref<QString>(p6), Ref<QString>(p7)); }
// arg(const QString &, const QString &) const
KV_MEMBER(wrp_QString, QString_arg_3, IDispatch* p0, IDispatch* p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0, QString& a1) { return s.arg(a0, a1); }, Ref<QString>(p0), Ref<QString>(p1)); }
// arg(long, int, int, const QChar &) const
KV_MEMBER(wrp_QString, QString_arg_4, LONG p0, int p1, int p2, IDispatch* p3, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, LONG a0, int a1, int a2, QChar& a3) { return s.arg(a0, a1, a2, a3); }, p0, p1, p2, Ref<QChar>(p3)); }
// arg(ulong, int, int, const QChar &) const
KV_MEMBER(wrp_QString, QString_arg_5, ULONG p0, int p1, int p2, IDispatch* p3, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, ULONG a0, int a1, int a2, QChar& a3) { return s.arg(a0, a1, a2, a3); }, p0, p1, p2, Ref<QChar>(p3)); }
// arg(short, int, int, const QChar &) const
KV_MEMBER(wrp_QString, QString_arg_6, short p0, int p1, int p2, IDispatch* p3, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, short a0, int a1, int a2, QChar& a3) { return s.arg(a0, a1, a2, a3); }, p0, p1, p2, Ref<QChar>(p3)); }
// arg(ushort, int, int, const QChar &) const
KV_MEMBER(wrp_QString, QString_arg_7, unsigned short p0, int p1, int p2, IDispatch* p3, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned short a0, int a1, int a2, QChar& a3) { return s.arg(a0, a1, a2, a3); }, p0, p1, p2, Ref<QChar>(p3)); }
// arg(const QString &, ...) const with nine strings
KV_MEMBER(wrp_QString, QString_arg_8, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch* p3, IDispatch* p4, IDispatch* p5, IDispatch* p6, IDispatch* p7, IDispatch* p8, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0, QString& a1, QString& a2, QString& a3, QString& a4, QString& a5, QString& a6, QString& a7, QString& a8) { return s.arg(a0, a1, a2, a3, a4, a5, a6, a7, a8); }, Ref<QString>(p0), Ref<QString>(p1), Ref<QString>(p2), Ref<QString>(p3), Ref<QString>(p4), Ref<QString>(p5), Ref<QString>(p6), Ref<QString>(p7), Ref<QString>(p8)); }
// arg(const QString &, ...) const with seven strings
KV_MEMBER(wrp_QString, QString_arg_9, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch* p3, IDispatch* p4, IDispatch* p5, IDispatch* p6, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0, QString& a1, QString& a2, QString& a3, QString& a4, QString& a5, QString& a6) { return s.arg(a0, a1, a2, a3, a4, a5, a6); }, Ref<QString>(p0), Ref<QString>(p1), Ref<QString>(p2), Ref<QString>(p3), Ref<QString>(p4), Ref<QString>(p5), Ref<QString>(p6)); }
// arg(const QString &, ...) const with six strings
KV_MEMBER(wrp_QString, QString_arg_10, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch* p3, IDispatch* p4, IDispatch* p5, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0, QString& a1, QString& a2, QString& a3, QString& a4, QString& a5) { return s.arg(a0, a1, a2, a3, a4, a5); }, Ref<QString>(p0), Ref<QString>(p1), Ref<QString>(p2), Ref<QString>(p3), Ref<QString>(p4), Ref<QString>(p5)); }
// arg(const QString &, ...) const with five strings
KV_MEMBER(wrp_QString, QString_arg_11, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch* p3, IDispatch* p4, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0, QString& a1, QString& a2, QString& a3, QString& a4) { return s.arg(a0, a1, a2, a3, a4); }, Ref<QString>(p0), Ref<QString>(p1), Ref<QString>(p2), Ref<QString>(p3), Ref<QString>(p4)); }
// arg(const QString &, const QString &, const QString &, const QString &) const
KV_MEMBER(wrp_QString, QString_arg_12, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch* p3, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0, QString& a1, QString& a2, QString& a3) { return s.arg(a0, a1, a2, a3); }, Ref<QString>(p0), Ref<QString>(p1), Ref<QString>(p2), Ref<QString>(p3)); }
// begin()
KV_MEMBER(wrp_QString, QString_begin, IDispatch** r) { return Call<QString>(this, Object(r, u"QChar"), [](QString& s) { return s.begin(); }); }
// begin() const: calls begin()
KV_MEMBER(wrp_QString, QString_begin_2, IDispatch** r) { return Call<QString>(this, Object(r, u"QChar"), [](QString& s) { return s.begin(); }); }
// capacity() const: computed
KV_MEMBER(wrp_QString, QString_capacity, int* r) { return Call<QString>(this, Value(r), [](QString& s) { return s.capacity(); }); }
// static compare(const QString &, const QString &): the first string's compare(const QString &) const with the second
KV_MEMBER(wrp_QString, QString_compare, IDispatch* p0, IDispatch* p1, int* r) { return Static(this, Value(r), [](QString& a0, QString& a1) { return QString::compare(a0, a1); }, Ref<QString>(p0), Ref<QString>(p1)); }
// static compare(const QString &, const QString &, Qt::CaseSensitivity)
KV_MEMBER(wrp_QString, QString_compare_2, IDispatch* p0, IDispatch* p1, LONG p2, int* r) { return Static(this, Value(r), [](QString& a0, QString& a1, LONG a2) { return QString::compare(a0, a1, Qt::CaseSensitivity(a2)); }, Ref<QString>(p0), Ref<QString>(p1), p2); }
// static compare(const QString &, const QLatin1String &, Qt::CaseSensitivity)
KV_MEMBER(wrp_QString, QString_compare_3, IDispatch* p0, IDispatch* p1, LONG p2, int* r) { return Static(this, Value(r), [](QString& a0, QLatin1String& a1, LONG a2) { return QString::compare(a0, a1, Qt::CaseSensitivity(a2)); }, Ref<QString>(p0), Ref<QLatin1String>(p1), p2); }
// static compare(const QLatin1String &, const QString &, Qt::CaseSensitivity): the negated result of the second argument's compare(const QLatin1String &, Qt::CaseSensitivity) const with the first
KV_MEMBER(wrp_QString, QString_compare_4, IDispatch* p0, IDispatch* p1, LONG p2, int* r) { return Static(this, Value(r), [](QLatin1String& a0, QString& a1, LONG a2) { return QString::compare(a0, a1, Qt::CaseSensitivity(a2)); }, Ref<QLatin1String>(p0), Ref<QString>(p1), p2); }
// constBegin() const: computed
KV_MEMBER(wrp_QString, QString_constBegin, IDispatch** r) { return Call<QString>(this, Object(r, u"QChar"), [](QString& s) { return s.constBegin(); }); }
// constEnd() const: computed, the place after the last character
KV_MEMBER(wrp_QString, QString_constEnd, IDispatch** r) { return Call<QString>(this, Object(r, u"QChar"), [](QString& s) { return s.constEnd(); }); }
// data()
KV_MEMBER(wrp_QString, QString_data, IDispatch** r) { return Call<QString>(this, Object(r, u"QChar"), [](QString& s) { return s.data(); }); }
// end()
KV_MEMBER(wrp_QString, QString_end, IDispatch** r) { return Call<QString>(this, Object(r, u"QChar"), [](QString& s) { return s.end(); }); }
// end() const: calls end()
KV_MEMBER(wrp_QString, QString_end_2, IDispatch** r) { return Call<QString>(this, Object(r, u"QChar"), [](QString& s) { return s.end(); }); }
// isDetached() const: computed
KV_MEMBER(wrp_QString, QString_isDetached, LONG* r) { return Call<QString>(this, Value(r), [](QString& s) { return s.isDetached(); }); }
// isRightToLeft() const
KV_MEMBER(wrp_QString, QString_isRightToLeft, LONG* r) { return Call<QString>(this, Value(r), [](QString& s) { return s.isRightToLeft(); }); }
// isSimpleText() const
KV_MEMBER(wrp_QString, QString_isSimpleText, LONG* r) { return Call<QString>(this, Value(r), [](QString& s) { return s.isSimpleText(); }); }
// static localeAwareCompare(const QString &, const QString &)
KV_MEMBER(wrp_QString, QString_localeAwareCompare, IDispatch* p0, IDispatch* p1, int* r) { return Static(this, Value(r), [](QString& a0, QString& a1) { return QString::localeAwareCompare(a0, a1); }, Ref<QString>(p0), Ref<QString>(p1)); }
// operator!=(const QByteArray &) const
KV_MEMBER(wrp_QString, QString_operator_NOTEQUAL, IDispatch* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QByteArray& a0) { return s != a0; }, Ref<QByteArray>(p0)); }
// operator!=(const char *) const
KV_MEMBER(wrp_QString, QString_operator_NOTEQUAL_2, unsigned char* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, unsigned char* a0) { return s != Chars(a0); }, p0); }
// operator+=(QChar::SpecialCharacter)
KV_MEMBER(wrp_QString, QString_operator_PLUS_ASSIGMENT, LONG p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, LONG a0) { return s += QChar::SpecialCharacter(a0); }, p0); }
// operator+=(const char *)
KV_MEMBER(wrp_QString, QString_operator_PLUS_ASSIGMENT_2, unsigned char* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned char* a0) { return s += Chars(a0); }, p0); }
// operator+=(const QByteArray &)
KV_MEMBER(wrp_QString, QString_operator_PLUS_ASSIGMENT_3, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QByteArray& a0) { return s += a0; }, Ref<QByteArray>(p0)); }
// operator+=(char)
KV_MEMBER(wrp_QString, QString_operator_PLUS_ASSIGMENT_4, unsigned char p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned char a0) { return s += char(a0); }, p0); }
// operator<(const QByteArray &) const
KV_MEMBER(wrp_QString, QString_operator_LESS, IDispatch* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QByteArray& a0) { return s < a0; }, Ref<QByteArray>(p0)); }
// operator<(const char *) const
KV_MEMBER(wrp_QString, QString_operator_LESS_2, unsigned char* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, unsigned char* a0) { return s < Chars(a0); }, p0); }
// operator<=(const QByteArray &) const
KV_MEMBER(wrp_QString, QString_operator_LESS_ASSIGMENT, IDispatch* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QByteArray& a0) { return s <= a0; }, Ref<QByteArray>(p0)); }
// operator<=(const char *) const
KV_MEMBER(wrp_QString, QString_operator_LESS_ASSIGMENT_3, unsigned char* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, unsigned char* a0) { return s <= Chars(a0); }, p0); }
// operator<=(const QLatin1String &) const
KV_MEMBER(wrp_QString, QString_operator_LESS_ASSIGMENT_4, IDispatch* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QLatin1String& a0) { return s <= a0; }, Ref<QLatin1String>(p0)); }
// operator=(char)
KV_MEMBER(wrp_QString, QString_operator_ASSIGMENT, unsigned char p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned char a0) { return s = char(a0); }, p0); }
// operator=(const char *)
KV_MEMBER(wrp_QString, QString_operator_ASSIGMENT_2, unsigned char* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned char* a0) { return s = Chars(a0); }, p0); }
// operator=(const QByteArray &)
KV_MEMBER(wrp_QString, QString_operator_ASSIGMENT_3, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QByteArray& a0) { return s = a0; }, Ref<QByteArray>(p0)); }
// operator==(const QByteArray &) const
KV_MEMBER(wrp_QString, QString_operator_EQUAL, IDispatch* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QByteArray& a0) { return s == a0; }, Ref<QByteArray>(p0)); }
// operator==(const char *) const
KV_MEMBER(wrp_QString, QString_operator_EQUAL_2, unsigned char* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, unsigned char* a0) { return s == Chars(a0); }, p0); }
// operator>(const QByteArray &) const
KV_MEMBER(wrp_QString, QString_operator_GREATER_2, IDispatch* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QByteArray& a0) { return s > a0; }, Ref<QByteArray>(p0)); }
// operator>(const char *) const
KV_MEMBER(wrp_QString, QString_operator_GREATER_3, unsigned char* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, unsigned char* a0) { return s > Chars(a0); }, p0); }
// operator>=(const QByteArray &) const
KV_MEMBER(wrp_QString, QString_operator_GREATER_ASSIGMENT, IDispatch* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QByteArray& a0) { return s >= a0; }, Ref<QByteArray>(p0)); }
// operator>=(const QLatin1String &) const
KV_MEMBER(wrp_QString, QString_operator_GREATER_ASSIGMENT_2, IDispatch* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QLatin1String& a0) { return s >= a0; }, Ref<QLatin1String>(p0)); }
// operator>=(const char *) const
KV_MEMBER(wrp_QString, QString_operator_GREATER_ASSIGMENT_4, unsigned char* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, unsigned char* a0) { return s >= Chars(a0); }, p0); }
// operator[](uint): computed, a QCharRef of the instance and the index
KV_MEMBER(wrp_QString, QString_operator_INDEXING, unsigned int p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QCharRef"), [](QString& s, unsigned int a0) { return s[uint(Position(a0))]; }, p0); }
// operator[](uint) const: computed through operator[](uint) and the conversion of the QCharRef to QChar
KV_MEMBER(wrp_QString, QString_operator_INDEXING_2, unsigned int p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QChar"), [](QString& s, unsigned int a0) { return QChar(s[uint(Position(a0))]); }, p0); }
// prepend(const QByteArray &)
KV_MEMBER(wrp_QString, QString_prepend, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QByteArray& a0) { return s.prepend(a0); }, Ref<QByteArray>(p0)); }
// prepend(const char *)
KV_MEMBER(wrp_QString, QString_prepend_2, unsigned char* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned char* a0) { return s.prepend(Chars(a0)); }, p0); }
// push_back(QChar)
KV_MEMBER(wrp_QString, QString_push_back, IDispatch* p0) { return Call<QString>(this, None(), [](QString& s, QChar& a0) { return s.push_back(a0); }, Ref<QChar>(p0)); }
// push_back(const QString &)
KV_MEMBER(wrp_QString, QString_push_back_2, IDispatch* p0) { return Call<QString>(this, None(), [](QString& s, QString& a0) { return s.push_back(a0); }, Ref<QString>(p0)); }
// push_front(const QString &)
KV_MEMBER(wrp_QString, QString_push_front, IDispatch* p0) { return Call<QString>(this, None(), [](QString& s, QString& a0) { return s.push_front(a0); }, Ref<QString>(p0)); }
// push_front(QChar)
KV_MEMBER(wrp_QString, QString_push_front_2, IDispatch* p0) { return Call<QString>(this, None(), [](QString& s, QChar& a0) { return s.push_front(a0); }, Ref<QChar>(p0)); }
// remove(const QRegExp &)
KV_MEMBER(wrp_QString, QString_remove, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QRegExp& a0) { return s.remove(a0); }, Ref<QRegExp>(p0)); }
// replace(QChar, const QString &, Qt::CaseSensitivity), its first argument (typed VT_UI1) made a QChar with QChar(char)
KV_MEMBER(wrp_QString, QString_replace, unsigned char p0, IDispatch* p1, LONG p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned char a0, QString& a1, LONG a2) { return s.replace(QChar(char(a0)), a1, Qt::CaseSensitivity(a2)); }, p0, Ref<QString>(p1), p2); }
// setNum(float, char, int)
KV_MEMBER(wrp_QString, QString_setNum, float p0, unsigned char p1, int p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, float a0, unsigned char a1, int a2) { return s.setNum(a0, char(a1), a2); }, p0, p1, p2); }
// setNum(ushort, int)
KV_MEMBER(wrp_QString, QString_setNum_2, unsigned short p0, int p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned short a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// setNum(short, int)
KV_MEMBER(wrp_QString, QString_setNum_3, short p0, int p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, short a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// arg(uint, int, int, const QChar &) const
KV_MEMBER(wrp_QString, QString_arg_13, unsigned int p0, int p1, int p2, IDispatch* p3, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned int a0, int a1, int a2, QChar& a3) { return s.arg(a0, a1, a2, a3); }, p0, p1, p2, Ref<QChar>(p3)); }
// squeeze()
KV_MEMBER(wrp_QString, QString_squeeze, ) { return Call<QString>(this, None(), [](QString& s) { return s.squeeze(); }); }
// contains(const QString &, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_contains_3, IDispatch* p0, LONG p1, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QString& a0, LONG a1) { return s.contains(a0, Qt::CaseSensitivity(a1)); }, Ref<QString>(p0), p1); }
// section(QChar, int, int, QString::SectionFlags) const
KV_MEMBER(wrp_QString, QString_section, IDispatch* p0, int p1, int p2, IDispatch* p3, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QChar& a0, int a1, int a2, auto a3) { return s.section(a0, a1, a2, a3); }, Ref<QChar>(p0), p1, p2, Flags<QString::SectionFlag>(p3)); }
// count() const: computed
KV_MEMBER(wrp_QString, QString_count, int* r) { return Call<QString>(this, Value(r), [](QString& s) { return s.count(); }); }
// operator!=(const QLatin1String &) const
KV_MEMBER(wrp_QString, QString_operator_NOTEQUAL_3, IDispatch* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QLatin1String& a0) { return s != a0; }, Ref<QLatin1String>(p0)); }
// operator[](int) const: calls operator[](int) and converts the QCharRef to QChar
KV_MEMBER(wrp_QString, QString_operator_INDEXING_3, int p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QChar"), [](QString& s, int a0) { return QChar(s[Position(a0)]); }, p0); }
// contains(QRegExp &) const
KV_MEMBER(wrp_QString, QString_contains_4, IDispatch* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QRegExp& a0) { return s.contains(a0); }, Ref<QRegExp>(p0)); }
// append(QChar)
KV_MEMBER(wrp_QString, QString_append_3, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QChar& a0) { return s.append(a0); }, Ref<QChar>(p0)); }
// append(const QLatin1String &)
KV_MEMBER(wrp_QString, QString_append_4, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QLatin1String& a0) { return s.append(a0); }, Ref<QLatin1String>(p0)); }
// append(const QString &)
KV_MEMBER(wrp_QString, QString_append_5, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0) { return s.append(a0); }, Ref<QString>(p0)); }
// arg(qlonglong, int, int, const QChar &) const
KV_MEMBER(wrp_QString, QString_arg_14, hyper p0, int p1, int p2, IDispatch* p3, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, qlonglong a0, int a1, int a2, QChar& a3) { return s.arg(a0, a1, a2, a3); }, p0, p1, p2, Ref<QChar>(p3)); }
// arg(double, int, char, int, const QChar &) const
KV_MEMBER(wrp_QString, QString_arg_15, double p0, int p1, unsigned char p2, int p3, IDispatch* p4, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, double a0, int a1, unsigned char a2, int a3, QChar& a4) { return s.arg(a0, a1, char(a2), a3, a4); }, p0, p1, p2, p3, Ref<QChar>(p4)); }
// arg(char, int, const QChar &) const
KV_MEMBER(wrp_QString, QString_arg_16, unsigned char p0, int p1, IDispatch* p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned char a0, int a1, QChar& a2) { return s.arg(char(a0), a1, a2); }, p0, p1, Ref<QChar>(p2)); }
// arg(QChar, int, const QChar &) const
KV_MEMBER(wrp_QString, QString_arg_17, IDispatch* p0, int p1, IDispatch* p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QChar& a0, int a1, QChar& a2) { return s.arg(a0, a1, a2); }, Ref<QChar>(p0), p1, Ref<QChar>(p2)); }
// arg(const QString &, int, const QChar &) const
KV_MEMBER(wrp_QString, QString_arg_18, IDispatch* p0, int p1, IDispatch* p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0, int a1, QChar& a2) { return s.arg(a0, a1, a2); }, Ref<QString>(p0), p1, Ref<QChar>(p2)); }
// arg(qulonglong, int, int, const QChar &) const
KV_MEMBER(wrp_QString, QString_arg_19, MIDL_uhyper p0, int p1, int p2, IDispatch* p3, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, qulonglong a0, int a1, int a2, QChar& a3) { return s.arg(a0, a1, a2, a3); }, p0, p1, p2, Ref<QChar>(p3)); }
// chop(int)
KV_MEMBER(wrp_QString, QString_chop, int p0) { return Call<QString>(this, None(), [](QString& s, int a0) { return s.chop(a0); }, p0); }
// compare(const QLatin1String &, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_compare_5, IDispatch* p0, LONG p1, int* r) { return Call<QString>(this, Value(r), [](QString& s, QLatin1String& a0, LONG a1) { return s.compare(a0, Qt::CaseSensitivity(a1)); }, Ref<QLatin1String>(p0), p1); }
// compare(const QString &) const
KV_MEMBER(wrp_QString, QString_compare_6, IDispatch* p0, int* r) { return Call<QString>(this, Value(r), [](QString& s, QString& a0) { return s.compare(a0); }, Ref<QString>(p0)); }
// compare(const QString &, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_compare_7, IDispatch* p0, LONG p1, int* r) { return Call<QString>(this, Value(r), [](QString& s, QString& a0, LONG a1) { return s.compare(a0, Qt::CaseSensitivity(a1)); }, Ref<QString>(p0), p1); }
// constData() const: computed
KV_MEMBER(wrp_QString, QString_constData, IDispatch** r) { return Call<QString>(this, Object(r, u"QChar"), [](QString& s) { return s.constData(); }); }
// count(QChar, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_count_2, IDispatch* p0, LONG p1, int* r) { return Call<QString>(this, Value(r), [](QString& s, QChar& a0, LONG a1) { return s.count(a0, Qt::CaseSensitivity(a1)); }, Ref<QChar>(p0), p1); }
// count(const QRegExp &) const
KV_MEMBER(wrp_QString, QString_count_3, IDispatch* p0, int* r) { return Call<QString>(this, Value(r), [](QString& s, QRegExp& a0) { return s.count(a0); }, Ref<QRegExp>(p0)); }
// count(const QString &, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_count_4, IDispatch* p0, LONG p1, int* r) { return Call<QString>(this, Value(r), [](QString& s, QString& a0, LONG a1) { return s.count(a0, Qt::CaseSensitivity(a1)); }, Ref<QString>(p0), p1); }
// endsWith(const QLatin1String &, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_endsWith_2, IDispatch* p0, LONG p1, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QLatin1String& a0, LONG a1) { return s.endsWith(a0, Qt::CaseSensitivity(a1)); }, Ref<QLatin1String>(p0), p1); }
// endsWith(const QString &, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_endsWith_3, IDispatch* p0, LONG p1, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QString& a0, LONG a1) { return s.endsWith(a0, Qt::CaseSensitivity(a1)); }, Ref<QString>(p0), p1); }
// endsWith(const QChar &, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_endsWith_4, IDispatch* p0, LONG p1, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QChar& a0, LONG a1) { return s.endsWith(a0, Qt::CaseSensitivity(a1)); }, Ref<QChar>(p0), p1); }
// fill(QChar, int)
KV_MEMBER(wrp_QString, QString_fill, IDispatch* p0, int p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QChar& a0, int a1) { return s.fill(a0, a1); }, Ref<QChar>(p0), p1); }
// static fromLatin1(const char *, int)
KV_MEMBER(wrp_QString, QString_fromLatin1, unsigned char* p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](unsigned char* a0, int a1) { return QString::fromLatin1(Chars(a0), a1); }, p0, p1); }
// static fromLocal8Bit(const char *, int)
KV_MEMBER(wrp_QString, QString_fromLocal8Bit, unsigned char* p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](unsigned char* a0, int a1) { return QString::fromLocal8Bit(Chars(a0), a1); }, p0, p1); }
// static fromRawData(const QChar *, int)
KV_MEMBER(wrp_QString, QString_fromRawData, IDispatch* p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](QChar* a0, int a1) { return QString::fromRawData(Span(a0, a1), Count(a1)); }, Ptr<QChar>(p0), p1); }
// static fromUcs4(const uint *, int)
KV_MEMBER(wrp_QString, QString_fromUcs4, unsigned int* p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](unsigned int* a0, int a1) { return QString::fromUcs4(Span(a0, a1 < 0 ? 1 : a1), a1); }, p0, p1); }
// static fromUtf16(const ushort *, int)
KV_MEMBER(wrp_QString, QString_fromUtf16, unsigned short* p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](unsigned short* a0, int a1) { return QString::fromUtf16(a0, a1); }, p0, p1); }
// static fromUtf8(const char *, int)
KV_MEMBER(wrp_QString, QString_fromUtf8, unsigned char* p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](unsigned char* a0, int a1) { return QString::fromUtf8(Chars(a0), a1); }, p0, p1); }
// indexOf(QRegExp &, int) const
KV_MEMBER(wrp_QString, QString_indexOf, IDispatch* p0, int p1, int* r) { return Call<QString>(this, Value(r), [](QString& s, QRegExp& a0, int a1) { return s.indexOf(a0, a1); }, Ref<QRegExp>(p0), p1); }
// indexOf(const QString &, int, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_indexOf_2, IDispatch* p0, int p1, LONG p2, int* r) { return Call<QString>(this, Value(r), [](QString& s, QString& a0, int a1, LONG a2) { return s.indexOf(a0, a1, Qt::CaseSensitivity(a2)); }, Ref<QString>(p0), p1, p2); }
// indexOf(QChar, int, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_indexOf_3, IDispatch* p0, int p1, LONG p2, int* r) { return Call<QString>(this, Value(r), [](QString& s, QChar& a0, int a1, LONG a2) { return s.indexOf(a0, a1, Qt::CaseSensitivity(a2)); }, Ref<QChar>(p0), p1, p2); }
// insert(int, const QLatin1String &)
KV_MEMBER(wrp_QString, QString_insert, int p0, IDispatch* p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0, QLatin1String& a1) { return s.insert(Insertion(a0, a1.size()), a1); }, p0, Ref<QLatin1String>(p1)); }
// insert(int, const QChar *, int)
KV_MEMBER(wrp_QString, QString_insert_2, int p0, IDispatch* p1, int p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0, QChar* a1, int a2) { return s.insert(Insertion(a0, a2), Span(a1, a2), a2); }, p0, Ptr<QChar>(p1), p2); }
// insert(int, QChar)
KV_MEMBER(wrp_QString, QString_insert_3, int p0, IDispatch* p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0, QChar& a1) { return s.insert(Insertion(a0, 1), a1); }, p0, Ref<QChar>(p1)); }
// insert(int, const QString &)
KV_MEMBER(wrp_QString, QString_insert_4, int p0, IDispatch* p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0, QString& a1) { return s.insert(Insertion(a0, a1.size()), a1); }, p0, Ref<QString>(p1)); }
// lastIndexOf(QRegExp &, int) const
KV_MEMBER(wrp_QString, QString_lastIndexOf, IDispatch* p0, int p1, int* r) { return Call<QString>(this, Value(r), [](QString& s, QRegExp& a0, int a1) { return s.lastIndexOf(a0, a1); }, Ref<QRegExp>(p0), p1); }
// lastIndexOf(QChar, int, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_lastIndexOf_2, IDispatch* p0, int p1, LONG p2, int* r) { return Call<QString>(this, Value(r), [](QString& s, QChar& a0, int a1, LONG a2) { return s.lastIndexOf(a0, a1, Qt::CaseSensitivity(a2)); }, Ref<QChar>(p0), p1, p2); }
// lastIndexOf(const QString &, int, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_lastIndexOf_3, IDispatch* p0, int p1, LONG p2, int* r) { return Call<QString>(this, Value(r), [](QString& s, QString& a0, int a1, LONG a2) { return s.lastIndexOf(a0, a1, Qt::CaseSensitivity(a2)); }, Ref<QString>(p0), p1, p2); }
// left(int) const
KV_MEMBER(wrp_QString, QString_left, int p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0) { return s.left(a0); }, p0); }
// leftJustified(int, QChar, bool) const
KV_MEMBER(wrp_QString, QString_leftJustified, int p0, IDispatch* p1, LONG p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0, QChar& a1, LONG a2) { return s.leftJustified(a0, a1, a2 != 0); }, p0, Ref<QChar>(p1), p2); }
// localeAwareCompare(const QString &) const
KV_MEMBER(wrp_QString, QString_localeAwareCompare_2, IDispatch* p0, int* r) { return Call<QString>(this, Value(r), [](QString& s, QString& a0) { return s.localeAwareCompare(a0); }, Ref<QString>(p0)); }
// mid(int, int) const
KV_MEMBER(wrp_QString, QString_mid, int p0, int p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0, int a1) { return s.mid(a0, a1); }, p0, p1); }
// normalized(QString::NormalizationForm, QChar::UnicodeVersion) const
KV_MEMBER(wrp_QString, QString_normalized, LONG p0, LONG p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, LONG a0, LONG a1) { return s.normalized(QString::NormalizationForm(a0), QChar::UnicodeVersion(a1)); }, p0, p1); }
// normalized(QString::NormalizationForm) const
KV_MEMBER(wrp_QString, QString_normalized_2, LONG p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, LONG a0) { return s.normalized(QString::NormalizationForm(a0)); }, p0); }
// static number(long, int)
KV_MEMBER(wrp_QString, QString_number, LONG p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](LONG a0, int a1) { return QString::number(a0, FormatBase(a1)); }, p0, p1); }
// static number(double, char, int)
KV_MEMBER(wrp_QString, QString_number_2, double p0, unsigned char p1, int p2, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](double a0, unsigned char a1, int a2) { return QString::number(a0, char(a1), a2); }, p0, p1, p2); }
// static number(qulonglong, int)
KV_MEMBER(wrp_QString, QString_number_3, MIDL_uhyper p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](qulonglong a0, int a1) { return QString::number(a0, FormatBase(a1)); }, p0, p1); }
// static number(uint, int)
KV_MEMBER(wrp_QString, QString_number_4, unsigned int p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](unsigned int a0, int a1) { return QString::number(a0, FormatBase(a1)); }, p0, p1); }
// static number(qlonglong, int)
KV_MEMBER(wrp_QString, QString_number_5, hyper p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](qlonglong a0, int a1) { return QString::number(a0, FormatBase(a1)); }, p0, p1); }
// static number(int, int)
KV_MEMBER(wrp_QString, QString_number_6, int p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](int a0, int a1) { return QString::number(a0, FormatBase(a1)); }, p0, p1); }
// static number(ulong, int)
KV_MEMBER(wrp_QString, QString_number_7, ULONG p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](ULONG a0, int a1) { return QString::number(a0, FormatBase(a1)); }, p0, p1); }
// operator<(const QLatin1String &) const
KV_MEMBER(wrp_QString, QString_operator_LESS_3, IDispatch* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QLatin1String& a0) { return s < a0; }, Ref<QLatin1String>(p0)); }
// operator=(const QString &)
KV_MEMBER(wrp_QString, QString_operator_ASSIGMENT_4, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0) { return s = a0; }, Ref<QString>(p0)); }
// operator=(QChar)
KV_MEMBER(wrp_QString, QString_operator_ASSIGMENT_5, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QChar& a0) { return s = a0; }, Ref<QChar>(p0)); }
// operator==(const QLatin1String &) const
KV_MEMBER(wrp_QString, QString_operator_EQUAL_4, IDispatch* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QLatin1String& a0) { return s == a0; }, Ref<QLatin1String>(p0)); }
// operator>(const QLatin1String &) const
KV_MEMBER(wrp_QString, QString_operator_GREATER_4, IDispatch* p0, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QLatin1String& a0) { return s > a0; }, Ref<QLatin1String>(p0)); }
// prepend(const QString &)
KV_MEMBER(wrp_QString, QString_prepend_3, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0) { return s.prepend(a0); }, Ref<QString>(p0)); }
// remove(const QString &, Qt::CaseSensitivity)
KV_MEMBER(wrp_QString, QString_remove_4, IDispatch* p0, LONG p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0, LONG a1) { return s.remove(a0, Qt::CaseSensitivity(a1)); }, Ref<QString>(p0), p1); }
// remove(int, int)
KV_MEMBER(wrp_QString, QString_remove_5, int p0, int p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0, int a1) { return s.remove(a0, a1); }, p0, p1); }
// remove(QChar, Qt::CaseSensitivity)
KV_MEMBER(wrp_QString, QString_remove_6, IDispatch* p0, LONG p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QChar& a0, LONG a1) { return s.remove(a0, Qt::CaseSensitivity(a1)); }, Ref<QChar>(p0), p1); }
// replace(int, int, const QChar *, int)
KV_MEMBER(wrp_QString, QString_replace_5, int p0, int p1, IDispatch* p2, int p3, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0, int a1, QChar* a2, int a3) { return s.replace(a0, Count(a1), Span(a2, a3), Count(a3)); }, p0, p1, Ptr<QChar>(p2), p3); }
// replace(const QString &, const QString &, Qt::CaseSensitivity)
KV_MEMBER(wrp_QString, QString_replace_6, IDispatch* p0, IDispatch* p1, LONG p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0, QString& a1, LONG a2) { return s.replace(a0, a1, Qt::CaseSensitivity(a2)); }, Ref<QString>(p0), Ref<QString>(p1), p2); }
// replace(int, int, QChar)
KV_MEMBER(wrp_QString, QString_replace_7, int p0, int p1, IDispatch* p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0, int a1, QChar& a2) { return s.replace(a0, Count(a1), a2); }, p0, p1, Ref<QChar>(p2)); }
// replace(QChar, const QString &, Qt::CaseSensitivity)
KV_MEMBER(wrp_QString, QString_replace_8, IDispatch* p0, IDispatch* p1, LONG p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QChar& a0, QString& a1, LONG a2) { return s.replace(a0, a1, Qt::CaseSensitivity(a2)); }, Ref<QChar>(p0), Ref<QString>(p1), p2); }
// replace(QChar, QChar, Qt::CaseSensitivity)
KV_MEMBER(wrp_QString, QString_replace_9, IDispatch* p0, IDispatch* p1, LONG p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QChar& a0, QChar& a1, LONG a2) { return s.replace(a0, a1, Qt::CaseSensitivity(a2)); }, Ref<QChar>(p0), Ref<QChar>(p1), p2); }
// replace(const QRegExp &, const QString &)
KV_MEMBER(wrp_QString, QString_replace_10, IDispatch* p0, IDispatch* p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QRegExp& a0, QString& a1) { return s.replace(a0, a1); }, Ref<QRegExp>(p0), Ref<QString>(p1)); }
// replace(int, int, const QString &)
KV_MEMBER(wrp_QString, QString_replace_11, int p0, int p1, IDispatch* p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0, int a1, QString& a2) { return s.replace(a0, Count(a1), a2); }, p0, p1, Ref<QString>(p2)); }
// reserve(int)
KV_MEMBER(wrp_QString, QString_reserve, int p0) { return Call<QString>(this, None(), [](QString& s, int a0) { return s.reserve(a0); }, p0); }
// resize(int)
KV_MEMBER(wrp_QString, QString_resize, int p0) { return Call<QString>(this, None(), [](QString& s, int a0) { return s.resize(a0); }, p0); }
// right(int) const
KV_MEMBER(wrp_QString, QString_right, int p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0) { return s.right(a0); }, p0); }
// rightJustified(int, QChar, bool) const
KV_MEMBER(wrp_QString, QString_rightJustified, int p0, IDispatch* p1, LONG p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0, QChar& a1, LONG a2) { return s.rightJustified(a0, a1, a2 != 0); }, p0, Ref<QChar>(p1), p2); }
// section(const QString &, int, int, QString::SectionFlags) const
KV_MEMBER(wrp_QString, QString_section_2, IDispatch* p0, int p1, int p2, IDispatch* p3, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0, int a1, int a2, auto a3) { return s.section(a0, a1, a2, a3); }, Ref<QString>(p0), p1, p2, Flags<QString::SectionFlag>(p3)); }
// section(const QRegExp &, int, int, QString::SectionFlags) const
KV_MEMBER(wrp_QString, QString_section_3, IDispatch* p0, int p1, int p2, IDispatch* p3, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QRegExp& a0, int a1, int a2, auto a3) { return s.section(a0, a1, a2, a3); }, Ref<QRegExp>(p0), p1, p2, Flags<QString::SectionFlag>(p3)); }
// setNum(uint, int)
KV_MEMBER(wrp_QString, QString_setNum_4, unsigned int p0, int p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned int a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// setNum(int, int)
KV_MEMBER(wrp_QString, QString_setNum_5, int p0, int p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// setNum(qulonglong, int)
KV_MEMBER(wrp_QString, QString_setNum_6, MIDL_uhyper p0, int p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, qulonglong a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// setNum(ulong, int)
KV_MEMBER(wrp_QString, QString_setNum_7, ULONG p0, int p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, ULONG a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// setNum(qlonglong, int)
KV_MEMBER(wrp_QString, QString_setNum_8, hyper p0, int p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, qlonglong a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// setNum(long, int)
KV_MEMBER(wrp_QString, QString_setNum_9, LONG p0, int p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, LONG a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// setNum(double, char, int)
KV_MEMBER(wrp_QString, QString_setNum_10, double p0, unsigned char p1, int p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, double a0, unsigned char a1, int a2) { return s.setNum(a0, char(a1), a2); }, p0, p1, p2); }
// setUnicode(const QChar *, int)
KV_MEMBER(wrp_QString, QString_setUnicode, IDispatch* p0, int p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QChar* a0, int a1) { return s.setUnicode(a0, a1); }, Ptr<QChar>(p0), p1); }
// setUtf16(const ushort *, int)
KV_MEMBER(wrp_QString, QString_setUtf16, unsigned short* p0, int p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned short* a0, int a1) { return s.setUtf16(a0, a1); }, p0, p1); }
// simplified() const
KV_MEMBER(wrp_QString, QString_simplified, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s) { return s.simplified(); }); }
// split(const QRegExp &, QString::SplitBehavior) const
KV_MEMBER(wrp_QString, QString_split, IDispatch* p0, LONG p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QStringList"), [](QString& s, QRegExp& a0, LONG a1) { return s.split(a0, QString::SplitBehavior(a1)); }, Ref<QRegExp>(p0), p1); }
// split(const QString &, QString::SplitBehavior, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_split_2, IDispatch* p0, LONG p1, LONG p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QStringList"), [](QString& s, QString& a0, LONG a1, LONG a2) { return s.split(a0, QString::SplitBehavior(a1), Qt::CaseSensitivity(a2)); }, Ref<QString>(p0), p1, p2); }
// split(const QChar &, QString::SplitBehavior, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_split_3, IDispatch* p0, LONG p1, LONG p2, IDispatch** r) { return Call<QString>(this, Copy(r, u"QStringList"), [](QString& s, QChar& a0, LONG a1, LONG a2) { return s.split(a0, QString::SplitBehavior(a1), Qt::CaseSensitivity(a2)); }, Ref<QChar>(p0), p1, p2); }
// sprintf(const char *, ...) with the format as its only argument
KV_MEMBER(wrp_QString, QString_sprintf, unsigned char* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned char* a0) { return s = FormatWithoutValues(Chars(a0)); }, p0); }
// startsWith(const QChar &, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_startsWith_2, IDispatch* p0, LONG p1, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QChar& a0, LONG a1) { return s.startsWith(a0, Qt::CaseSensitivity(a1)); }, Ref<QChar>(p0), p1); }
// startsWith(const QString &, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_startsWith_3, IDispatch* p0, LONG p1, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QString& a0, LONG a1) { return s.startsWith(a0, Qt::CaseSensitivity(a1)); }, Ref<QString>(p0), p1); }
// startsWith(const QLatin1String &, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_startsWith_4, IDispatch* p0, LONG p1, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QLatin1String& a0, LONG a1) { return s.startsWith(a0, Qt::CaseSensitivity(a1)); }, Ref<QLatin1String>(p0), p1); }
// toCaseFolded() const
KV_MEMBER(wrp_QString, QString_toCaseFolded, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s) { return s.toCaseFolded(); }); }
// toDouble(bool *) const
KV_MEMBER(wrp_QString, QString_toDouble, LONG* p0, double* r) { return Call<QString>(this, Value(r), [](QString& s, bool* a0) { return s.toDouble(a0); }, OkFlag(p0)); }
// toFloat(bool *) const
KV_MEMBER(wrp_QString, QString_toFloat, LONG* p0, float* r) { return Call<QString>(this, Value(r), [](QString& s, bool* a0) { return s.toFloat(a0); }, OkFlag(p0)); }
// toInt(bool *, int) const
KV_MEMBER(wrp_QString, QString_toInt, LONG* p0, int p1, int* r) { return Call<QString>(this, Value(r), [](QString& s, bool* a0, int a1) { return s.toInt(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toLatin1() const
KV_MEMBER(wrp_QString, QString_toLatin1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QByteArray"), [](QString& s) { return s.toLatin1(); }); }
// toLocal8Bit() const
KV_MEMBER(wrp_QString, QString_toLocal8Bit, IDispatch** r) { return Call<QString>(this, Copy(r, u"QByteArray"), [](QString& s) { return s.toLocal8Bit(); }); }
// toLong(bool *, int) const
KV_MEMBER(wrp_QString, QString_toLong, LONG* p0, int p1, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, bool* a0, int a1) { return s.toInt(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toLongLong(bool *, int) const
KV_MEMBER(wrp_QString, QString_toLongLong, LONG* p0, int p1, hyper* r) { return Call<QString>(this, Value(r), [](QString& s, bool* a0, int a1) { return s.toLongLong(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toLower() const
KV_MEMBER(wrp_QString, QString_toLower, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s) { return s.toLower(); }); }
// toShort(bool *, int) const
KV_MEMBER(wrp_QString, QString_toShort, LONG* p0, int p1, short* r) { return Call<QString>(this, Value(r), [](QString& s, bool* a0, int a1) { return s.toShort(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toUInt(bool *, int) const
KV_MEMBER(wrp_QString, QString_toUInt, LONG* p0, int p1, unsigned int* r) { return Call<QString>(this, Value(r), [](QString& s, bool* a0, int a1) { return s.toUInt(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toULong(bool *, int) const
KV_MEMBER(wrp_QString, QString_toULong, LONG* p0, int p1, ULONG* r) { return Call<QString>(this, Value(r), [](QString& s, bool* a0, int a1) { return s.toUInt(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toULongLong(bool *, int) const
KV_MEMBER(wrp_QString, QString_toULongLong, LONG* p0, int p1, MIDL_uhyper* r) { return Call<QString>(this, Value(r), [](QString& s, bool* a0, int a1) { return s.toULongLong(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toUShort(bool *, int) const
KV_MEMBER(wrp_QString, QString_toUShort, LONG* p0, int p1, unsigned short* r) { return Call<QString>(this, Value(r), [](QString& s, bool* a0, int a1) { return s.toUShort(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toUcs4() const
KV_MEMBER(wrp_QString, QString_toUcs4, IDispatch** r) { return Call<QString>(this, Copy(r, u"QVector<unsigned int>"), [](QString& s) { return s.toUcs4(); }); }
// toUpper() const
KV_MEMBER(wrp_QString, QString_toUpper, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s) { return s.toUpper(); }); }
// toUtf8() const
KV_MEMBER(wrp_QString, QString_toUtf8, IDispatch** r) { return Call<QString>(this, Copy(r, u"QByteArray"), [](QString& s) { return s.toUtf8(); }); }
// trimmed() const
KV_MEMBER(wrp_QString, QString_trimmed, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s) { return s.trimmed(); }); }
// truncate(int)
KV_MEMBER(wrp_QString, QString_truncate, int p0) { return Call<QString>(this, None(), [](QString& s, int a0) { return s.truncate(a0); }, p0); }
// utf16() const
KV_MEMBER(wrp_QString, QString_utf16, unsigned short** r) { return Call<QString>(this, Raw(r), [](QString& s) { return s.utf16(); }); }
// vsprintf(const char *, va_list), the second argument (typed PTR(VT_UI1), in and out) handed over as the va_list
KV_MEMBER(wrp_QString, QString_vsprintf, unsigned char* p0, unsigned char* p1, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, unsigned char* a0, unsigned char*) { return s = FormatWithoutValues(Chars(a0)); }, p0, p1); }
// data() const: calls data()
KV_MEMBER(wrp_QString, QString_data_2, IDispatch** r) { return Call<QString>(this, Object(r, u"QChar"), [](QString& s) { return s.data(); }); }
// detach()
KV_MEMBER(wrp_QString, QString_detach, ) { return Call<QString>(this, None(), [](QString& s) { return s.detach(); }); }
// prepend(QChar)
KV_MEMBER(wrp_QString, QString_prepend_4, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QChar& a0) { return s.prepend(a0); }, Ref<QChar>(p0)); }
// prepend(const QLatin1String &)
KV_MEMBER(wrp_QString, QString_prepend_5, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QLatin1String& a0) { return s.prepend(a0); }, Ref<QLatin1String>(p0)); }
// unicode() const: computed
KV_MEMBER(wrp_QString, QString_unicode, IDispatch** r) { return Call<QString>(this, Object(r, u"QChar"), [](QString& s) { return s.unicode(); }); }
// arg(int, int, int, const QChar &) const
KV_MEMBER(wrp_QString, QString_arg_20, int p0, int p1, int p2, IDispatch* p3, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, int a0, int a1, int a2, QChar& a3) { return s.arg(a0, a1, a2, a3); }, p0, p1, p2, Ref<QChar>(p3)); }
// at(int) const
KV_MEMBER(wrp_QString, QString_at, int p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QChar"), [](QString& s, int a0) { return s.at(At(a0, s.size())); }, p0); }
// clear()
KV_MEMBER(wrp_QString, QString_clear, ) { return Call<QString>(this, None(), [](QString& s) { return s.clear(); }); }
// contains(QChar, Qt::CaseSensitivity) const
KV_MEMBER(wrp_QString, QString_contains_5, IDispatch* p0, LONG p1, LONG* r) { return Call<QString>(this, Value(r), [](QString& s, QChar& a0, LONG a1) { return s.contains(a0, Qt::CaseSensitivity(a1)); }, Ref<QChar>(p0), p1); }
// length() const: computed
KV_MEMBER(wrp_QString, QString_length, int* r) { return Call<QString>(this, Value(r), [](QString& s) { return s.length(); }); }
// operator+=(const QLatin1String &)
KV_MEMBER(wrp_QString, QString_operator_PLUS_ASSIGMENT_5, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QLatin1String& a0) { return s += a0; }, Ref<QLatin1String>(p0)); }
// operator[](int)
KV_MEMBER(wrp_QString, QString_operator_INDEXING_4, int p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QCharRef"), [](QString& s, int a0) { return s[Position(a0)]; }, p0); }
// size() const: computed
KV_MEMBER(wrp_QString, QString_size, int* r) { return Call<QString>(this, Value(r), [](QString& s) { return s.size(); }); }
// isEmpty() const: computed
KV_MEMBER(wrp_QString, QString_isEmpty, LONG* r) { return Call<QString>(this, Value(r), [](QString& s) { return s.isEmpty(); }); }
// isNull() const: computed
KV_MEMBER(wrp_QString, QString_isNull, LONG* r) { return Call<QString>(this, Value(r), [](QString& s) { return s.isNull(); }); }
// operator+=(const QString &)
KV_MEMBER(wrp_QString, QString_operator_PLUS_ASSIGMENT_6, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QString& a0) { return s += a0; }, Ref<QString>(p0)); }
// operator+=(QChar)
KV_MEMBER(wrp_QString, QString_operator_PLUS_ASSIGMENT_7, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QChar& a0) { return s += a0; }, Ref<QChar>(p0)); }
// operator=(const QLatin1String &)
KV_MEMBER(wrp_QString, QString_operator_ASSIGMENT_6, IDispatch* p0, IDispatch** r) { return Call<QString>(this, Copy(r, u"QString"), [](QString& s, QLatin1String& a0) { return s = a0; }, Ref<QLatin1String>(p0)); }
// the destructor ~QString(), in place
KV_MEMBER(wrp_QString, QString_DTOR_QString, ) { return Call<QString>(this, None(), [](QString& s) { s.~QString(); }); }
