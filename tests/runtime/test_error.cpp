#include "runtime/Error.h"

#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

using namespace qor;

// Hosts test error numbers: whatever goes wrong inside an entry point that
// takes outside input reaches them as an Error.
TEST(Error, EntryPointsLetOnlyErrorsOut)
{
    const struct {
        const char* caso;
        std::function<void()> cuerpo;
        int numero;
    } casos[] = {
        {"no memory", [] { throw std::bad_alloc(); }, ErrMemoria},
        {"too long", [] { throw std::length_error("vector"); }, ErrMemoria},
        {"other std", [] { throw std::out_of_range("at"); }, ErrInterno},
        {"not std", [] { throw 3; }, ErrInterno},
        {"an Error", [] { throw Error(ErrTipos).EnLugar("a.ini", "General", "Sup"); }, ErrTipos},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        try {
            ComoError(k.cuerpo);
            ADD_FAILURE() << "nothing thrown";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), k.numero);
            EXPECT_FALSE(e.Description().isEmpty());
            if (k.numero == ErrTipos) {
                EXPECT_EQ(e.Clave, QStringLiteral("Sup")); // passed on unchanged
            }
        }
    }
    EXPECT_EQ(ComoError([] { return 5; }), 5);
}
