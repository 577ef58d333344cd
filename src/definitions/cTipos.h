#pragma once

#include <cstdint>

// The enumerations published with the object model.
namespace qor {

enum EnumTipoVar : int32_t { Sistema = 0, Campo = 1 };
enum eType : int32_t { TrueType = 0, Type1 = 1 };
enum eStyle : int32_t { Normal = 0, Bold = 1, Italic = 2, BoldItalic = 3 };
enum AlinType : int32_t { Izq = 0, Der = 1, Cen = 2 };
enum CutType : int32_t { NoCortar = 0, PorLetra = 1, PorSilaba = 2, PorPalabra = 3 };
enum ObjDestino : int32_t { Pantalla = 0, impresora = 1 };
enum UnidadMed : int32_t { Milimetros = 0, Centimetros = 1, pulgadas = 2, PuntoPDF = 3 };
enum Page_Size : int32_t {
    A4_Vertical = 0,
    A4_Horizontal = 1,
    Folio_Vertical = 2,
    Folio_Horizontal = 3,
    Carta_Vertical = 4,
    Carta_Horizontal = 5,
    Tirilla1 = 6,
    UsarAnchoAlto = 7,
};

// Millimetres of a definition file to twips.
inline constexpr double kTwipsPorMm = 56.7;

// Public class of the type library without members.
class cTipos { };

} // namespace qor
