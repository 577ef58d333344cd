#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringView>
#include <QTime>

#include <cstdint>
#include <optional>

namespace qor::recordset {

// Dates are kept as wall-clock milliseconds from the Julian day origin: the
// host's dates carry no time zone. None for an invalid date; a date too far
// out for the key is the overflow error.
std::optional<int64_t> ClaveFecha(const QDate& d, const QTime& t);

QDateTime FechaDeClave(int64_t clave);

// yyyy-mm-dd, or day/month/year (month/day/year for #literals#, as the host
// language writes them), optionally followed by hh:mm[:ss[.zzz]].
std::optional<int64_t> LeerFecha(QStringView t, bool mesPrimero);

} // namespace qor::recordset
