// Qt's own dialogs speak Portuguese once the translations are loaded, whatever the locale.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include "Rvx.Traducao.h"
#include "Telas.h"

namespace {

TEST(TraducoesQt, SeletorDeArquivosEmPortugues)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // the machine's locale does not matter
    ASSERT_TRUE(CarregarTraducoesQt()) << "qt6-translations-l10n installed?";
    QFileDialog seletor(nullptr, QStringLiteral("Abrir logo"));
    seletor.setOption(QFileDialog::DontUseNativeDialog);
    seletor.setFileMode(QFileDialog::ExistingFile);
    seletor.setAcceptMode(QFileDialog::AcceptOpen);
    seletor.show();
    auto* botoes = Controle<QDialogButtonBox>(seletor, "buttonBox");
    EXPECT_EQ(botoes->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), "Cancelar");
    EXPECT_EQ(botoes->button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')), "Abrir");
    EXPECT_EQ(Controle<QLabel>(seletor, "lookInLabel")->text(), "Procurar em:");
}

} // namespace
