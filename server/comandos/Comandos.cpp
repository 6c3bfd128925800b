#include "Comandos.h"

#include <elf.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "BancoSqlite.h"
#include "Carteiro.h"
#include "Contas.h"
#include "Demonstracao.h"
#include "ProvedoresPix.h"
#include "Servidor.h"
#include "Versao.h"

namespace fs = std::filesystem;

namespace {
const char* const Ajuda = R"(Uso: tarvola-servidor <comando> [opções]

Comandos:
  servir           [--endereco 127.0.0.1] [--porta 8470] [--banco tarvola.db]
                   Atende a API em http://<endereco>:<porta>/api/v1 (porta 0: qualquer livre).
  criar-empresa    --nome <nome fantasia> --login <login do administrador> [--cnpj <CNPJ>] [--email <e-mail>]
                   [--quantidade <n>]
                   Mostra a chave da empresa e a senha provisória do administrador. Com --quantidade,
                   cria as empresas "<nome> 1" a "<nome> n", uma linha por empresa:
                   id, chave, login e senha provisória separados por tabulação.
  preparar-demo    --empresa <id>
                   Dá à empresa de demonstração tarifas que cobram, as formas de pagamento usuais
                   e alguns veículos já no pátio.
  criar-suporte    --login <login> [--nome <nome>] [--email <e-mail>]
                   Mostra a senha provisória do usuário de suporte.
  publicar-versao  --arquivo <build> --versao <x.y.z> [--minima <x.y.z>] [--notas <texto>]
                   [--chave-assinatura <arquivo>] [--forcar]
                   Publica um build: calcula tamanho e SHA-256 e, com a chave, a assinatura Ed25519.
                   O build deve ser um executável ELF desta arquitetura, e a versão maior que a
                   última publicada (--forcar aceita uma versão igual ou menor).
  gerar-chave-assinatura --saida <arquivo>
                   Grava uma chave Ed25519 secreta (modo 0600) e mostra a chave pública.
  ajustar          <nome> <valor>
                   Ajustes do servidor: smtp_url, smtp_usuario, smtp_senha, smtp_remetente, senha_provisoria,
                   url_publica (endereço pelo qual o público abre a página do ticket; vai no QR code),
                   consulta_url (provedor das consultas de CNPJ e CEP, no formato da BrasilAPI),
                   celular_download_url (página de download do app), celular_publicado (sim ou nao),
                   pix_provedores (lista JSON dos bancos do Pix: nome, rotulo, sandbox, producao e, se
                   preciso, token), pix_ca_arquivo (autoridades confiáveis para falar com os bancos).
  emails           [--limite 20]
                   Lista a fila de e-mails (os não entregues mostram o texto).
  ajuda            Mostra esta ajuda.

Todos os comandos aceitam --banco <arquivo> (padrão: tarvola.db). Ao lado do banco ficam
<banco>.chave (chave que protege segredos gravados) e <banco>.versoes/ (builds publicados).
)";

using TOpcoes = std::map<std::string, std::string>;

// Options that take no value; present means "1".
const std::array<std::string, 1> Bandeiras{"forcar"};

// Splits "--nome valor" pairs, bare flags and loose words; false on an option without value.
bool LerOpcoes(const std::vector<std::string>& Args, TOpcoes& Opcoes, std::vector<std::string>& Soltos)
{
    for (size_t I = 1; I < Args.size(); ++I) {
        if (Args[I].rfind("--", 0) == 0
            && std::find(Bandeiras.begin(), Bandeiras.end(), Args[I].substr(2)) != Bandeiras.end()) {
            Opcoes[Args[I].substr(2)] = "1";
        } else if (Args[I].rfind("--", 0) == 0) {
            if (I + 1 >= Args.size())
                return false;
            Opcoes[Args[I].substr(2)] = Args[I + 1];
            ++I;
        } else {
            Soltos.push_back(Args[I]);
        }
    }
    return true;
}

std::string Opcao(const TOpcoes& O, const std::string& Nome, const std::string& Padrao = "")
{
    const auto It = O.find(Nome);
    return It == O.end() ? Padrao : It->second;
}

