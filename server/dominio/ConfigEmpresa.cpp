/*
 * Builds three field tables (text, integer, boolean) that pair each settings key with a member of
 * TConfigEmpresa, whether a request body may write it, and the values or inclusive range it
 * accepts. Each table is a function-local static, built on the first call and then returned by
 * reference, so every caller walks the same vectors in the same order. AlterarConfiguracoes reads
 * a body through these tables, and that order decides which problem it reports first.
 */
#include "ConfigEmpresa.h"

namespace {
// Accepted words for the four ticket print settings; the reader in Configuracoes.cpp refuses any
// other string.
const std::vector<std::string> PoliticaTicket{"sempre", "perguntar", "nunca"};
// Accepted words for the drawer closing print setting only.
const std::vector<std::string> PoliticaFechamento{"resumido", "detalhado", "perguntar"};
} // namespace

const std::vector<TCampoTexto>& CamposTexto()
{
    using C = TConfigEmpresa;
    // The reader walks this list top to bottom, so when several keys are bad the first one listed
    // here is the one reported. The logo entries are not writable, so a body cannot set them
    // through this table.
    static const std::vector<TCampoTexto> campos{
        {"razao_social", &C::RazaoSocial, true, {}},
        {"nome_fantasia", &C::NomeFantasia, true, {}},
        {"cpf_cnpj", &C::CpfCnpj, true, {}},
        {"logradouro", &C::Logradouro, true, {}},
        {"numero", &C::Numero, true, {}},
        {"complemento", &C::Complemento, true, {}},
        {"bairro", &C::Bairro, true, {}},
        {"cidade", &C::Cidade, true, {}},
        {"estado", &C::Estado, true, {}},
        {"cep", &C::Cep, true, {}},
        {"telefone", &C::Telefone, true, {}},
        {"whatsapp", &C::Whatsapp, true, {}},
        {"email", &C::Email, true, {}},
        {"imp_avulso_entrada", &C::ImpAvulsoEntrada, true, PoliticaTicket},
        {"imp_avulso_saida", &C::ImpAvulsoSaida, true, PoliticaTicket},
        {"imp_mensalista_entrada", &C::ImpMensalistaEntrada, true, PoliticaTicket},
        {"imp_mensalista_saida", &C::ImpMensalistaSaida, true, PoliticaTicket},
        {"imp_fechamento_caixa", &C::ImpFechamentoCaixa, true, PoliticaFechamento},
        {"email_contabilidade", &C::EmailContabilidade, true, {}},
        {"responsavel_contabilidade", &C::ResponsavelContabilidade, true, {}},
        {"telefone_contabilidade", &C::TelefoneContabilidade, true, {}},
        {"smtp_host", &C::SmtpHost, true, {}},
        {"smtp_usuario", &C::SmtpUsuario, true, {}},
        {"logo_mime", &C::LogoMime, false, {}},
        {"logo_tamanho", &C::LogoTamanho, false, {}},
    };
    return campos;
}

const std::vector<TCampoInteiro>& CamposInteiros()
{
    using C = TConfigEmpresa;
    // Bounds are inclusive: smtp_porta 65535 passes and 65536 is refused. logo_bytes is not
    // writable, so its 0..0 range is never checked.
    static const std::vector<TCampoInteiro> campos{
        {"vagas_total", &C::VagasTotal, true, 0, 100000},
        {"smtp_porta", &C::SmtpPorta, true, 0, 65535},
        {"logo_bytes", &C::LogoBytes, false, 0, 0},
    };
    return campos;
}

const std::vector<TCampoBooleano>& CamposBooleanos()
{
    using C = TConfigEmpresa;
    // consulta_placa_online is not writable here; AlterarConfiguracoes switches it separately, and
    // only for a support caller.
    static const std::vector<TCampoBooleano> campos{
        {"exigir_caixa_aberto", &C::ExigirCaixaAberto, true},
        {"flg_cod_barras", &C::CodBarras, true},
        {"flg_qr_code", &C::QrCode, true},
        {"flg_msg_rodape", &C::MsgRodape, true},
        {"flg_logo_cupom", &C::LogoCupom, true},
        {"consulta_placa_online", &C::ConsultaPlaca, false},
        {"smtp_ssl", &C::SmtpSsl, true},
    };
    return campos;
}
