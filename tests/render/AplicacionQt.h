#pragma once

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <memory>

namespace qor::prueba {

// Fonts, painters and printers need a QGuiApplication: one for the whole
// test program. Register it with
//   const auto* gQt = ::testing::AddGlobalTestEnvironment(new qor::prueba::AplicacionQt);
class AplicacionQt : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char nombre[] = "prueba";
        static char* argv[] = { nombre, nullptr };
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

} // namespace qor::prueba