struct TBase {
    std::unique_ptr<TBancoSqlite> Banco;
    std::optional<TCofre> Cofre;
    std::string PastaVersoes;
};

std::optional<TBase> AbrirBase(const TOpcoes& O, std::ostream& Erros, bool Migrar)
{
    const std::string Caminho = Opcao(O, "banco", "tarvola.db");
    TBase Base;
    try {
        Base.Banco = std::make_unique<TBancoSqlite>(Caminho);
        if (Migrar)
            Base.Banco->Migrar();
    } catch (const TErroBanco& E) {
        Erros << "Erro no banco de dados: " << E.what() << "\n";
        return std::nullopt;
    }
    std::string Erro;
    Base.Cofre = TCofre::DoArquivo(Caminho + ".chave", Erro);
    if (!Base.Cofre) {
        Erros << "Erro: " << Erro << "\n";
        return std::nullopt;
    }
    Base.PastaVersoes = Caminho + ".versoes";
    return Base;
}

int Servir(const TOpcoes& O, std::ostream& Saida, std::ostream& Erros)
{
    const std::string Endereco = Opcao(O, "endereco", "127.0.0.1");
    int Porta = 0;
    try {
        Porta = std::stoi(Opcao(O, "porta", "8470"));
    } catch (const std::exception&) {
        Porta = -1;
    }
    if (Porta < 0 || Porta > 65535) {
        Erros << "Porta inválida.\n";
        return 2;
    }
    // Signals are taken by one thread with sigwait, so that stopping runs outside a handler.
    sigset_t Sinais;
    sigemptyset(&Sinais);
    sigaddset(&Sinais, SIGINT);
    sigaddset(&Sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &Sinais, nullptr);

    auto Base = AbrirBase(O, Erros, false);
    if (!Base)
        return 1;
    TRelogioSistema Relogio;
    TSenhas Senhas(TCustoSenha::Interativo());
    TAmbiente Ambiente{*Base->Banco, Relogio, Senhas, *Base->Cofre, {}, Base->PastaVersoes};
    TServidor Servidor(Ambiente);
    const int Ligada = Servidor.Ligar(Endereco, Porta);
    if (Ligada < 0) {
        Erros << "Não foi possível usar " << Endereco << ":" << Porta << " (porta ocupada?).\n";
        return 1;
    }
    std::thread Http([&] { Servidor.Ouvir(); });
    Saida << "Ouvindo em http://" << Endereco << ":" << Ligada << "/api/v1" << std::endl;

    std::thread Sentinela([&] {
        int Sinal = 0;
        sigwait(&Sinais, &Sinal);
        Servidor.Parar();
    });

    int Codigo = 0;
    try {
        Base->Banco->Migrar();
        Ambiente.SchemaPronto = true;
    } catch (const TErroBanco& E) {
        Erros << "Erro ao atualizar o banco: " << E.what() << "\n";
        Codigo = 1;
        Servidor.Parar();
    }

    std::mutex Trava;
    std::condition_variable Fim;
    bool Parando = false;
    std::thread Correio([&] {
        TCarteiro Carteiro(*Base->Banco, *Base->Cofre, Relogio);
        std::unique_lock Lock(Trava);
        while (!Fim.wait_for(Lock, std::chrono::seconds(10), [&] { return Parando; })) {
            Lock.unlock();
            try {
                Carteiro.EntregarPendentes();
            } catch (const TErroBanco& E) {
                Erros << "Correio: " << E.what() << std::endl;
            }
            Lock.lock();
        }
    });

    Http.join();
    {
        std::lock_guard Lock(Trava);
        Parando = true;
    }
    Fim.notify_all();
    Correio.join();
    // The watcher is still waiting when the server stopped for another reason.
    pthread_kill(Sentinela.native_handle(), SIGTERM);
    Sentinela.join();
    return Codigo;
}

const int LoteMaximo = 100000;

