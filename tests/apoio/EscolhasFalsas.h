#pragma once
// Answers the file picker and the password box in a test, and records what was asked.
//
//   TEscolhasFalsas escolhas;                 // installed for this object's lifetime
//   escolhas.Arquivos.push_back("/tmp/a.pfx"); // the next file chosen; nullopt = cancelled
//   escolhas.Senhas.push_back("1234");
//
// Without a queued answer the choice counts as cancelled.
// Header-only: it needs the widget layer, which the shared support library does not link.

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

#include "Rvx.Escolhas.h"

class TEscolhasFalsas final : public IEscolhas {
public:
    TEscolhasFalsas()
        : FTroca(*this)
    {
    }

    std::optional<QString> EscolherArquivo(QWidget*, const QString& filtro) override
    {
        Filtros << filtro;
        return Proximo(Arquivos);
    }
    std::optional<QString> PedirSenha(QWidget*, const QString& legenda, const QString& pergunta) override
    {
        PerguntasDeSenha << legenda + QStringLiteral(" | ") + pergunta;
        return Proximo(Senhas);
    }

    std::deque<std::optional<QString>> Arquivos;
    std::deque<std::optional<QString>> Senhas;
    QStringList Filtros;
    QStringList PerguntasDeSenha;

private:
    static std::optional<QString> Proximo(std::deque<std::optional<QString>>& fila)
    {
        if (fila.empty())
            return std::nullopt;
        auto resposta = fila.front();
        fila.pop_front();
        return resposta;
    }
    TTrocaEscolhas FTroca;
};
