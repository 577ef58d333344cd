#pragma once

#include "AplicacionPrueba.h"

#include <QApplication>

namespace qor::prueba {

// Widgets need a QApplication rather than a QGuiApplication.
using AplicacionWidgets = AplicacionDe<QApplication>;

} // namespace qor::prueba
