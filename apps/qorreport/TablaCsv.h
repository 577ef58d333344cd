#pragma once

#include <QString>
#include <memory>

namespace qor {
class Recordset;

// Reads a CSV file (header row of field names, "," or ";" separated, quotes
// as in RFC 4180) into an in-memory table of text fields, positioned on its
// first row. Errors are qor::Error with the file and line.
std::shared_ptr<Recordset> LeerTablaCsv(const QString& ruta);
} // namespace qor
