#pragma once

#include <gtest/gtest.h>
#include <memory>

namespace qor::prueba {

// Fonts, painters, printers and widgets need a Qt application object: one
// for the whole test program. Register it with
//   const auto* gQt = ::testing::AddGlobalTestEnvironment(new qor::prueba::AplicacionDe<QGuiApplication>);
template <class App> class AplicacionDe : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char nombre[] = "prueba";
        static char* argv[] = {nombre, nullptr};
        app_ = std::make_unique<App>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<App> app_;
};

} // namespace qor::prueba
