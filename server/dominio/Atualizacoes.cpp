/*
 * Answers a client's update questions from the latest version the storage reports. ConsultarVersao
 * compares the client's version with that version and its minimum. ArquivoDaUltimaVersao finds
 * that version's file under PastaVersoes and refuses when nothing is published or the file is
 * missing.
 */
#include "Atualizacoes.h"

#include <filesystem>

#include "Versao.h"

TResultado<TConsultaVersao> ConsultarVersao(TAmbiente& a, const std::string& versaoApp)
{
    if (!VersaoValida(versaoApp))
        return Invalido("Informe a versão do aplicativo em \"app\" (por exemplo 1.5.4).");
    TConsultaVersao consulta{versaoApp, false, false, a.Banco.Versoes().Ultima()};
    if (const auto& ultima = consulta.Ultima) {
        // Disponivel is set when the latest ranks above the client's version, and Obrigatoria when
        // the client ranks below the minimum. For example, latest 1.6.0 with minimum 1.5.0 and
        // client 1.4.9 sets both, and an empty minimum never makes an update mandatory.
        consulta.Disponivel = CompararVersoes(ultima->Versao, versaoApp) > 0;
        consulta.Obrigatoria = !ultima->VersaoMin.empty() && CompararVersoes(versaoApp, ultima->VersaoMin) < 0;
    }
    return consulta;
}

TResultado<std::string> ArquivoDaUltimaVersao(TAmbiente& a)
{
    const auto ultima = a.Banco.Versoes().Ultima();
    if (!ultima)
        return NaoEncontrado("Nenhuma versão publicada.", "sem_versao");
    const auto caminho = std::filesystem::path(a.PastaVersoes) / ultima->Arquivo;
    if (!std::filesystem::is_regular_file(caminho))
        return NaoEncontrado("O arquivo da versão publicada não está no servidor.", "sem_arquivo");
    return caminho.string();
}
