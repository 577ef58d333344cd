#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace qor {

// The text a field shows for a value under its format. An empty format gives the value as text (numbers plain,
// dates dd/MM/yyyy). Raises 13 when a value cannot take the format (text "abc" under "#,##0.00"), 6 for a number
// that is not finite and 5 for a format that cannot be read.
//
// Formats are those of business report tools: numeric patterns with up to four sections (positive; negative;
// zero; null), the named formats ("General Number", "Currency", "Fixed", "Standard", "Percent", "Scientific",
// "Yes/No", "True/False", "On/Off", "General Date", "Long Date", "Medium Date", "Short Date", "Long Time",
// "Medium Time", "Short Time"), date patterns (dd/mm/yyyy, hh:nn, AM/PM, ...) and the text formats @ > <.
// Numbers take the locale's separators; names of months, days and the Boolean words come from the locale, and in
// the C locale they are Spanish like every other text the reports show.
QString Formatear(const QVariant& valor, const QString& formato, const QLocale& locale);

} // namespace qor
