// Entry of the test programs that need only the core: an event loop for the
// background runner's deliveries. A test file may still bring its own main.
#include <gtest/gtest.h>

#include <clocale>

#include <QCoreApplication>

#include "EsperaTrabalhos.h"

int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    // The application adopts the machine's locale; test fixtures write JSON numbers with the C
    // library, which would then write "30,25" on a machine set to Portuguese.
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    // A server call a test left running ends with that test: before the next one points the
    // client elsewhere, and before the application it reports to is gone.
    EsperarTrabalhosAoFimDeCadaTeste();
    return RUN_ALL_TESTS();
}
