// Members of the wrapper classes of QChar, QCharRef, QLatin1String and QLatin1Char.
#include "StringFamily.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace kvqt::members;

// isLower() const: category() equal to QChar::Letter_Lowercase (16)
KV_MEMBER(wrp_QChar, QChar_isLower, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isLower(); }); }
// isTitleCase() const: category() equal to QChar::Letter_Titlecase (17)
KV_MEMBER(wrp_QChar, QChar_isTitleCase, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isTitleCase(); }); }
// static surrogateToUcs4(QChar, QChar): (high << 10) + low − 0x35FDC00
KV_MEMBER(wrp_QChar, QChar_surrogateToUcs4, IDispatch* p0, IDispatch* p1, unsigned int* r) { return Static(this, Value(r), [](QChar& a0, QChar& a1) { return QChar::surrogateToUcs4(a0, a1); }, Ref<QChar>(p0), Ref<QChar>(p1)); }
// setCell(uchar): stores (u AND 0xFF00) OR the byte
KV_MEMBER(wrp_QChar, QChar_setCell, unsigned char p0) { return Call<QChar>(this, None(), [](QChar& s, unsigned char a0) { return s.setCell(uchar(a0)); }, p0); }
// setRow(uchar): stores (the byte << 8) OR (u AND 0xFF)
KV_MEMBER(wrp_QChar, QChar_setRow, unsigned char p0) { return Call<QChar>(this, None(), [](QChar& s, unsigned char a0) { return s.setRow(uchar(a0)); }, p0); }
// category() const
KV_MEMBER(wrp_QChar, QChar_category, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.category(); }); }
// static category(ushort)
KV_MEMBER(wrp_QChar, QChar_category_2, unsigned short p0, LONG* r) { return Static(this, Value(r), [](unsigned short a0) { return QChar::category(a0); }, p0); }
// static category(uint)
KV_MEMBER(wrp_QChar, QChar_category_3, unsigned int p0, LONG* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::category(a0); }, p0); }
// combiningClass() const
KV_MEMBER(wrp_QChar, QChar_combiningClass, unsigned char* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.combiningClass(); }); }
// static combiningClass(uint)
KV_MEMBER(wrp_QChar, QChar_combiningClass_2, unsigned int p0, unsigned char* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::combiningClass(a0); }, p0); }
// static combiningClass(ushort)
KV_MEMBER(wrp_QChar, QChar_combiningClass_3, unsigned short p0, unsigned char* r) { return Static(this, Value(r), [](unsigned short a0) { return QChar::combiningClass(a0); }, p0); }
// decomposition() const
KV_MEMBER(wrp_QChar, QChar_decomposition, IDispatch** r) { return Call<QChar>(this, Copy(r, u"QString"), [](QChar& s) { return s.decomposition(); }); }
// static decomposition(uint)
KV_MEMBER(wrp_QChar, QChar_decomposition_2, unsigned int p0, IDispatch** r) { return Static(this, Copy(r, u"QString"), [](unsigned int a0) { return QChar::decomposition(a0); }, p0); }
// decompositionTag() const
KV_MEMBER(wrp_QChar, QChar_decompositionTag, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.decompositionTag(); }); }
// static decompositionTag(uint)
KV_MEMBER(wrp_QChar, QChar_decompositionTag_2, unsigned int p0, LONG* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::decompositionTag(a0); }, p0); }
// static digitValue(ushort)
KV_MEMBER(wrp_QChar, QChar_digitValue, unsigned short p0, int* r) { return Static(this, Value(r), [](unsigned short a0) { return QChar::digitValue(a0); }, p0); }
// digitValue() const
KV_MEMBER(wrp_QChar, QChar_digitValue_2, int* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.digitValue(); }); }
// static digitValue(uint)
KV_MEMBER(wrp_QChar, QChar_digitValue_3, unsigned int p0, int* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::digitValue(a0); }, p0); }
// static direction(ushort)
KV_MEMBER(wrp_QChar, QChar_direction, unsigned short p0, LONG* r) { return Static(this, Value(r), [](unsigned short a0) { return QChar::direction(a0); }, p0); }
// static direction(uint)
KV_MEMBER(wrp_QChar, QChar_direction_2, unsigned int p0, LONG* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::direction(a0); }, p0); }
// direction() const
KV_MEMBER(wrp_QChar, QChar_direction_3, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.direction(); }); }
// hasMirrored() const
KV_MEMBER(wrp_QChar, QChar_hasMirrored, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.hasMirrored(); }); }
// static highSurrogate(uint): (c >> 10) + 0xD7C0, kept to 16 bits
KV_MEMBER(wrp_QChar, QChar_highSurrogate, unsigned int p0, unsigned short* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::highSurrogate(a0); }, p0); }
// isDigit() const
KV_MEMBER(wrp_QChar, QChar_isDigit, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isDigit(); }); }
// isHighSurrogate() const: (u AND 0xFC00) = 0xD800
KV_MEMBER(wrp_QChar, QChar_isHighSurrogate, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isHighSurrogate(); }); }
// isLetter() const
KV_MEMBER(wrp_QChar, QChar_isLetter, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isLetter(); }); }
// isLetterOrNumber() const
KV_MEMBER(wrp_QChar, QChar_isLetterOrNumber, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isLetterOrNumber(); }); }
// isLowSurrogate() const: (u AND 0xFC00) = 0xDC00
KV_MEMBER(wrp_QChar, QChar_isLowSurrogate, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isLowSurrogate(); }); }
// isMark() const
KV_MEMBER(wrp_QChar, QChar_isMark, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isMark(); }); }
// isNumber() const
KV_MEMBER(wrp_QChar, QChar_isNumber, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isNumber(); }); }
// isPrint() const
KV_MEMBER(wrp_QChar, QChar_isPrint, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isPrint(); }); }
// isPunct() const
KV_MEMBER(wrp_QChar, QChar_isPunct, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isPunct(); }); }
// isSpace() const
KV_MEMBER(wrp_QChar, QChar_isSpace, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isSpace(); }); }
// isSymbol() const
KV_MEMBER(wrp_QChar, QChar_isSymbol, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isSymbol(); }); }
// joining() const
KV_MEMBER(wrp_QChar, QChar_joining, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.joining(); }); }
// static joining(uint)
KV_MEMBER(wrp_QChar, QChar_joining_2, unsigned int p0, LONG* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::joining(a0); }, p0); }
// static joining(ushort)
KV_MEMBER(wrp_QChar, QChar_joining_3, unsigned short p0, LONG* r) { return Static(this, Value(r), [](unsigned short a0) { return QChar::joining(a0); }, p0); }
// static lowSurrogate(uint): (c AND 0x3FF) + 0xDC00
KV_MEMBER(wrp_QChar, QChar_lowSurrogate, unsigned int p0, unsigned short* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::lowSurrogate(a0); }, p0); }
// static mirroredChar(uint)
KV_MEMBER(wrp_QChar, QChar_mirroredChar, unsigned int p0, unsigned int* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::mirroredChar(a0); }, p0); }
// mirroredChar() const
KV_MEMBER(wrp_QChar, QChar_mirroredChar_2, IDispatch** r) { return Call<QChar>(this, Copy(r, u"QChar"), [](QChar& s) { return s.mirroredChar(); }); }
// static mirroredChar(ushort)
KV_MEMBER(wrp_QChar, QChar_mirroredChar_3, unsigned short p0, unsigned short* r) { return Static(this, Value(r), [](unsigned short a0) { return QChar::mirroredChar(a0); }, p0); }
// row() const: the high byte of u
KV_MEMBER(wrp_QChar, QChar_row, unsigned char* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.row(); }); }
// static surrogateToUcs4(ushort, ushort): (high << 10) + low − 0x35FDC00
KV_MEMBER(wrp_QChar, QChar_surrogateToUcs4_2, unsigned short p0, unsigned short p1, unsigned int* r) { return Static(this, Value(r), [](unsigned short a0, unsigned short a1) { return QChar::surrogateToUcs4(a0, a1); }, p0, p1); }
// toCaseFolded() const
KV_MEMBER(wrp_QChar, QChar_toCaseFolded, IDispatch** r) { return Call<QChar>(this, Copy(r, u"QChar"), [](QChar& s) { return s.toCaseFolded(); }); }
// static toCaseFolded(uint)
KV_MEMBER(wrp_QChar, QChar_toCaseFolded_2, unsigned int p0, unsigned int* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::toCaseFolded(a0); }, p0); }
// static toCaseFolded(ushort)
KV_MEMBER(wrp_QChar, QChar_toCaseFolded_3, unsigned short p0, unsigned short* r) { return Static(this, Value(r), [](unsigned short a0) { return QChar::toCaseFolded(a0); }, p0); }
// toLower() const
KV_MEMBER(wrp_QChar, QChar_toLower, IDispatch** r) { return Call<QChar>(this, Copy(r, u"QChar"), [](QChar& s) { return s.toLower(); }); }
// static toLower(uint)
KV_MEMBER(wrp_QChar, QChar_toLower_2, unsigned int p0, unsigned int* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::toLower(a0); }, p0); }
// static toLower(ushort)
KV_MEMBER(wrp_QChar, QChar_toLower_3, unsigned short p0, unsigned short* r) { return Static(this, Value(r), [](unsigned short a0) { return QChar::toLower(a0); }, p0); }
// static toTitleCase(uint)
KV_MEMBER(wrp_QChar, QChar_toTitleCase, unsigned int p0, unsigned int* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::toTitleCase(a0); }, p0); }
// static toTitleCase(ushort)
KV_MEMBER(wrp_QChar, QChar_toTitleCase_2, unsigned short p0, unsigned short* r) { return Static(this, Value(r), [](unsigned short a0) { return QChar::toTitleCase(a0); }, p0); }
// toTitleCase() const
KV_MEMBER(wrp_QChar, QChar_toTitleCase_3, IDispatch** r) { return Call<QChar>(this, Copy(r, u"QChar"), [](QChar& s) { return s.toTitleCase(); }); }
// toUpper() const
KV_MEMBER(wrp_QChar, QChar_toUpper, IDispatch** r) { return Call<QChar>(this, Copy(r, u"QChar"), [](QChar& s) { return s.toUpper(); }); }
// static toUpper(uint)
KV_MEMBER(wrp_QChar, QChar_toUpper_2, unsigned int p0, unsigned int* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::toUpper(a0); }, p0); }
// static toUpper(ushort)
KV_MEMBER(wrp_QChar, QChar_toUpper_3, unsigned short p0, unsigned short* r) { return Static(this, Value(r), [](unsigned short a0) { return QChar::toUpper(a0); }, p0); }
// static unicodeVersion(ushort)
KV_MEMBER(wrp_QChar, QChar_unicodeVersion, unsigned short p0, LONG* r) { return Static(this, Value(r), [](unsigned short a0) { return QChar::unicodeVersion(a0); }, p0); }
// unicodeVersion() const
KV_MEMBER(wrp_QChar, QChar_unicodeVersion_2, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.unicodeVersion(); }); }
// static unicodeVersion(uint)
KV_MEMBER(wrp_QChar, QChar_unicodeVersion_3, unsigned int p0, LONG* r) { return Static(this, Value(r), [](unsigned int a0) { return QChar::unicodeVersion(a0); }, p0); }
// static fromLatin1(char): the byte widened without sign
KV_MEMBER(wrp_QChar, QChar_fromLatin1, unsigned char p0, IDispatch** r) { return Static(this, Copy(r, u"QChar"), [](unsigned char a0) { return QChar::fromLatin1(char(a0)); }, p0); }
// cell() const: the low byte of u
KV_MEMBER(wrp_QChar, QChar_cell, unsigned char* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.cell(); }); }
// isNull() const: u = 0
KV_MEMBER(wrp_QChar, QChar_isNull, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isNull(); }); }
// isUpper() const: category() equal to QChar::Letter_Uppercase (15)
KV_MEMBER(wrp_QChar, QChar_isUpper, LONG* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.isUpper(); }); }
// unicode() const
KV_MEMBER(wrp_QChar, QChar_unicode, unsigned short* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.unicode(); }); }
// unicode(), the overload that returns ushort &: the value u is written
KV_MEMBER(wrp_QChar, QChar_unicode_2, unsigned short* r) { return Call<QChar>(this, Value(r), [](QChar& s) { return s.unicode(); }); }
// category() const
KV_MEMBER(wrp_QCharRef, QCharRef_category, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.category(); }); }
// cell() const
KV_MEMBER(wrp_QCharRef, QCharRef_cell, unsigned char* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.cell(); }); }
// combiningClass() const
KV_MEMBER(wrp_QCharRef, QCharRef_combiningClass, unsigned char* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.combiningClass(); }); }
// decomposition() const
KV_MEMBER(wrp_QCharRef, QCharRef_decomposition, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QString"), [](QCharRef& s) { return s.decomposition(); }); }
// decompositionTag() const
KV_MEMBER(wrp_QCharRef, QCharRef_decompositionTag, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.decompositionTag(); }); }
// digitValue() const
KV_MEMBER(wrp_QCharRef, QCharRef_digitValue, int* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.digitValue(); }); }
// direction() const
KV_MEMBER(wrp_QCharRef, QCharRef_direction, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.direction(); }); }
// hasMirrored() const
KV_MEMBER(wrp_QCharRef, QCharRef_hasMirrored, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.hasMirrored(); }); }
// isDigit() const
KV_MEMBER(wrp_QCharRef, QCharRef_isDigit, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.isDigit(); }); }
// isLetter() const
KV_MEMBER(wrp_QCharRef, QCharRef_isLetter, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.isLetter(); }); }
// isLetterOrNumber()
KV_MEMBER(wrp_QCharRef, QCharRef_isLetterOrNumber, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.isLetterOrNumber(); }); }
// isLower() const
KV_MEMBER(wrp_QCharRef, QCharRef_isLower, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.isLower(); }); }
// isMark() const
KV_MEMBER(wrp_QCharRef, QCharRef_isMark, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.isMark(); }); }
// isNull() const
KV_MEMBER(wrp_QCharRef, QCharRef_isNull, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.isNull(); }); }
// isNumber() const
KV_MEMBER(wrp_QCharRef, QCharRef_isNumber, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.isNumber(); }); }
// isPrint() const
KV_MEMBER(wrp_QCharRef, QCharRef_isPrint, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.isPrint(); }); }
// isPunct() const
KV_MEMBER(wrp_QCharRef, QCharRef_isPunct, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.isPunct(); }); }
// isSpace() const
KV_MEMBER(wrp_QCharRef, QCharRef_isSpace, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.isSpace(); }); }
// isTitleCase() const
KV_MEMBER(wrp_QCharRef, QCharRef_isTitleCase, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.isTitleCase(); }); }
// isUpper() const
KV_MEMBER(wrp_QCharRef, QCharRef_isUpper, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.isUpper(); }); }
// joining() const
KV_MEMBER(wrp_QCharRef, QCharRef_joining, LONG* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.joining(); }); }
// mirroredChar() const
KV_MEMBER(wrp_QCharRef, QCharRef_mirroredChar, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QChar"), [](QCharRef& s) { return s.mirroredChar(); }); }
// operator=(short)
KV_MEMBER(wrp_QCharRef, QCharRef_operator_ASSIGMENT, short p0, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QCharRef"), [](QCharRef& s, short a0) { return s = a0; }, p0); }
// operator=(const QCharRef &)
KV_MEMBER(wrp_QCharRef, QCharRef_operator_ASSIGMENT_2, IDispatch* p0, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QCharRef"), [](QCharRef& s, QCharRef& a0) { return s = a0; }, Ref<QCharRef>(p0)); }
// operator=(uchar)
KV_MEMBER(wrp_QCharRef, QCharRef_operator_ASSIGMENT_3, unsigned char p0, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QCharRef"), [](QCharRef& s, unsigned char a0) { return s = uchar(a0); }, p0); }
// operator=(char)
KV_MEMBER(wrp_QCharRef, QCharRef_operator_ASSIGMENT_4, unsigned char p0, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QCharRef"), [](QCharRef& s, unsigned char a0) { return s = char(a0); }, p0); }
// operator=(int)
KV_MEMBER(wrp_QCharRef, QCharRef_operator_ASSIGMENT_5, int p0, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QCharRef"), [](QCharRef& s, int a0) { return s = a0; }, p0); }
// operator=(uint)
KV_MEMBER(wrp_QCharRef, QCharRef_operator_ASSIGMENT_6, unsigned int p0, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QCharRef"), [](QCharRef& s, unsigned int a0) { return s = a0; }, p0); }
// row() const
KV_MEMBER(wrp_QCharRef, QCharRef_row, unsigned char* r) { return Call<QCharRef>(this, Value(r), [](QCharRef& s) { return s.row(); }); }
// setCell(uchar)
KV_MEMBER(wrp_QCharRef, QCharRef_setCell, unsigned char p0) { return Call<QCharRef>(this, None(), [](QCharRef& s, unsigned char a0) { return s.setCell(uchar(a0)); }, p0); }
// setRow(uchar)
KV_MEMBER(wrp_QCharRef, QCharRef_setRow, unsigned char p0) { return Call<QCharRef>(this, None(), [](QCharRef& s, unsigned char a0) { return s.setRow(uchar(a0)); }, p0); }
// toLower() const
KV_MEMBER(wrp_QCharRef, QCharRef_toLower, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QChar"), [](QCharRef& s) { return s.toLower(); }); }
// toTitleCase() const
KV_MEMBER(wrp_QCharRef, QCharRef_toTitleCase, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QChar"), [](QCharRef& s) { return s.toTitleCase(); }); }
// toUpper() const
KV_MEMBER(wrp_QCharRef, QCharRef_toUpper, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QChar"), [](QCharRef& s) { return s.toUpper(); }); }
// operator QChar() const: the code unit at the index when the index is below the string's length, else 0
KV_MEMBER(wrp_QCharRef, QCharRef_operator_QChar, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QChar"), [](QCharRef& s) { return s.operator QChar(); }); }
// operator=(ushort)
KV_MEMBER(wrp_QCharRef, QCharRef_operator_ASSIGMENT_7, unsigned short p0, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QCharRef"), [](QCharRef& s, unsigned short a0) { return s = a0; }, p0); }
// operator=(const QChar &)
KV_MEMBER(wrp_QCharRef, QCharRef_operator_ASSIGMENT_8, IDispatch* p0, IDispatch** r) { return Call<QCharRef>(this, Copy(r, u"QCharRef"), [](QCharRef& s, QChar& a0) { return s = a0; }, Ref<QChar>(p0)); }
// operator!=(const QString &) const: the negation of the string's operator==(const QLatin1String &) with the instance
KV_MEMBER(wrp_QLatin1String, QLatin1String_operator_NOTEQUAL, IDispatch* p0, LONG* r) { return Call<QLatin1String>(this, Value(r), [](QLatin1String& s, QString& a0) { return s != a0; }, Ref<QString>(p0)); }
// operator!=(const char *) const
KV_MEMBER(wrp_QLatin1String, QLatin1String_operator_NOTEQUAL_2, unsigned char* p0, LONG* r) { return Call<QLatin1String>(this, Value(r), [](QLatin1String& s, unsigned char* a0) { return s != Chars(a0); }, p0); }
// operator<(const QString &) const: the string's operator>(const QLatin1String &) with the instance
KV_MEMBER(wrp_QLatin1String, QLatin1String_operator_LESS, IDispatch* p0, LONG* r) { return Call<QLatin1String>(this, Value(r), [](QLatin1String& s, QString& a0) { return s < a0; }, Ref<QString>(p0)); }
// operator<(const char *) const
KV_MEMBER(wrp_QLatin1String, QLatin1String_operator_LESS_2, unsigned char* p0, LONG* r) { return Call<QLatin1String>(this, Value(r), [](QLatin1String& s, unsigned char* a0) { return s < Chars(a0); }, p0); }
// operator<=(const QString &) const: the negation of the string's operator<(const QLatin1String &) with the instance
KV_MEMBER(wrp_QLatin1String, QLatin1String_operator_LESS_ASSIGMENT, IDispatch* p0, LONG* r) { return Call<QLatin1String>(this, Value(r), [](QLatin1String& s, QString& a0) { return s <= a0; }, Ref<QString>(p0)); }
// operator<=(const char *) const
KV_MEMBER(wrp_QLatin1String, QLatin1String_operator_LESS_ASSIGMENT_2, unsigned char* p0, LONG* r) { return Call<QLatin1String>(this, Value(r), [](QLatin1String& s, unsigned char* a0) { return s <= Chars(a0); }, p0); }
// operator=(const QLatin1String &): stores the other's pointer
KV_MEMBER(wrp_QLatin1String, QLatin1String_operator_ASSIGMENT, IDispatch* p0, IDispatch** r) { return Call<QLatin1String>(this, Copy(r, u"QLatin1String"), [](QLatin1String& s, QLatin1String& a0) { return s = a0; }, Ref<QLatin1String>(p0)); }
// operator==(const QString &) const: the string's operator==(const QLatin1String &) with the instance
KV_MEMBER(wrp_QLatin1String, QLatin1String_operator_EQUAL, IDispatch* p0, LONG* r) { return Call<QLatin1String>(this, Value(r), [](QLatin1String& s, QString& a0) { return s == a0; }, Ref<QString>(p0)); }
// operator==(const char *) const
KV_MEMBER(wrp_QLatin1String, QLatin1String_operator_EQUAL_2, unsigned char* p0, LONG* r) { return Call<QLatin1String>(this, Value(r), [](QLatin1String& s, unsigned char* a0) { return s == Chars(a0); }, p0); }
// operator>(const QString &) const: the string's operator<(const QLatin1String &) with the instance
KV_MEMBER(wrp_QLatin1String, QLatin1String_operator_GREATER, IDispatch* p0, LONG* r) { return Call<QLatin1String>(this, Value(r), [](QLatin1String& s, QString& a0) { return s > a0; }, Ref<QString>(p0)); }
// operator>(const char *) const
KV_MEMBER(wrp_QLatin1String, QLatin1String_operator_GREATER_2, unsigned char* p0, LONG* r) { return Call<QLatin1String>(this, Value(r), [](QLatin1String& s, unsigned char* a0) { return s > Chars(a0); }, p0); }
// operator>=(const QString &) const: the negation of the string's operator>(const QLatin1String &) with the instance
KV_MEMBER(wrp_QLatin1String, QLatin1String_operator_GREATER_ASSIGMENT, IDispatch* p0, LONG* r) { return Call<QLatin1String>(this, Value(r), [](QLatin1String& s, QString& a0) { return s >= a0; }, Ref<QString>(p0)); }
// operator>=(const char *) const
KV_MEMBER(wrp_QLatin1String, QLatin1String_operator_GREATER_ASSIGMENT_2, unsigned char* p0, LONG* r) { return Call<QLatin1String>(this, Value(r), [](QLatin1String& s, unsigned char* a0) { return s >= Chars(a0); }, p0); }
// latin1() const: the held pointer
KV_MEMBER(wrp_QLatin1String, QLatin1String_latin1, unsigned char** r) { return Call<QLatin1String>(this, Raw(r), [](QLatin1String& s) { return s.latin1(); }); }
// unicode() const: the byte widened without sign
KV_MEMBER(wrp_QLatin1Char, QLatin1Char_unicode, unsigned short* r) { return Call<QLatin1Char>(this, Value(r), [](QLatin1Char& s) { return s.unicode(); }); }
