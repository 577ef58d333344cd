#pragma once

#include "render/LienzoImpresora.h"

#include <QString>
#include <memory>
#include <vector>

namespace qor {

struct InfoImpresora {
    QString DeviceName;
    bool Predeterminada = false;
};

// The printers installed on the system, as the spooler lists them now.
std::vector<InfoImpresora> Printers();

// The application's current printer, one per thread. On first use it is the
// system's default printer (the first installed one when none is the
// default); with no printer installed, a PDF printer writing a new file per
// job into the "PDF" folder of the program folder.
std::shared_ptr<LienzoImpresora> Printer();
// Replaces the current printer; nullptr makes the next Printer() choose again.
void setPrinter(std::shared_ptr<LienzoImpresora> impresora);

} // namespace qor
