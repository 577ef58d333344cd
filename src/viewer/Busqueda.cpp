#include "viewer/Busqueda.h"

#include "runtime/Plegar.h"

#include <QHash>
#include <QList>
#include <QStringMatcher>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace qor {

namespace {

const QString kRaiz = QStringLiteral("Root");

bool EsRaiz(const QTreeWidgetItem& nodo)
{
    return !nodo.data(0, RolPosicion).isValid();
}

QTreeWidgetItem* NuevoNodo(const QString& clave, const QString& texto, int posicion)
{
    auto* n = new QTreeWidgetItem(QStringList {texto});
    n->setData(0, RolClave, clave);
    if (posicion > 0)
        n->setData(0, RolPosicion, posicion);
    return n;
}

// The tree gets the whole subtree at once: one model insertion, not one per node.
void Plantar(QTreeWidget& arbol, QTreeWidgetItem* raiz)
{
    arbol.addTopLevelItem(raiz);
    raiz->setExpanded(true);
}

} // namespace

// --- search --------------------------------------------------------------------

std::shared_ptr<Recordset> BuscarTexto(const std::shared_ptr<Recordset>& cuerpo, const QString& texto)
{
    const QString buscado = texto.trimmed();
    if (!cuerpo || buscado.isEmpty())
        return nullptr;
    const int dato = cuerpo->FieldIndex(QStringLiteral("Dato"));
    if (dato < 0)
        return nullptr;
    // A clone starts with no filter, so the page filter the renderer leaves on
    // the body table neither limits the search nor is disturbed by it.
    auto resultados = cuerpo->Clone();
    QStringMatcher m(buscado, Qt::CaseInsensitive);
    if (cuerpo->FieldType(dato) == TipoCampo::Texto) {
        // Read in place: a million rows are not copied out one by one.
        resultados->setFilter([dato, m](const FilaRef& fila) { return m.indexIn(fila.Texto(dato)) >= 0; });
    } else {
        resultados->setFilter([dato, m](const FilaRef& fila) {
            const QVariant v = fila.Value(dato);
            return v.isValid() && m.indexIn(v.toString()) >= 0;
        });
    }
    if (resultados->RecordCount() == 0)
        return nullptr;
    return resultados;
}

void LlenarResultados(QTreeWidget& arbol, Recordset& resultados)
{
    arbol.clear();
    const int n = resultados.RecordCount();
    auto* raiz = NuevoNodo(kRaiz, QString::number(n) + QStringLiteral(" Resultados"), 0);
    const int dato = resultados.FieldIndex(QStringLiteral("Dato"));
    QList<QTreeWidgetItem*> hijos;
    if (n > 0 && dato >= 0) {
        hijos.reserve(n);
        int p = 0;
        for (resultados.MoveFirst(); !resultados.Eof(); resultados.MoveNext()) {
            ++p;
            hijos.append(NuevoNodo(QStringLiteral("R-") + QString::number(p), resultados.Value(dato).toString(), p));
        }
    }
    raiz->addChildren(hijos);
    Plantar(arbol, raiz);
}

std::optional<int32_t> PaginaDeResultado(QTreeWidget& arbol, QTreeWidgetItem& nodo, Recordset& resultados)
{
    if (nodo.treeWidget() != &arbol || EsRaiz(nodo))
        return std::nullopt;
    const int fila = nodo.data(0, RolPosicion).toInt();
    const int pagina = resultados.FieldIndex(QStringLiteral("Pagina"));
    if (pagina < 0 || fila < 1 || fila > resultados.RecordCount())
        return std::nullopt;
    resultados.setAbsolutePosition(fila);
    const QVariant v = resultados.Value(pagina);
    if (!v.isValid())
        return std::nullopt;
    return v.toInt();
}

// --- bookmarks -----------------------------------------------------------------

void CargarMarcadores(QTreeWidget& arbol, Marcadores& marcadores)
{
    arbol.clear();
    auto* raiz = NuevoNodo(
        kRaiz, QStringLiteral("Hay ") + QString::number(marcadores.Count()) + QStringLiteral(" Marcadores"), 0);
    // Nodes by folded key; a bookmark named like the root does not take its place.
    QHash<QString, QTreeWidgetItem*> porClave;
    porClave.insert(Plegar(kRaiz), raiz);
    int p = 0;
    for (const auto& m : marcadores) {
        ++p;
        if (!m)
            continue;
        QTreeWidgetItem* padre = raiz;
        if (!m->Parent.isEmpty() && m->Parent != QLatin1String("0"))
            padre = porClave.value(Plegar(m->Parent), raiz);
        auto* n = NuevoNodo(m->Name, m->Descripcion, p);
        padre->addChild(n);
        const QString clave = Plegar(m->Name);
        if (!clave.isEmpty() && !porClave.contains(clave))
            porClave.insert(clave, n);
    }
    Plantar(arbol, raiz);
}

std::optional<int32_t> PaginaDeMarcador(QTreeWidgetItem& nodo, Marcadores& marcadores)
{
    if (EsRaiz(nodo))
        return std::nullopt;
    const int p = nodo.data(0, RolPosicion).toInt();
    if (p < 1 || p > marcadores.Count())
        return std::nullopt;
    const auto& m = marcadores.Item(p);
    // Another bookmark in that place: the collection changed since the tree
    // was filled, and a wrong page is worse than none.
    if (!m || !IgualesSinCaso(m->Name, nodo.data(0, RolClave).toString()))
        return std::nullopt;
    return m->Page;
}

} // namespace qor
