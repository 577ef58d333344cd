#pragma once

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace qor::prueba {

// Widgets need a QApplication: one for the whole test program. Register it with
//   const auto* gQt = ::testing::AddGlobalTestEnvironment(new qor::prueba::AplicacionWidgets);
class AplicacionWidgets : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char nombre[] = "prueba";
        static char* argv[] = { nombre, nullptr };
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

} // namespace qor::prueba
