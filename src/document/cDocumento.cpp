#include "document/cDocumento.h"

namespace qor {

cDocumento::cDocumento()
{
    RsEP = CrearRS();
    RsObjetos = CrearRS();
    RsPP = CrearRS();
    paginas_ = std::make_shared<qor::Paginas>();
    paginas_->setRsObjetos(RsObjetos);
    paginas_->setRsPaginas(nullptr);
}

std::shared_ptr<qor::Paginas> cDocumento::Paginas()
{
    if (!paginas_) {
        paginas_ = std::make_shared<qor::Paginas>();
        paginas_->setRsObjetos(RsObjetos);
    }
    return paginas_;
}

void cDocumento::setPaginas(std::shared_ptr<qor::Paginas> p)
{
    paginas_ = std::move(p);
}

std::shared_ptr<qor::Imagenes> cDocumento::Imagenes()
{
    if (!imagenes_)
        imagenes_ = std::make_shared<qor::Imagenes>();
    return imagenes_;
}

} // namespace qor
