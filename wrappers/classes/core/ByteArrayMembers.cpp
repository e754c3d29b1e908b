// Members of the wrapper class of QByteArray.
#include "StringFamily.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace kvqt::members;

// append(const QString &)
KV_MEMBER(wrp_QByteArray, QByteArray_append, IDispatch* p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, QString& a0) { return s.append(a0); }, Ref<QString>(p0)); }
// begin()
KV_MEMBER(wrp_QByteArray, QByteArray_begin, unsigned char** r) { return Call<QByteArray>(this, Raw(r), [](QByteArray& s) { return s.begin(); }); }
// begin() const: calls begin()
KV_MEMBER(wrp_QByteArray, QByteArray_begin_2, unsigned char** r) { return Call<QByteArray>(this, Raw(r), [](QByteArray& s) { return s.begin(); }); }
// capacity() const
KV_MEMBER(wrp_QByteArray, QByteArray_capacity, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s) { return s.capacity(); }); }
// constBegin() const
KV_MEMBER(wrp_QByteArray, QByteArray_constBegin, unsigned char** r) { return Call<QByteArray>(this, Raw(r), [](QByteArray& s) { return s.constBegin(); }); }
// constEnd() const
KV_MEMBER(wrp_QByteArray, QByteArray_constEnd, unsigned char** r) { return Call<QByteArray>(this, Raw(r), [](QByteArray& s) { return s.constEnd(); }); }
// contains(const QByteArray &) const
KV_MEMBER(wrp_QByteArray, QByteArray_contains, IDispatch* p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QByteArray& a0) { return s.contains(a0); }, Ref<QByteArray>(p0)); }
// contains(const char *) const
KV_MEMBER(wrp_QByteArray, QByteArray_contains_2, unsigned char* p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, unsigned char* a0) { return s.contains(Chars(a0)); }, p0); }
// end()
KV_MEMBER(wrp_QByteArray, QByteArray_end, unsigned char** r) { return Call<QByteArray>(this, Raw(r), [](QByteArray& s) { return s.end(); }); }
// end() const: calls end()
KV_MEMBER(wrp_QByteArray, QByteArray_end_2, unsigned char** r) { return Call<QByteArray>(this, Raw(r), [](QByteArray& s) { return s.end(); }); }
// indexOf(const QString &, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_indexOf, IDispatch* p0, int p1, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QString& a0, int a1) { return s.indexOf(a0, a1); }, Ref<QString>(p0), p1); }
// insert(int, const QString &)
KV_MEMBER(wrp_QByteArray, QByteArray_insert, int p0, IDispatch* p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, int a0, QString& a1) { return s.insert(Insertion(a0, a1.size()), a1); }, p0, Ref<QString>(p1)); }
// lastIndexOf(const QString &, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_lastIndexOf, IDispatch* p0, int p1, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QString& a0, int a1) { return s.lastIndexOf(a0, a1); }, Ref<QString>(p0), p1); }
// operator!=(const QString &) const
KV_MEMBER(wrp_QByteArray, QByteArray_operator_NOTEQUAL, IDispatch* p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QString& a0) { return s != a0; }, Ref<QString>(p0)); }
// operator+=(const QString &)
KV_MEMBER(wrp_QByteArray, QByteArray_operator_PLUS_ASSIGMENT, IDispatch* p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, QString& a0) { return s += a0; }, Ref<QString>(p0)); }
// operator<(const QString &) const
KV_MEMBER(wrp_QByteArray, QByteArray_operator_LESS, IDispatch* p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QString& a0) { return s < a0; }, Ref<QString>(p0)); }
// operator<=(const QString &) const
KV_MEMBER(wrp_QByteArray, QByteArray_operator_LESS_ASSIGMENT, IDispatch* p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QString& a0) { return s <= a0; }, Ref<QString>(p0)); }
// operator==(const QString &) const
KV_MEMBER(wrp_QByteArray, QByteArray_operator_EQUAL, IDispatch* p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QString& a0) { return s == a0; }, Ref<QString>(p0)); }
// operator>(const QString &) const
KV_MEMBER(wrp_QByteArray, QByteArray_operator_GREATER, IDispatch* p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QString& a0) { return s > a0; }, Ref<QString>(p0)); }
// operator>=(const QString &) const
KV_MEMBER(wrp_QByteArray, QByteArray_operator_GREATER_ASSIGMENT, IDispatch* p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QString& a0) { return s >= a0; }, Ref<QString>(p0)); }
// push_back(const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_push_back, IDispatch* p0) { return Call<QByteArray>(this, None(), [](QByteArray& s, QByteArray& a0) { return s.push_back(a0); }, Ref<QByteArray>(p0)); }
// push_back(char)
KV_MEMBER(wrp_QByteArray, QByteArray_push_back_2, unsigned char p0) { return Call<QByteArray>(this, None(), [](QByteArray& s, unsigned char a0) { return s.push_back(char(a0)); }, p0); }
// push_back(const char *)
KV_MEMBER(wrp_QByteArray, QByteArray_push_back_3, unsigned char* p0) { return Call<QByteArray>(this, None(), [](QByteArray& s, unsigned char* a0) { return s.push_back(Chars(a0)); }, p0); }
// push_front(char)
KV_MEMBER(wrp_QByteArray, QByteArray_push_front, unsigned char p0) { return Call<QByteArray>(this, None(), [](QByteArray& s, unsigned char a0) { return s.push_front(char(a0)); }, p0); }
// push_front(const char *)
KV_MEMBER(wrp_QByteArray, QByteArray_push_front_2, unsigned char* p0) { return Call<QByteArray>(this, None(), [](QByteArray& s, unsigned char* a0) { return s.push_front(Chars(a0)); }, p0); }
// push_front(const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_push_front_3, IDispatch* p0) { return Call<QByteArray>(this, None(), [](QByteArray& s, QByteArray& a0) { return s.push_front(a0); }, Ref<QByteArray>(p0)); }
// replace(char, const char *)
KV_MEMBER(wrp_QByteArray, QByteArray_replace, unsigned char p0, unsigned char* p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char a0, unsigned char* a1) { return s.replace(char(a0), Chars(a1)); }, p0, p1); }
// replace(const QByteArray &, const char *)
KV_MEMBER(wrp_QByteArray, QByteArray_replace_2, IDispatch* p0, unsigned char* p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, QByteArray& a0, unsigned char* a1) { return s.replace(a0, Chars(a1)); }, Ref<QByteArray>(p0), p1); }
// replace(const char *, const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_replace_3, unsigned char* p0, IDispatch* p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char* a0, QByteArray& a1) { return s.replace(Chars(a0), a1); }, p0, Ref<QByteArray>(p1)); }
// replace(const QString &, const char *)
KV_MEMBER(wrp_QByteArray, QByteArray_replace_4, IDispatch* p0, unsigned char* p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, QString& a0, unsigned char* a1) { return s.replace(a0, Chars(a1)); }, Ref<QString>(p0), p1); }
// replace(const QString &, const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_replace_5, IDispatch* p0, IDispatch* p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, QString& a0, QByteArray& a1) { return s.replace(a0, a1); }, Ref<QString>(p0), Ref<QByteArray>(p1)); }
// replace(char, const QString &)
KV_MEMBER(wrp_QByteArray, QByteArray_replace_6, unsigned char p0, IDispatch* p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char a0, QString& a1) { return s.replace(char(a0), a1); }, p0, Ref<QString>(p1)); }
// setNum(short, int)
KV_MEMBER(wrp_QByteArray, QByteArray_setNum, short p0, int p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, short a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// setNum(ushort, int)
KV_MEMBER(wrp_QByteArray, QByteArray_setNum_2, unsigned short p0, int p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned short a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// setNum(float, char, int)
KV_MEMBER(wrp_QByteArray, QByteArray_setNum_3, float p0, unsigned char p1, int p2, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, float a0, unsigned char a1, int a2) { return s.setNum(a0, char(a1), a2); }, p0, p1, p2); }
// squeeze()
KV_MEMBER(wrp_QByteArray, QByteArray_squeeze, ) { return Call<QByteArray>(this, None(), [](QByteArray& s) { return s.squeeze(); }); }
// lastIndexOf(const char *, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_lastIndexOf_2, unsigned char* p0, int p1, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, unsigned char* a0, int a1) { return s.lastIndexOf(Chars(a0), a1); }, p0, p1); }
// contains(char) const
KV_MEMBER(wrp_QByteArray, QByteArray_contains_3, unsigned char p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, unsigned char a0) { return s.contains(char(a0)); }, p0); }
// count() const
KV_MEMBER(wrp_QByteArray, QByteArray_count, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s) { return s.count(); }); }
// operator+=(const char *)
KV_MEMBER(wrp_QByteArray, QByteArray_operator_PLUS_ASSIGMENT_2, unsigned char* p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char* a0) { return s += Chars(a0); }, p0); }
// replace(int, int, const char *)
KV_MEMBER(wrp_QByteArray, QByteArray_replace_7, int p0, int p1, unsigned char* p2, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, int a0, int a1, unsigned char* a2) { return s.replace(a0, a1, Chars(a2)); }, p0, p1, p2); }
// replace(const char *, const char *)
KV_MEMBER(wrp_QByteArray, QByteArray_replace_8, unsigned char* p0, unsigned char* p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char* a0, unsigned char* a1) { return s.replace(Chars(a0), Chars(a1)); }, p0, p1); }
// operator+=(char)
KV_MEMBER(wrp_QByteArray, QByteArray_operator_PLUS_ASSIGMENT_3, unsigned char p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char a0) { return s += char(a0); }, p0); }
// operator+=(const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_operator_PLUS_ASSIGMENT_4, IDispatch* p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, QByteArray& a0) { return s += a0; }, Ref<QByteArray>(p0)); }
// reserve(int)
KV_MEMBER(wrp_QByteArray, QByteArray_reserve, int p0) { return Call<QByteArray>(this, None(), [](QByteArray& s, int a0) { return s.reserve(a0); }, p0); }
// length() const
KV_MEMBER(wrp_QByteArray, QByteArray_length, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s) { return s.length(); }); }
// append(const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_append_2, IDispatch* p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, QByteArray& a0) { return s.append(a0); }, Ref<QByteArray>(p0)); }
// append(const char *)
KV_MEMBER(wrp_QByteArray, QByteArray_append_3, unsigned char* p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char* a0) { return s.append(Chars(a0)); }, p0); }
// append(char)
KV_MEMBER(wrp_QByteArray, QByteArray_append_4, unsigned char p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char a0) { return s.append(char(a0)); }, p0); }
// chop(int)
KV_MEMBER(wrp_QByteArray, QByteArray_chop, int p0) { return Call<QByteArray>(this, None(), [](QByteArray& s, int a0) { return s.chop(a0); }, p0); }
// clear()
KV_MEMBER(wrp_QByteArray, QByteArray_clear, ) { return Call<QByteArray>(this, None(), [](QByteArray& s) { return s.clear(); }); }
// count(const QByteArray &) const
KV_MEMBER(wrp_QByteArray, QByteArray_count_2, IDispatch* p0, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QByteArray& a0) { return s.count(a0); }, Ref<QByteArray>(p0)); }
// count(char) const
KV_MEMBER(wrp_QByteArray, QByteArray_count_3, unsigned char p0, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, unsigned char a0) { return s.count(char(a0)); }, p0); }
// count(const char *) const
KV_MEMBER(wrp_QByteArray, QByteArray_count_4, unsigned char* p0, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, unsigned char* a0) { return s.count(Chars(a0)); }, p0); }
// endsWith(char) const
KV_MEMBER(wrp_QByteArray, QByteArray_endsWith, unsigned char p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, unsigned char a0) { return s.endsWith(char(a0)); }, p0); }
// endsWith(const char *) const
KV_MEMBER(wrp_QByteArray, QByteArray_endsWith_2, unsigned char* p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, unsigned char* a0) { return s.endsWith(Chars(a0)); }, p0); }
// endsWith(const QByteArray &) const
KV_MEMBER(wrp_QByteArray, QByteArray_endsWith_3, IDispatch* p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QByteArray& a0) { return s.endsWith(a0); }, Ref<QByteArray>(p0)); }
// fill(char, int)
KV_MEMBER(wrp_QByteArray, QByteArray_fill, unsigned char p0, int p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char a0, int a1) { return s.fill(char(a0), a1); }, p0, p1); }
// static fromBase64(const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_fromBase64, IDispatch* p0, IDispatch** r) { return Static(this, Copy(r, u"QByteArray"), [](QByteArray& a0) { return QByteArray::fromBase64(a0); }, Ref<QByteArray>(p0)); }
// static fromHex(const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_fromHex, IDispatch* p0, IDispatch** r) { return Static(this, Copy(r, u"QByteArray"), [](QByteArray& a0) { return QByteArray::fromHex(a0); }, Ref<QByteArray>(p0)); }
// static fromRawData(const char *, int)
KV_MEMBER(wrp_QByteArray, QByteArray_fromRawData, unsigned char* p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QByteArray"), [](unsigned char* a0, int a1) { return QByteArray::fromRawData(Span(Chars(a0), a1), Count(a1)); }, p0, p1); }
// indexOf(const char *, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_indexOf_2, unsigned char* p0, int p1, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, unsigned char* a0, int a1) { return s.indexOf(Chars(a0), a1); }, p0, p1); }
// indexOf(const QByteArray &, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_indexOf_3, IDispatch* p0, int p1, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QByteArray& a0, int a1) { return s.indexOf(a0, a1); }, Ref<QByteArray>(p0), p1); }
// indexOf(char, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_indexOf_4, unsigned char p0, int p1, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, unsigned char a0, int a1) { return s.indexOf(char(a0), a1); }, p0, p1); }
// insert(int, const char *)
KV_MEMBER(wrp_QByteArray, QByteArray_insert_2, int p0, unsigned char* p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, int a0, unsigned char* a1) { return s.insert(Insertion(a0, a1 ? qstrlen(Chars(a1)) : 0), Chars(a1)); }, p0, p1); }
// insert(int, const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_insert_3, int p0, IDispatch* p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, int a0, QByteArray& a1) { return s.insert(Insertion(a0, a1.size()), a1); }, p0, Ref<QByteArray>(p1)); }
// insert(int, char)
KV_MEMBER(wrp_QByteArray, QByteArray_insert_4, int p0, unsigned char p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, int a0, unsigned char a1) { return s.insert(Insertion(a0, 1), char(a1)); }, p0, p1); }
// isNull() const
KV_MEMBER(wrp_QByteArray, QByteArray_isNull, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s) { return s.isNull(); }); }
// lastIndexOf(const QByteArray &, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_lastIndexOf_3, IDispatch* p0, int p1, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QByteArray& a0, int a1) { return s.lastIndexOf(a0, a1); }, Ref<QByteArray>(p0), p1); }
// lastIndexOf(char, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_lastIndexOf_4, unsigned char p0, int p1, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, unsigned char a0, int a1) { return s.lastIndexOf(char(a0), a1); }, p0, p1); }
// left(int) const
KV_MEMBER(wrp_QByteArray, QByteArray_left, int p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, int a0) { return s.left(a0); }, p0); }
// leftJustified(int, char, bool) const
KV_MEMBER(wrp_QByteArray, QByteArray_leftJustified, int p0, unsigned char p1, LONG p2, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, int a0, unsigned char a1, LONG a2) { return s.leftJustified(a0, char(a1), a2 != 0); }, p0, p1, p2); }
// mid(int, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_mid, int p0, int p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, int a0, int a1) { return s.mid(a0, a1); }, p0, p1); }
// static number(qulonglong, int)
KV_MEMBER(wrp_QByteArray, QByteArray_number, MIDL_uhyper p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QByteArray"), [](qulonglong a0, int a1) { return QByteArray::number(a0, FormatBase(a1)); }, p0, p1); }
// static number(qlonglong, int)
KV_MEMBER(wrp_QByteArray, QByteArray_number_2, hyper p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QByteArray"), [](qlonglong a0, int a1) { return QByteArray::number(a0, FormatBase(a1)); }, p0, p1); }
// static number(uint, int)
KV_MEMBER(wrp_QByteArray, QByteArray_number_3, unsigned int p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QByteArray"), [](unsigned int a0, int a1) { return QByteArray::number(a0, FormatBase(a1)); }, p0, p1); }
// static number(int, int)
KV_MEMBER(wrp_QByteArray, QByteArray_number_4, int p0, int p1, IDispatch** r) { return Static(this, Copy(r, u"QByteArray"), [](int a0, int a1) { return QByteArray::number(a0, FormatBase(a1)); }, p0, p1); }
// static number(double, char, int)
KV_MEMBER(wrp_QByteArray, QByteArray_number_5, double p0, unsigned char p1, int p2, IDispatch** r) { return Static(this, Copy(r, u"QByteArray"), [](double a0, unsigned char a1, int a2) { return QByteArray::number(a0, char(a1), a2); }, p0, p1, p2); }
// operator=(const char *)
KV_MEMBER(wrp_QByteArray, QByteArray_operator_ASSIGMENT, unsigned char* p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char* a0) { return s = Chars(a0); }, p0); }
// operator=(const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_operator_ASSIGMENT_2, IDispatch* p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, QByteArray& a0) { return s = a0; }, Ref<QByteArray>(p0)); }
// prepend(const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_prepend, IDispatch* p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, QByteArray& a0) { return s.prepend(a0); }, Ref<QByteArray>(p0)); }
// prepend(const char *)
KV_MEMBER(wrp_QByteArray, QByteArray_prepend_2, unsigned char* p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char* a0) { return s.prepend(Chars(a0)); }, p0); }
// prepend(char)
KV_MEMBER(wrp_QByteArray, QByteArray_prepend_3, unsigned char p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char a0) { return s.prepend(char(a0)); }, p0); }
// remove(int, int)
KV_MEMBER(wrp_QByteArray, QByteArray_remove, int p0, int p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, int a0, int a1) { return s.remove(a0, a1); }, p0, p1); }
// replace(int, int, const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_replace_9, int p0, int p1, IDispatch* p2, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, int a0, int a1, QByteArray& a2) { return s.replace(a0, a1, a2); }, p0, p1, Ref<QByteArray>(p2)); }
// replace(const QByteArray &, const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_replace_10, IDispatch* p0, IDispatch* p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, QByteArray& a0, QByteArray& a1) { return s.replace(a0, a1); }, Ref<QByteArray>(p0), Ref<QByteArray>(p1)); }
// replace(char, const QByteArray &)
KV_MEMBER(wrp_QByteArray, QByteArray_replace_11, unsigned char p0, IDispatch* p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char a0, QByteArray& a1) { return s.replace(char(a0), a1); }, p0, Ref<QByteArray>(p1)); }
// replace(char, char)
KV_MEMBER(wrp_QByteArray, QByteArray_replace_12, unsigned char p0, unsigned char p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned char a0, unsigned char a1) { return s.replace(char(a0), char(a1)); }, p0, p1); }
// resize(int)
KV_MEMBER(wrp_QByteArray, QByteArray_resize, int p0) { return Call<QByteArray>(this, None(), [](QByteArray& s, int a0) { return s.resize(a0); }, p0); }
// right(int) const
KV_MEMBER(wrp_QByteArray, QByteArray_right, int p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, int a0) { return s.right(a0); }, p0); }
// rightJustified(int, char, bool) const
KV_MEMBER(wrp_QByteArray, QByteArray_rightJustified, int p0, unsigned char p1, LONG p2, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, int a0, unsigned char a1, LONG a2) { return s.rightJustified(a0, char(a1), a2 != 0); }, p0, p1, p2); }
// setNum(uint, int)
KV_MEMBER(wrp_QByteArray, QByteArray_setNum_4, unsigned int p0, int p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, unsigned int a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// setNum(int, int)
KV_MEMBER(wrp_QByteArray, QByteArray_setNum_5, int p0, int p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, int a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// setNum(double, char, int)
KV_MEMBER(wrp_QByteArray, QByteArray_setNum_6, double p0, unsigned char p1, int p2, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, double a0, unsigned char a1, int a2) { return s.setNum(a0, char(a1), a2); }, p0, p1, p2); }
// setNum(qulonglong, int)
KV_MEMBER(wrp_QByteArray, QByteArray_setNum_7, MIDL_uhyper p0, int p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, qulonglong a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// setNum(qlonglong, int)
KV_MEMBER(wrp_QByteArray, QByteArray_setNum_8, hyper p0, int p1, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s, qlonglong a0, int a1) { return s.setNum(a0, FormatBase(a1)); }, p0, p1); }
// simplified() const
KV_MEMBER(wrp_QByteArray, QByteArray_simplified, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s) { return s.simplified(); }); }
// split(char) const
KV_MEMBER(wrp_QByteArray, QByteArray_split, unsigned char p0, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QList<QByteArray>"), [](QByteArray& s, unsigned char a0) { return s.split(char(a0)); }, p0); }
// startsWith(char) const
KV_MEMBER(wrp_QByteArray, QByteArray_startsWith, unsigned char p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, unsigned char a0) { return s.startsWith(char(a0)); }, p0); }
// startsWith(const QByteArray &) const
KV_MEMBER(wrp_QByteArray, QByteArray_startsWith_2, IDispatch* p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, QByteArray& a0) { return s.startsWith(a0); }, Ref<QByteArray>(p0)); }
// startsWith(const char *) const
KV_MEMBER(wrp_QByteArray, QByteArray_startsWith_3, unsigned char* p0, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, unsigned char* a0) { return s.startsWith(Chars(a0)); }, p0); }
// toBase64() const
KV_MEMBER(wrp_QByteArray, QByteArray_toBase64, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s) { return s.toBase64(); }); }
// toDouble(bool *) const
KV_MEMBER(wrp_QByteArray, QByteArray_toDouble, LONG* p0, double* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, bool* a0) { return s.toDouble(a0); }, OkFlag(p0)); }
// toFloat(bool *) const
KV_MEMBER(wrp_QByteArray, QByteArray_toFloat, LONG* p0, float* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, bool* a0) { return s.toFloat(a0); }, OkFlag(p0)); }
// toHex() const
KV_MEMBER(wrp_QByteArray, QByteArray_toHex, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s) { return s.toHex(); }); }
// toInt(bool *, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_toInt, LONG* p0, int p1, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, bool* a0, int a1) { return s.toInt(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toLong(bool *, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_toLong, LONG* p0, int p1, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, bool* a0, int a1) { return s.toInt(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toLongLong(bool *, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_toLongLong, LONG* p0, int p1, hyper* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, bool* a0, int a1) { return s.toLongLong(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toLower() const
KV_MEMBER(wrp_QByteArray, QByteArray_toLower, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s) { return s.toLower(); }); }
// toShort(bool *, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_toShort, LONG* p0, int p1, short* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, bool* a0, int a1) { return s.toShort(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toUInt(bool *, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_toUInt, LONG* p0, int p1, unsigned int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, bool* a0, int a1) { return s.toUInt(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toULong(bool *, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_toULong, LONG* p0, int p1, ULONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, bool* a0, int a1) { return s.toUInt(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toULongLong(bool *, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_toULongLong, LONG* p0, int p1, MIDL_uhyper* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, bool* a0, int a1) { return s.toULongLong(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toUShort(bool *, int) const
KV_MEMBER(wrp_QByteArray, QByteArray_toUShort, LONG* p0, int p1, unsigned short* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s, bool* a0, int a1) { return s.toUShort(a0, ParseBase(a1)); }, OkFlag(p0), p1); }
// toUpper() const
KV_MEMBER(wrp_QByteArray, QByteArray_toUpper, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s) { return s.toUpper(); }); }
// trimmed() const
KV_MEMBER(wrp_QByteArray, QByteArray_trimmed, IDispatch** r) { return Call<QByteArray>(this, Copy(r, u"QByteArray"), [](QByteArray& s) { return s.trimmed(); }); }
// truncate(int)
KV_MEMBER(wrp_QByteArray, QByteArray_truncate, int p0) { return Call<QByteArray>(this, None(), [](QByteArray& s, int a0) { return s.truncate(a0); }, p0); }
// data()
KV_MEMBER(wrp_QByteArray, QByteArray_data, unsigned char** r) { return Call<QByteArray>(this, Raw(r), [](QByteArray& s) { return s.data(); }); }
// isDetached() const
KV_MEMBER(wrp_QByteArray, QByteArray_isDetached, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s) { return s.isDetached(); }); }
// operator const void *() const
KV_MEMBER(wrp_QByteArray, QByteArray_operator_void_const__ASTERIX, void** r) { return Call<QByteArray>(this, Raw(r), [](QByteArray& s) { return s.operator const void *(); }); }
// size() const
KV_MEMBER(wrp_QByteArray, QByteArray_size, int* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s) { return s.size(); }); }
// constData() const
KV_MEMBER(wrp_QByteArray, QByteArray_constData, unsigned char** r) { return Call<QByteArray>(this, Raw(r), [](QByteArray& s) { return s.constData(); }); }
// data() const: calls data()
KV_MEMBER(wrp_QByteArray, QByteArray_data_2, unsigned char** r) { return Call<QByteArray>(this, Raw(r), [](QByteArray& s) { return s.data(); }); }
// detach()
KV_MEMBER(wrp_QByteArray, QByteArray_detach, ) { return Call<QByteArray>(this, None(), [](QByteArray& s) { return s.detach(); }); }
// isEmpty() const
KV_MEMBER(wrp_QByteArray, QByteArray_isEmpty, LONG* r) { return Call<QByteArray>(this, Value(r), [](QByteArray& s) { return s.isEmpty(); }); }
// operator const char *() const
KV_MEMBER(wrp_QByteArray, QByteArray_operator_char_const__ASTERIX, unsigned char** r) { return Call<QByteArray>(this, Raw(r), [](QByteArray& s) { return s.operator const char *(); }); }
// destructor ~QByteArray(), run in place
KV_MEMBER(wrp_QByteArray, QByteArray_DTOR_QByteArray, ) { return Call<QByteArray>(this, None(), [](QByteArray& s) { s.~QByteArray(); }); }
