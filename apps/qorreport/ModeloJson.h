#pragma once

#include <QJsonObject>

namespace qor {
class cReporte;

// The loaded report as JSON: member names are the object model's property
// names, each list item carries its collection key under "Key".
QJsonObject ReporteAJson(cReporte& reporte);
} // namespace qor
