// The receipts' cache of recent work: each key computed once while it stays, and the entry in
// use (a company's logo) kept while new ones (each ticket's code) come and go.
#include <gtest/gtest.h>

#include "Rvx.Recentes.h"

#include <QString>

#include <vector>

TEST(Recentes, CalculaCadaChaveUmaVezEGuardaAMaisUsada)
{
    TRecentes<QString, int> cache(2);
    std::vector<QString> calculadas;
    auto obter = [&](const QString& chave) {
        return cache.Obter(chave, [&] {
            calculadas.push_back(chave);
            return int(chave.size());
        });
    };
    EXPECT_EQ(obter(QStringLiteral("logo")), 4);
    // The logo is used again between each new code, so the codes push each other out, never it.
    for (const QString& codigo : {QStringLiteral("qr-1"), QStringLiteral("qr-22"), QStringLiteral("qr-333")}) {
        EXPECT_EQ(obter(codigo), codigo.size());
        EXPECT_EQ(obter(QStringLiteral("logo")), 4);
    }
    EXPECT_EQ(obter(QStringLiteral("qr-1")), 4);
    const std::vector<QString> esperadas{QStringLiteral("logo"), QStringLiteral("qr-1"), QStringLiteral("qr-22"),
        QStringLiteral("qr-333"), QStringLiteral("qr-1")};
    EXPECT_EQ(calculadas, esperadas);
}
