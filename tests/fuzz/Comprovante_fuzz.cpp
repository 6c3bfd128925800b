// Receipt composition from any data object the server could send: values, derived lines,
// logo, hidden blocks and QR block, laid out with the built-in templates.
#include <QGuiApplication>

#include <cstdlib>

#include "Rvx.Impressao.h"

namespace {
// No folder of templates: the built-in ones are used.
const QString PastaSemModelos = QStringLiteral("/nao-existe/tarvola-fuzz/");
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Fonts for the layout. Never destroyed: the fuzzer ends the process from exit(), where tearing the
    // application down would reach Qt's font cache after its thread storage is gone.
    static auto* const aplicacao = new QGuiApplication(*argc, *argv);
    (void)aplicacao;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Dados, size_t Tamanho)
{
    const auto Json = nlohmann::ordered_json::parse(Dados, Dados + Tamanho, nullptr, false);
    if (Json.is_discarded())
        return -1; // keeps the corpus to readable data
    const TComprovante Comprovante(Json, PastaSemModelos);
    TRelatorio Relatorio;
    const QString Erro = Comprovante.Preparar(Relatorio);
    // A prepared receipt has pages; a refusal says why.
    if (Erro.isEmpty() != !Relatorio.Paginas().empty())
        std::abort();
    return 0;
}
