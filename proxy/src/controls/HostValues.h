// Qt's values as the host codes them: texts without mnemonic markers, check
// states, selection modes and Automation dates.
#pragma once

#include <windows.h>

#include <QDate>
#include <QDateTime>
#include <QString>

// Removes single '&' markers; "&&" becomes "&".
QString StripMnemonic(QString text);

// Host codes: 0 unchecked, 1 checked, 2 partially checked; -1 for anything else.
int ToHostCheckState(Qt::CheckState state);
Qt::CheckState ToQtCheckState(int state);
// Host codes of QAbstractItemView::SelectionMode; -1 for anything else.
int ToHostSelectionMode(int mode);

// Automation DATE values; -1.0 stands for a date that does not convert.
DATE QDateToVariantDate(const QDate& date);
DATE QDateTimeToVariantDate(const QDateTime& dateTime);
QDate VariantDateToQDate(DATE value);
QDateTime VariantDateToQDateTime(DATE value);
