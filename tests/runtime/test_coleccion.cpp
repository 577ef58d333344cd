/*
 * Pins down how Coleccion keeps shared pointers reachable both by position, counted from 1, and by
 * an optional text key. Adding and removing must keep both ways in step, and failures must arrive
 * as an Error with the expected number.
 */
#include "runtime/Coleccion.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {
struct Cosa {
    int n;
};
std::shared_ptr<Cosa> C(int n)
{
    return std::make_shared<Cosa>(Cosa {n});
}

// Gives 0 when nothing was thrown; exceptions other than Error pass through and fail the test.
int NumeroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.Number();
    }
    return 0;
}
} // namespace

TEST(Coleccion, PositionsAndKeysIgnoringCase)
{
    Coleccion<Cosa> c;
    c.Add(C(1), QStringLiteral("Fila1"));
    c.Add(C(2));
    c.Add(C(3), QStringLiteral("Tamaño"));
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(1)->n, 1);
    EXPECT_EQ(c.Item(QStringLiteral("FILA1"))->n, 1);
    EXPECT_EQ(c.Item(QStringLiteral("TAMAÑO"))->n, 3);
    // A number is a position, a text is a key, even when it looks like a number.
    EXPECT_EQ(c.Item(QVariant(2))->n, 2);
    EXPECT_EQ(c.Item(QVariant(2.0))->n, 2);
    // Position 2 exists, but no item has the key "2".
    EXPECT_FALSE(c.Existe(QVariant(QStringLiteral("2"))));
    // The key comes back as it was spelled when added.
    EXPECT_EQ(c.Clave(1), QStringLiteral("Fila1"));
}

TEST(Coleccion, ErrorsCarryTheRuntimeNumbers)
{
    Coleccion<Cosa> c;
    c.Add(C(1), QStringLiteral("a"));
    EXPECT_EQ(NumeroDe([&] { c.Add(C(2), QStringLiteral("A")); }), ErrClaveDuplicada);
    // The refused duplicate must not have been stored.
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(NumeroDe([&] { c.Item(QStringLiteral("b")); }), ErrArgumentoInvalido);
    // With one item, 0 and 2 lie just outside the valid positions. A missing key has a different
    // error number.
    EXPECT_EQ(NumeroDe([&] { c.Item(0); }), ErrSubindice);
    EXPECT_EQ(NumeroDe([&] { c.Item(2); }), ErrSubindice);
    EXPECT_EQ(NumeroDe([&] { c.Remove(QStringLiteral("zz")); }), ErrArgumentoInvalido);
}

TEST(Coleccion, RemoveKeepsTheKeyIndexRight)
{
    Coleccion<Cosa> c;
    for (int i = 1; i <= 5; ++i)
        c.Add(C(i), QStringLiteral("k%1").arg(i));
    // Removing position 2 and then K4 leaves k1, k3, k5, so k5 moves from position 5 to 3 and its
    // key must follow.
    c.Remove(2);
    c.Remove(QStringLiteral("K4"));
    ASSERT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(QStringLiteral("k5"))->n, 5);
    EXPECT_EQ(c.Item(3)->n, 5);
    EXPECT_FALSE(c.Existe(QStringLiteral("k2")));
    c.Add(C(9), QStringLiteral("k2")); // a removed key is free again
    EXPECT_EQ(c.Item(QStringLiteral("k2"))->n, 9);
    int suma = 0;
    for (const auto& p : c)
        suma += p->n;
    EXPECT_EQ(suma, 1 + 3 + 5 + 9);
}

TEST(Coleccion, HoldsEmptySlots)
{
    Coleccion<Cosa> c;
    c.Add(nullptr, QStringLiteral("vacio"));
    EXPECT_TRUE(c.Existe(QStringLiteral("vacio")));
    // A stored null is returned as null, while a missing key throws; Existe tells them apart
    // beforehand.
    EXPECT_EQ(c.Item(QStringLiteral("vacio")), nullptr);
}
