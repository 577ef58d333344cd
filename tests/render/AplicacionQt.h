#pragma once

#include "AplicacionPrueba.h"

#include <QGuiApplication>

namespace qor::prueba {

using AplicacionQt = AplicacionDe<QGuiApplication>;

} // namespace qor::prueba
