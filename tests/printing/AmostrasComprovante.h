/*
 * Each function builds a fresh ordered_json on every call, so a test can change its own copy
 * without affecting the others. All three kinds embed the same establishment block. Member order
 * is kept, and TComprovante flattens the nested keys into template variables. The printing tests
 * therefore expect these exact values in the rendered lines and codes.
 */
#pragma once
// Receipt data as the server sends it, one object per receipt kind, shared by the
// printing tests, the benchmark and scripts/ver-imagens.sh comprovantes.
#include <nlohmann/json.hpp>

namespace Amostras {

// Its phone and tax number form the derived contact line, which the exit receipt test checks
// verbatim.
inline nlohmann::ordered_json Estabelecimento()
{
    return {{"nome", "Estacionamento Central Park"}, {"endereco", "Rua das Acácias, 1234 - Centro - Campinas/SP"},
        {"telefone", "(19) 3232-4545"}, {"cnpj", "12.345.678/0001-90"}};
}

// Entry with the logo, barcode and QR flags on and an empty logo_base64, which yields the default
// logo. The image test reads the ticket number back from the barcode and the public link from the
// QR code.
inline nlohmann::ordered_json Entrada()
{
    return {{"tipo", "entrada"}, {"papel", "80"}, {"impressora", "Default"}, {"estabelecimento", Estabelecimento()},
        {"ticket",
            {{"numero", "004521"}, {"placa", "BRA2E19"}, {"modelo", "Onix"}, {"cor", "Prata"},
                {"entrada_data", "12/05/2025"}, {"entrada_hora", "08:14"}, {"mensalista", false},
                {"operador", "Marina"}, {"link_publico", "https://tarvola.com.br/t/8F3K2Q"}}},
        {"flags", {{"logo", true}, {"codigo_barras", true}, {"qr_code", true}}}, {"logo_base64", ""},
        {"mensagem", "Não nos responsabilizamos por objetos deixados no veículo."}, {"emitido_em", "12/05/2025 08:14"},
        {"reimpressao", false}};
}

// A reprint with every flag off, so no code is drawn. Its items are CRLF-separated and become
// separate lines on the page.
inline nlohmann::ordered_json Saida()
{
    return {{"tipo", "saida"}, {"papel", "80"}, {"estabelecimento", Estabelecimento()},
        {"ticket",
            {{"numero", "004521"}, {"placa", "BRA2E19"}, {"modelo", "Onix"}, {"cor", "Prata"},
                {"entrada_data", "12/05/2025"}, {"entrada_hora", "08:14"}, {"saida_data", "12/05/2025"},
                {"saida_hora", "11:02"}, {"permanencia", "2h 48min"}, {"operador", "Marina"}, {"mensalista", false}}},
        {"itens_texto", "Estacionamento 3h        R$ 24,00\r\nLavagem simples          R$ 35,00"},
        {"valores", {{"total", "R$ 59,00"}, {"troco", "R$ 1,00"}}},
        {"pagamentos_texto", "Dinheiro                 R$ 60,00"}, {"cpf", "123.456.789-09"},
        {"flags", {{"logo", false}, {"codigo_barras", false}, {"qr_code", false}}}, {"mensagem", "Volte sempre!"},
        {"emitido_em", "12/05/2025 11:02"}, {"reimpressao", true}};
}

// The text blocks here use bare LF. The three ticket lines become one three-line box, which the
// closing test expects below the sign-off line.
inline nlohmann::ordered_json Fechamento()
{
    return {{"tipo", "fechamento"}, {"papel", "80"}, {"estabelecimento", Estabelecimento()},
        {"caixa",
            {{"numero", 318}, {"situacao", "FECHADO"}, {"aberto_em", "12/05/2025 07:00"}, {"aberto_por", "Marina"},
                {"fechado_em", "12/05/2025 19:05"}, {"fechado_por", "Marina"},
                {"observacao", "Troco conferido com o gerente."}}},
        {"formas_texto", "Dinheiro         R$ 1.240,00\nPix              R$ 2.310,50\nCartão débito      R$ 615,00"},
        {"movimentos_texto", "Sangria 14:30    R$ 500,00\nSuprimento 07:05  R$ 100,00"},
        {"valores",
            {{"abertura", "R$ 100,00"}, {"entradas", "R$ 4.165,50"}, {"suprimentos", "R$ 100,00"},
                {"sangrias", "R$ 500,00"}, {"esperado", "R$ 840,00"}, {"informado", "R$ 838,50"},
                {"diferenca", "-R$ 1,50"}}},
        {"tickets_rotulo", "Tickets do caixa (3)"},
        {"tickets_texto", "004519 ABC1D23  R$ 18,00\n004520 QWE4R56  R$ 24,00\n004521 BRA2E19  R$ 59,00"},
        {"flags", {{"logo", true}}}, {"emitido_em", "12/05/2025 19:05"}, {"reimpressao", false}};
}

} // namespace Amostras
