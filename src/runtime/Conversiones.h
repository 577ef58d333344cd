#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

// Locale-aware conversions with the rules business hosts rely on: banker's
// rounding, range checks that raise the overflow error, the locale's Boolean
// words. Numbers follow QLocale(); in the C/POSIX locale they use "." and
// dates speak Spanish, since every text the system shows is Spanish.
namespace qor {

// Nearest integer, halves to the even neighbour.
double RedondearPar(double v);

// The locale numbers are read and written in.
QLocale LocaleNumeros();
// The locale month names come from.
QLocale LocaleTextos();

// A text read as a number of the locale (blanks around it allowed); nothing
// when it is not one.
std::optional<double> NumeroLocale(const QString& texto);

// Whether the variant holds a number type (not a text that reads as one).
bool EsTipoNumerico(const QVariant& v);

bool IsNumeric(const QVariant& v);

// Each raises 13 for a value that is not a number and 6 when the rounded
// value does not fit the type.
int16_t CInt(const QVariant& v);
int32_t CLng(const QVariant& v);
uint8_t CByte(const QVariant& v);
float CSng(const QVariant& v);
double CDbl(const QVariant& v);
bool CBool(const QVariant& v);

// Narrowing a computed value into a 32-bit float: overflow when it does not fit.
float ASingle(double v);
// Rounding a computed value into a 16-bit integer (halves to even), overflow when out of range.
int16_t AEntero16(double v);
uint8_t AByte(double v);

// The leading decimal number of a text with "." as decimal point; blanks are
// skipped, reading stops at the first character that does not fit; 0 if none.
double Val(const QString& texto);

// A value as text, numbers in the locale's form, Booleans as the locale's words.
QString CStr(const QVariant& v);

// Date formatting with the tokens d dd ddd dddd m mm mmm mmmm q yy yyyy h hh n nn s ss
// and AM/PM, am/pm, A/P, a/p, AMPM (12-hour clock); m or mm right after an hour
// or right before seconds is minutes. Text in double quotes and a character
// after a backslash are copied as they are; anything else is copied. Month and
// day names come from LocaleTextos(), or from `nombres` when given.
QString FormatearFecha(const QDateTime& fecha, const QString& patron);
QString FormatearFecha(const QDateTime& fecha, const QString& patron, const QLocale& nombres);

// The zero date of business hosts: 30 December 1899, midnight.
QDateTime FechaCero();

} // namespace qor