// 0 when the text is not a count from 1 to LoteMaximo.
int Quantidade(const std::string& Texto)
{
    try {
        size_t Lidos = 0;
        const int N = std::stoi(Texto, &Lidos);
        return Lidos == Texto.size() && N >= 1 && N <= LoteMaximo ? N : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// Password hashing is most of the work, so a lot is created on every core; the
// companies come back in the order of their numbers, an empty slot where one failed.
std::vector<std::optional<TContaCriada>> CriarEmpresas(
    IBanco& Banco, const TOpcoes& O, int Total, bool EmLote, std::string& Erro)
{
    const TSenhas Senhas(TCustoSenha::Interativo());
    std::vector<std::optional<TContaCriada>> Contas(static_cast<size_t>(Total));
    std::atomic<int> Proxima{0};
    std::atomic<bool> Falhou{false};
    std::mutex TravaErro;
    const auto Trabalhar = [&] {
        for (int I; !Falhou && (I = Proxima++) < Total;) {
            const std::string Nome = EmLote ? Opcao(O, "nome") + " " + std::to_string(I + 1) : Opcao(O, "nome");
            std::string Motivo;
            Contas[static_cast<size_t>(I)] = CriarEmpresa(
                Banco, Senhas, TNovaEmpresa{Nome, Opcao(O, "cnpj"), Opcao(O, "email"), Opcao(O, "login")}, Motivo);
            if (!Contas[static_cast<size_t>(I)]) {
                std::lock_guard Guarda(TravaErro);
                Erro = Motivo;
                Falhou = true;
            }
        }
    };
    const int Threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, Total);
    std::vector<std::thread> Pool;
    for (int T = 1; T < Threads; ++T)
        Pool.emplace_back(Trabalhar);
    Trabalhar();
    for (auto& T : Pool)
        T.join();
    return Contas;
}

int CriarEmpresaCmd(const TOpcoes& O, std::ostream& Saida, std::ostream& Erros)
{
    if (Opcao(O, "nome").empty() || Opcao(O, "login").empty()) {
        Erros << "Informe --nome e --login.\n";
        return 2;
    }
    const bool EmLote = O.count("quantidade") > 0;
    const int Total = EmLote ? Quantidade(Opcao(O, "quantidade")) : 1;
    if (Total == 0) {
        Erros << "Quantidade inválida: use de 1 a " << LoteMaximo << ".\n";
        return 2;
    }
    auto Base = AbrirBase(O, Erros, true);
    if (!Base)
        return 1;
    std::string Erro;
    const auto Contas = CriarEmpresas(*Base->Banco, O, Total, EmLote, Erro);
    for (const auto& Conta : Contas) {
        if (!Conta)
            continue;
        if (EmLote) {
            Saida << Conta->EmpresaId << '\t' << Conta->Chave << '\t' << Conta->Login << '\t' << Conta->SenhaProvisoria
                  << '\n';
            continue;
        }
        Saida << "Empresa criada (id " << Conta->EmpresaId << ").\n"
              << "Chave da empresa: " << Conta->Chave << "\n"
              << "Login: " << Conta->Login << "\n"
              << "Senha provisória: " << Conta->SenhaProvisoria << "\n"
              << "Guarde a chave: ela não pode ser mostrada de novo. A senha deve ser trocada no primeiro acesso.\n";
    }
    if (!Erro.empty()) {
        Erros << Erro << "\n";
        return 1;
    }
    return 0;
}

int CriarSuporteCmd(const TOpcoes& O, std::ostream& Saida, std::ostream& Erros)
{
    if (Opcao(O, "login").empty()) {
        Erros << "Informe --login.\n";
        return 2;
    }
    auto Base = AbrirBase(O, Erros, true);
    if (!Base)
        return 1;
    TSenhas Senhas(TCustoSenha::Interativo());
    std::string Erro;
    const auto Conta = CriarSuporte(*Base->Banco, Senhas, Opcao(O, "login"), Opcao(O, "nome"), Opcao(O, "email"), Erro);
    if (!Conta) {
        Erros << Erro << "\n";
        return 1;
    }
    Saida << "Usuário de suporte criado.\nLogin: " << Conta->Login << "\nSenha provisória: " << Conta->SenhaProvisoria
          << "\n";
    return 0;
}

std::optional<std::vector<unsigned char>> LerArquivo(const std::string& Caminho)
{
    std::ifstream Entrada(Caminho, std::ios::binary);
    if (!Entrada)
        return std::nullopt;
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(Entrada)), std::istreambuf_iterator<char>());
}

