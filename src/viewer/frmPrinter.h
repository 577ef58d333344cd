#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

class QLineEdit;
class QRadioButton;

namespace qor {

class cDocumento;
class Lienzo;

// The print options the preview asks for before printing: all pages, the
// page on screen, or a list of pages and ranges. Shown modally; when it has
// closed, Paginas holds the choice:
//   "TODO"    all pages
//   "ACTUAL"  the page on screen
//   a list    page numbers as ListaPaginas writes them
//   empty     print nothing ("Cerrar", Escape, or an empty range box)
//
// Object names, for tests and style sheets: chkPaginas0..chkPaginas2,
// txtPag, btnPreview0 ("Imprimir"), cmdClose ("Cerrar").
class frmPrinter : public QDialog {
public:
    explicit frmPrinter(QWidget* parent = nullptr);

    QString Paginas;

    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Imprimir();

    std::array<QRadioButton*, 3> chkPaginas_ {};
    QLineEdit* txtPag_ = nullptr;
};

// The page list of a range box text: groups separated by ";", items by ",".
// An item with "-" is a range from its first to its last piece (each read
// as a leading number, rounded half to even; nothing numeric is 0), every
// page of it an entry; any other item is one entry exactly as typed, blanks
// included. Entries are joined with ", ": "1, 3, 5; 8-10" gives
// "1,  3,  5, 8, 9, 10". A range stays within the 16-bit page numbers
// (-32768 to 32767), so a slip of the keyboard such as "1-99999999" cannot
// ask for billions of pages.
QString ListaPaginas(const QString& texto);

// Prints the choice of the dialog on the preview's printer, all pages of one
// run in one printer document, each page drawn by ImprimirPagina at factor 1:
//   "TODO"    copias times every page in order, then the document ends;
//   "ACTUAL"  paginaActual once, whatever copias says, then the document ends;
//   a list    copias times the listed pages in order, skipping entries that
//             are not a page of the document (beyond the last, 0, empty or
//             not a number), then the document ends;
//   empty     nothing.
// A printer error (482) is reported with a hint to check the printer and
// stops; a cancelled dialog (32755) stops silently; any other error is
// reported and printing goes on with the next step. Returns whether the
// preview closes: after "TODO" has run to its end, also with copias <= 0.
//
// The preview passes the current printer's copy count:
//   if (ImprimirSeleccion(*doc, *ImpresoraVP, dialogo.Paginas, pagina, Printer()->Copies())) close();
bool ImprimirSeleccion(cDocumento& documento, Lienzo& impresora, const QString& paginas, int32_t paginaActual,
                       int32_t copias);

} // namespace qor
