/*
 * Checks that the direct yard reader LerPatioDireto either yields exactly the tickets a reference
 * reader gives or declines by returning no value. PeloLeitorGeral builds that reference from the
 * general Rvx.Json helpers, field by field, from the same envelope. The case table mixes the
 * server's own output, swapped types, out-of-range numbers, duplicate keys, odd dates and broken
 * input. Each case is flagged with whether the direct reader must accept it. When it accepts,
 * every field of every ticket must match the reference, including entry-date validity and time
 * spec.
 */
#include <gtest/gtest.h>

#include "Rvx.Format.h"
#include "Rvx.Json.h"
#include "Rvx.Svc.PatioLeitura.h"

namespace {

// The yard as the general readers of Rvx.Json read it: the meaning the direct reader must keep.
std::optional<std::vector<TTicketResumo>> PeloLeitorGeral(const std::string& corpo)
{
    const std::optional<TJson> raiz = JsonObjeto(corpo);
    // The envelope counts only when JsonBooleano reads "ok" as true and "data" is an array.
    // Anything else yields no value.
    if (!raiz || !JsonBooleano(*raiz, "ok") || !raiz->contains("data") || !(*raiz)["data"].is_array())
        return std::nullopt;
    std::vector<TTicketResumo> tickets;
    for (const TJson& o : (*raiz)["data"]) {
        // Non-object elements are skipped, not treated as failure, so strings, numbers, nulls and
        // nested arrays add no ticket.
        if (!o.is_object())
            continue;
        TTicketResumo t;
        t.Id = JsonInteiro(o, "id");
        t.Numero = QString::fromStdString(JsonTexto(o, "numero"));
        t.Placa = QString::fromStdString(JsonTexto(o, "placa"));
        t.Modelo = QString::fromStdString(JsonTexto(o, "modelo"));
        t.Cor = QString::fromStdString(JsonTexto(o, "cor"));
        t.Situacao = QString::fromStdString(JsonTexto(o, "status"));
        t.Mensalista = JsonBooleano(o, "is_mensalista");
        // SoServico is true only when the tipo_ticket text equals TipoTicketServico exactly.
        t.SoServico = JsonTexto(o, "tipo_ticket") == TipoTicketServico;
        // The entry date goes through LerDataHoraIso, so the direct reader must reproduce its
        // choices about fractions, bare dates, padding and impossible days.
        t.Entrada = LerDataHoraIso(QString::fromStdString(JsonTexto(o, "entrada")));
        tickets.push_back(t);
    }
    return tickets;
}

std::string Envelope(const std::string& dados)
{
    // The fragment is pasted in unchecked, which lets cases build broken or oddly typed data
    // inside a valid success envelope.
    return R"({"ok": true, "data": )" + dados + "}";
}

} // namespace

TEST(LeituraDiretaDoPatio, LeComoOLeitorGeralOuDevolveAoLeitorGeral)
{
    struct TCaso {
        const char* Nome;
        std::string Corpo;
        bool Direto; // the direct reader must take it (the server's own shapes)
    };
    // A case flagged false must only be declined. Its reference result is never computed, because
    // the loop continues before calling PeloLeitorGeral.
    const TCaso casos[] = {
        {"como o servidor escreve",
            Envelope(R"([{"cor":"Prata","cpf_cliente":"","entrada":"2024-05-01T12:00:00-03:00","formas":"","id":7,
                "is_cortesia":false,"is_mensalista":true,"link_publico":"http://h/t/x","marca":"VW","modelo":"Ônix",
                "numero":"123","placa":"ABC1D23","saida":null,"status":"aberto","tipo_ticket":"servico",
                "valor_total":0.0}])"),
            true},
        {"ausentes, nulos e elementos que não são objetos",
            Envelope(R"(["lixo", 42, null, {}, {"numero": null, "entrada": null, "id": null}, [1]])"), true},
        {"tipos trocados que têm texto",
            Envelope(R"([{"id": "+12", "numero": 123, "placa": true, "modelo": -5, "cor": 18446744073709551615,
                "is_mensalista": "true", "tipo_ticket": 1, "status": false}])"),
            true},
        {"números fora do inteiro de 32 bits",
            Envelope(R"([{"id": 2147483648}, {"id": -2147483648}, {"id": "99999999999"}, {"id": 7.0}, {"id": 1e2},
                {"id": " 7"}, {"id": true}, {"id": {"a": 1}}])"),
            true},
        {"a última chave repetida vale",
            Envelope(R"([{"id": 1, "id": 2, "placa": "A", "placa": null, "is_mensalista": true, "is_mensalista": 1,
                "tipo_ticket": "servico", "tipo_ticket": "avulso", "entrada": "ontem",
                "entrada": "2024-05-01T15:00:00Z"}])"),
            true},
        {"envelope repetido", R"({"ok": false, "data": [], "ok": true, "data": [{"id": 3}]})", true},
        {"datas que o leitor geral decide",
            Envelope(R"([{"entrada": "2024-05-01T15:00:00.250Z"}, {"entrada": "2024-05-01"},
                {"entrada": " 2024-05-01T15:00:00 "}, {"entrada": "2024-02-30T10:00:00Z"}])"),
            true},
        {"textos que só a árvore escreve",
            Envelope(R"([{"numero": 1.5}, {"placa": {"a": [1]}}, {"modelo": [1, 2]}, {"entrada": 20240501}])"), false},
        {"ok que não é o literal", R"({"ok": "true", "data": []})", false},
        {"data que não é lista", R"({"ok": true, "data": {"itens": []}})", false},
        {"não é objeto", R"([{"ok": true}])", false},
        {"JSON quebrado", R"({"ok": true, "data": [)", false},
        {"UTF-8 inválido", "{\"ok\": true, \"data\": [{\"placa\": \"\xC3\x28\"}]}", false},
        {"vazio", "", false},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // A declined case is not a failure of the reader. It is handed back to the general path,
        // so what matters is declining exactly the flagged cases.
        const auto direto = LerPatioDireto(caso.Corpo);
        EXPECT_EQ(direto.has_value(), caso.Direto);
        if (!direto)
            continue;
        const auto geral = PeloLeitorGeral(caso.Corpo);
        // An accepted case must also be accepted by the reference, otherwise there is nothing to
        // compare against.
        ASSERT_TRUE(geral.has_value());
        ASSERT_EQ(direto->size(), geral->size());
        for (size_t i = 0; i < geral->size(); ++i) {
            SCOPED_TRACE(i);
            const TTicketResumo& a = (*direto)[i];
            const TTicketResumo& b = (*geral)[i];
            EXPECT_EQ(a.Id, b.Id);
            EXPECT_EQ(a.Numero.toStdString(), b.Numero.toStdString());
            EXPECT_EQ(a.Placa.toStdString(), b.Placa.toStdString());
            EXPECT_EQ(a.Modelo.toStdString(), b.Modelo.toStdString());
            EXPECT_EQ(a.Cor.toStdString(), b.Cor.toStdString());
            EXPECT_EQ(a.Situacao.toStdString(), b.Situacao.toStdString());
            EXPECT_EQ(a.Mensalista, b.Mensalista);
            EXPECT_EQ(a.SoServico, b.SoServico);
            EXPECT_EQ(a.Entrada.isValid(), b.Entrada.isValid());
            // QDateTime equality compares instants, so the time spec is checked separately. A
            // reader that gives the same moment with a different spec would otherwise pass.
            EXPECT_EQ(a.Entrada, b.Entrada);
            EXPECT_EQ(a.Entrada.timeSpec(), b.Entrada.timeSpec());
        }
    }
}
