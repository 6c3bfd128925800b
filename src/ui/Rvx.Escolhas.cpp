/*
 * Holds the real file picker and password box behind IEscolhas, plus one process-wide override
 * slot. EscolhasAtuais returns the installed substitute, or else a static real instance. Each
 * TTrocaEscolhas restores the substitute it found, so nested swaps must end in reverse order.
 */
#include "Rvx.Escolhas.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>

namespace {

class TEscolhasReais final : public IEscolhas {
public:
    std::optional<QString> EscolherArquivo(QWidget* dono, const QString& filtro) override
    {
        const QString arquivo = QFileDialog::getOpenFileName(dono, QString(), QString(), filtro);
        if (arquivo.isEmpty())
            return std::nullopt;
        return arquivo;
    }

    std::optional<QString> PedirSenha(QWidget* dono, const QString& legenda, const QString& pergunta) override
    {
        bool ok = false;
        const QString senha = QInputDialog::getText(dono, legenda, pergunta, QLineEdit::Password, QString(), &ok);
        // Cancel gives nullopt; OK with an empty box still returns an empty password.
        if (!ok)
            return std::nullopt;
        return senha;
    }
};

IEscolhas* GSubstituto = nullptr;

} // namespace

IEscolhas& EscolhasAtuais()
{
    static TEscolhasReais reais;
    return GSubstituto ? *GSubstituto : reais;
}

TTrocaEscolhas::TTrocaEscolhas(IEscolhas& substituto)
    : FAnterior(GSubstituto)
{
    GSubstituto = &substituto;
}

TTrocaEscolhas::~TTrocaEscolhas()
{
    GSubstituto = FAnterior;
}