// The identifying part of an ELF header: class, byte order, file type and machine.
struct TCabecalhoElf {
    unsigned char Classe = 0;
    unsigned char Ordem = 0;
    uint16_t Tipo = 0;
    uint16_t Maquina = 0;
};

std::optional<TCabecalhoElf> LerCabecalhoElf(const std::vector<unsigned char>& Bytes)
{
    // e_type and e_machine sit at the same offsets in 32- and 64-bit headers.
    constexpr size_t Minimo = offsetof(Elf64_Ehdr, e_machine) + sizeof(Elf64_Half);
    if (Bytes.size() < Minimo || !std::equal(Bytes.begin(), Bytes.begin() + SELFMAG, ELFMAG))
        return std::nullopt;
    TCabecalhoElf C;
    C.Classe = Bytes[EI_CLASS];
    C.Ordem = Bytes[EI_DATA];
    const auto Meia = [&](size_t Posicao) {
        const uint16_t Baixo = Bytes[Posicao], Alto = Bytes[Posicao + 1];
        return static_cast<uint16_t>(C.Ordem == ELFDATA2MSB ? (Baixo << 8) | Alto : (Alto << 8) | Baixo);
    };
    C.Tipo = Meia(offsetof(Elf64_Ehdr, e_type));
    C.Maquina = Meia(offsetof(Elf64_Ehdr, e_machine));
    return C;
}

// A program the workstations can run: an ELF executable (position-independent ones are
// ET_DYN) of the same class, byte order and machine as this server's own program.
bool EhExecutavelDestaArquitetura(const std::vector<unsigned char>& Bytes)
{
    const auto Build = LerCabecalhoElf(Bytes);
    std::vector<unsigned char> Proprio(sizeof(Elf64_Ehdr));
    std::ifstream Programa("/proc/self/exe", std::ios::binary);
    Programa.read(reinterpret_cast<char*>(Proprio.data()), static_cast<std::streamsize>(Proprio.size()));
    Proprio.resize(static_cast<size_t>(Programa.gcount()));
    const auto Este = LerCabecalhoElf(Proprio);
    return Build && Este && (Build->Tipo == ET_EXEC || Build->Tipo == ET_DYN) && Build->Classe == Este->Classe
        && Build->Ordem == Este->Ordem && Build->Maquina == Este->Maquina;
}

