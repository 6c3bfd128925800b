#pragma once
// The server's configuration area: the weekly tariffs (read, save one day, copy a day to
// others, price a simulated stay), this workstation's preferences, the company settings
// record read and written whole, the company logo, the test e-mail and the CNPJ and CEP
// look-ups. Every operation is one blocking exchange (run it through TAsync::Run) mapped
// into a plain record; failures are records, never exceptions.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "Rvx.Svc.Resultado.h"

class QIODevice;

// Hour bands of a tariff; band n (1 to 6) sits at index n - 1 of the arrays below.
inline constexpr int FaixasHora = 6;

// One weekday's tariff. Weekdays run 0 (Sunday) to 6 (Saturday).
struct TTarifa {
    int32_t Dia = 0;
    QString NomeDia; // as the server spells it; never sent
    int32_t Tolerancia = 0; // free minutes after entry
    bool ToleranciaAtiva = false;
    double V30 = 0; // a stay up to 30 minutes
    std::array<double, FaixasHora> Valor{}; // what each hour adds to the bill
    std::array<bool, FaixasHora> Ativa{};
    double Adicional = 0; // read only
    double Diaria = 0;
    bool DiariaAtiva = false;
    double Noturno = 0; // per night
    bool NoturnoAtivo = false;
    QString FimNoturno = "06:00";
    QString Mensagem; // printed on the entry ticket of this day
    bool V30Ativo = true;
    int32_t ToleranciaHoras = 0; // grace minutes before the next hour counts
    bool Funciona24h = true;
    QString Abertura = "07:00";
    QString Fechamento = "20:00";
    std::array<double, FaixasHora> Acumulado{}; // server's total after n hours; read only
    int32_t HorasAtivas = FaixasHora; // read only
};

struct TResultadoTarifas : TResultadoBase {
    std::vector<TTarifa> Tarifas; // in the server's order
};

struct TResultadoSimulacao : TResultadoBase {
    double Valor = 0;
    QString Permanencia;
    QString Entrada;
    QString Saida;
    std::vector<QString> Trechos; // one display line per charge segment
};

// This workstation's preferences, kept on the server per workstation.
struct TEstacaoCfg {
    QString Apelido;
    QString Impressora; // empty: the system's default printer
    QString Papel; // "80" or "58"
};

struct TResultadoEstacao : TResultadoBase {
    TEstacaoCfg Estacao;
};

// Ticket receipt policies and cash-closing policies as the server stores them.
inline constexpr char PoliticaSempre[] = "sempre";
inline constexpr char PoliticaPerguntar[] = "perguntar";
inline constexpr char PoliticaNunca[] = "nunca";
inline constexpr char FechamentoResumido[] = "resumido";
inline constexpr char FechamentoDetalhado[] = "detalhado";

// The company settings record, read and written whole: a screen that edits part of it reads
// it, changes its own fields and saves it all. The reader fills the server's defaults for
// missing keys; a record of a failed call stays empty.
struct TEmpresaCfg {
    QString RazaoSocial;
    QString NomeFantasia;
    QString CpfCnpj;
    QString Logradouro;
    QString Numero;
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString Estado;
    QString Cep;
    QString Telefone;
    QString Whatsapp;
    QString Email;
    int32_t Vagas = 0;
    bool ExigirCaixaAberto = false;
    bool CodBarras = false;
    bool QrCode = false;
    bool MsgRodape = false;
    bool LogoCupom = false;
    QString ImpAvulsoEntrada;
    QString ImpAvulsoSaida;
    QString ImpMensalistaEntrada;
    QString ImpMensalistaSaida;
    QString ImpFechamentoCaixa;
    bool ConsultaPlaca = false; // set on the server only; never sent
    QString ContabEmail;
    QString ContabResponsavel;
    QString ContabTelefone;
    QString SmtpHost;
    int32_t SmtpPorta = 0;
    QString SmtpUsuario;
    bool SmtpSsl = false;
    QString SmtpSenha; // never read; sent only when not blank, so blank keeps the stored one
    bool TemSmtpSenha = false;
    bool TemLogo = false;
    QString LogoMime;
    int32_t LogoBytes = 0;
    QString LogoTamanho; // dimensions as the server words them
};

struct TResultadoEmpresa : TResultadoBase {
    TEmpresaCfg Empresa;
};

// A CNPJ or CEP look-up in the public registries; empty texts where the registry said nothing.
struct TConsultaCadastro {
    QString Razao;
    QString Fantasia;
    QString Situacao; // registry status of the CNPJ ("ATIVA", ...)
    QString Logradouro;
    QString Numero;
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString Estado;
    QString Cep;
    QString Telefone;
    QString Email;
};

struct TResultadoConsulta : TResultadoBase {
    TConsultaCadastro Dados;
};

struct TResultadoEmailTeste : TResultadoBase {
    QString Destino; // where the server sent the message
};

class TConfigService {
public:
    static TResultadoTarifas Tarifas();
    static TResultadoBase SalvarTarifa(const TTarifa& tarifa);
    static TResultadoBase CopiarTarifa(int32_t origem, const std::vector<int32_t>& destinos);
    // hora: the entry time "hh:mm"; empty lets the server choose.
    static TResultadoSimulacao Simular(int32_t dia, int32_t minutos, const QString& hora);

    static TResultadoEstacao Estacao();
    static TResultadoBase SalvarEstacao(const TEstacaoCfg& estacao);

    static TResultadoEmpresa Empresa();
    static TResultadoBase SalvarEmpresa(const TEmpresaCfg& empresa);

    // The server judges the image's type and size; the client only reads the file.
    static TResultadoBase EnviarLogo(const QString& arquivo);
    static TResultadoBase RemoverLogo();
    // The image's bytes are written into destino (open for writing) only when the download
    // succeeded.
    static TResultadoBase BaixarLogo(QIODevice& destino);

    // destino blank: the server sends to the saved accounting address.
    static TResultadoEmailTeste TestarEmail(const QString& destino);
    // The argument goes into the path as given (percent-encoded).
    static TResultadoConsulta ConsultarCnpj(const QString& cnpj);
    static TResultadoConsulta ConsultarCep(const QString& cep);
};