int PublicarVersaoCmd(const TOpcoes& O, std::ostream& Saida, std::ostream& Erros)
{
    const std::string Arquivo = Opcao(O, "arquivo"), Versao = Opcao(O, "versao"), Minima = Opcao(O, "minima");
    if (Arquivo.empty() || !VersaoValida(Versao) || (!Minima.empty() && !VersaoValida(Minima))) {
        Erros << "Informe --arquivo e --versao (e --minima, se houver) no formato 1.2.3.\n";
        return 2;
    }
    const auto Bytes = LerArquivo(Arquivo);
    if (!Bytes || Bytes->empty()) {
        Erros << "Não foi possível ler o build " << Arquivo << ".\n";
        return 1;
    }
    if (!EhExecutavelDestaArquitetura(*Bytes)) {
        Erros << "O arquivo " << Arquivo << " não é um programa executável (ELF) para esta arquitetura.\n";
        return 1;
    }
    auto Base = AbrirBase(O, Erros, true);
    if (!Base)
        return 1;
    // Workstations only take a newer version; publishing an older one needs saying so.
    const auto Ultima = Base->Banco->Versoes().Ultima();
    if (Ultima && CompararVersoes(Versao, Ultima->Versao) <= 0 && Opcao(O, "forcar").empty()) {
        Erros << "A versão " << Versao << " não é maior que a última publicada (" << Ultima->Versao
              << "). Use --forcar para publicá-la mesmo assim.\n";
        return 1;
    }
    TVersaoPublicada V;
    V.Versao = Versao;
    V.VersaoMin = Minima;
    V.Notas = Opcao(O, "notas");
    V.Tamanho = static_cast<int64_t>(Bytes->size());
    V.Sha256 = Sha256Hex(std::string(Bytes->begin(), Bytes->end()));
    if (const std::string ChaveArq = Opcao(O, "chave-assinatura"); !ChaveArq.empty()) {
        const auto Segredo = LerArquivo(ChaveArq);
        const auto Assinatura
            = Segredo ? AssinarEd25519(*Bytes, std::string(Segredo->begin(), Segredo->end())) : std::nullopt;
        if (!Assinatura) {
            Erros << "Chave de assinatura inválida: " << ChaveArq << ".\n";
            return 1;
        }
        V.Assinatura = *Assinatura;
    }
    std::error_code Falhou;
    fs::create_directories(Base->PastaVersoes, Falhou);
    V.Arquivo = V.Sha256;
    fs::copy_file(Arquivo, fs::path(Base->PastaVersoes) / V.Arquivo, fs::copy_options::overwrite_existing, Falhou);
    if (Falhou) {
        Erros << "Não foi possível copiar o build: " << Falhou.message() << "\n";
        return 1;
    }
    V.PublicadaEm = TRelogioSistema().Agora();
    Base->Banco->Versoes().Publicar(V);
    Saida << "Versão " << V.Versao << " publicada.\nTamanho: " << V.Tamanho << " bytes\nSHA-256: " << V.Sha256 << "\n";
    if (!V.Assinatura.empty())
        Saida << "Assinatura: " << V.Assinatura << "\n";
    return 0;
}

int GerarChaveCmd(const TOpcoes& O, std::ostream& Saida, std::ostream& Erros)
{
    const std::string Destino = Opcao(O, "saida");
    if (Destino.empty()) {
        Erros << "Informe --saida.\n";
        return 2;
    }
    const auto [Segredo, Publica] = NovoParEd25519();
    const mode_t Anterior = umask(077);
    std::ofstream Arquivo(Destino, std::ios::trunc);
    umask(Anterior);
    Arquivo << Segredo;
    if (!Arquivo) {
        Erros << "Não foi possível gravar " << Destino << ".\n";
        return 1;
    }
    Saida << "Chave pública: " << Publica << "\n";
    return 0;
}

// The public pages' address goes on printed QR codes: a plain web address, nothing a phone would choke on.
bool EnderecoWebValido(const std::string& Endereco)
{
    const bool Esquema = Endereco.rfind("https://", 0) == 0 || Endereco.rfind("http://", 0) == 0;
    const bool Limpo = std::none_of(Endereco.begin(), Endereco.end(),
        [](unsigned char C) { return C <= 0x20 || C == 0x7F || C == '?' || C == '#'; });
    return Esquema && Limpo && Endereco.size() > std::string("https://").size() && Endereco.size() <= 200;
}

int AjustarCmd(const TOpcoes& O, const std::vector<std::string>& Soltos, std::ostream& Saida, std::ostream& Erros)
{
    static const std::vector<std::string> Nomes{"smtp_url", "smtp_usuario", "smtp_senha", "smtp_remetente",
        "senha_provisoria", "url_publica", "consulta_url", "celular_download_url", "celular_publicado",
        "pix_provedores", "pix_ca_arquivo"};
    if (Soltos.size() != 2 || std::find(Nomes.begin(), Nomes.end(), Soltos[0]) == Nomes.end()) {
        Erros << "Uso: tarvola-servidor ajustar <nome> <valor>; nomes: smtp_url, smtp_usuario, smtp_senha, "
                 "smtp_remetente, senha_provisoria, url_publica, consulta_url, celular_download_url, "
                 "celular_publicado, pix_provedores, pix_ca_arquivo.\n";
        return 2;
    }
    if (Soltos[0] == "consulta_url" && !EnderecoWebValido(Soltos[1])) {
        Erros << "consulta_url deve ser um endereço http:// ou https:// sem espaços, como "
                 "https://brasilapi.com.br/api.\n";
        return 2;
    }
    if ((Soltos[0] == "url_publica" || Soltos[0] == "celular_download_url") && !EnderecoWebValido(Soltos[1])) {
        Erros << Soltos[0]
              << " deve ser um endereço http:// ou https:// sem espaços, como "
                 "https://estacionamento.exemplo.com.br.\n";
        return 2;
    }
    if (Soltos[0] == "celular_publicado" && Soltos[1] != "sim" && Soltos[1] != "nao") {
        Erros << "celular_publicado deve ser sim ou nao.\n";
        return 2;
    }
    if (std::string problema; Soltos[0] == "pix_provedores" && !LerProvedoresPix(Soltos[1], problema)) {
        Erros << problema << "\n";
        return 2;
    }
    auto Base = AbrirBase(O, Erros, true);
    if (!Base)
        return 1;
    // The relay password is the one setting the server must read back, so it is sealed.
    const std::string Valor = Soltos[0] == "smtp_senha" ? Base->Cofre->Selar(Soltos[1]) : Soltos[1];
    Base->Banco->Ajustes().Definir(Soltos[0], Valor);
    Saida << "Ajuste " << Soltos[0] << " gravado.\n";
    return 0;
}

int EmailsCmd(const TOpcoes& O, std::ostream& Saida, std::ostream& Erros)
{
    int Limite = 20;
    try {
        Limite = std::stoi(Opcao(O, "limite", "20"));
    } catch (const std::exception&) {
        Erros << "Limite inválido.\n";
        return 2;
    }
    auto Base = AbrirBase(O, Erros, true);
    if (!Base)
        return 1;
    for (const auto& E : Base->Banco->Correio().Recentes(Limite)) {
        Saida << "#" << E.Id << "  para " << E.Destino << "  " << (E.EnviadoEm ? "entregue" : "na fila");
        if (!E.Erro.empty())
            Saida << "  (erro: " << E.Erro << ")";
        Saida << "\nAssunto: " << E.Assunto << "\n";
        if (!E.EnviadoEm)
            Saida << E.Corpo << "\n";
        Saida << "\n";
    }
    return 0;
}
} // namespace

int ExecutarComando(const std::vector<std::string>& Args, std::ostream& Saida, std::ostream& Erros)
{
    IniciarCripto();
    if (Args.empty() || Args[0] == "ajuda" || Args[0] == "--help" || Args[0] == "-h") {
        (Args.empty() ? Erros : Saida) << Ajuda;
        return Args.empty() ? 2 : 0;
    }
    TOpcoes Opcoes;
    std::vector<std::string> Soltos;
    if (!LerOpcoes(Args, Opcoes, Soltos)) {
        Erros << "Opção sem valor. Veja: tarvola-servidor ajuda\n";
        return 2;
    }
    const std::string& Comando = Args[0];
    if (Comando == "ajustar")
        return AjustarCmd(Opcoes, Soltos, Saida, Erros);
    if (!Soltos.empty()) {
        Erros << "Argumento inesperado: " << Soltos.front() << ". Veja: tarvola-servidor ajuda\n";
        return 2;
    }
    if (Comando == "servir")
        return Servir(Opcoes, Saida, Erros);
    if (Comando == "criar-empresa")
        return CriarEmpresaCmd(Opcoes, Saida, Erros);
    if (Comando == "preparar-demo")
        return PrepararDemoCmd(Opcoes, Saida, Erros);
    if (Comando == "criar-suporte")
        return CriarSuporteCmd(Opcoes, Saida, Erros);
    if (Comando == "publicar-versao")
        return PublicarVersaoCmd(Opcoes, Saida, Erros);
    if (Comando == "gerar-chave-assinatura")
        return GerarChaveCmd(Opcoes, Saida, Erros);
    if (Comando == "emails")
        return EmailsCmd(Opcoes, Saida, Erros);
    Erros << "Comando desconhecido: " << Comando << ". Veja: tarvola-servidor ajuda\n";
    return 2;
}
