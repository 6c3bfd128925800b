/*
 * Implements the server's command-line program. ExecutarComando splits the arguments into options
 * and loose words, merges the configuration file, and hands them to one command function that
 * returns the exit code: 0 on success, 1 when the work failed and 2 for wrong usage. Most commands
 * open the database and key file through AbrirBase after checking their arguments. Servir runs the
 * HTTP server on one thread, a signal watcher on another, and two periodic workers, mail delivery
 * and Pix reconciliation. The workers share a mutex, a condition variable and a stop flag.
 */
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

#include "ArquivoConfiguracao.h"
#include "BancoPixHttp.h"
#include "BancoSql.h"
#include "Carteiro.h"
#include "CobrancasPix.h"
#include "ConsultasWeb.h"
#include "Contas.h"
#include "Demonstracao.h"
#include "ProvedoresPix.h"
#include "Servidor.h"
#include "SqliteCopia.h"
#include "Versao.h"

namespace fs = std::filesystem;

namespace {
// This text is printed to standard output when help is asked for, and to the error stream when no
// command is given. The option names it lists must match those the command functions and
// OpcoesConhecidas read.
const char* const Ajuda = R"(Uso: tarvola-servidor <comando> [opções]

Comandos:
  servir           [--endereco 127.0.0.1] [--porta 8470] [--banco tarvola.db]
                   [--certificado <cert.pem> --chave <chave.pem>] [--url-publica <endereço>]
                   Atende a API em http://<endereco>:<porta>/api/v1 (porta 0: qualquer livre);
                   com certificado e chave (PEM, a chave sem senha), em https://. Com --url-publica,
                   grava o ajuste url_publica ao iniciar.
  criar-empresa    --nome <nome fantasia> --login <login do administrador> [--cnpj <CNPJ>] [--email <e-mail>]
                   [--quantidade <n>]
                   Mostra a chave da empresa, onde digitá-la, e a senha provisória do administrador. Com --quantidade,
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
                   pix_provedores (lista JSON dos bancos do Pix: nome, rotulo, sandbox, producao e
                   token, ou token_sandbox e token_producao; sem o ajuste, os principais bancos),
                   pix_ca_arquivo (autoridades confiáveis para falar com os bancos),
                   pix_conciliacao_segundos (intervalo da conferência das cobranças Pix com o banco;
                   padrão 60, mínimo 5), consulta_placa_url e consulta_placa_token (provedor pago da
                   consulta de placas; o token fica cifrado).
  ajustar-empresa  --empresa <id> consulta_placa_online <0|1>
                   Liga ou desliga a consulta de placas no provedor para uma empresa.
  copia            --saida <arquivo> [--substituir]
                   Copia o banco SQLite enquanto o servidor atende (cópia online, verificada).
                   Não copia <banco>.chave: guarde-a à parte, sem ela os segredos gravados não abrem.
  emails           [--limite 20]
                   Lista a fila de e-mails (destino, assunto e situação; o texto fica selado).
  ajuda            Mostra esta ajuda.

Todos os comandos aceitam --configuracao <arquivo> (instalado: /etc/tarvola/servidor.conf): uma
opção por linha, "nome = valor", com os nomes das opções sem "--" (banco = /var/lib/tarvola/tarvola.db);
linhas vazias e as que começam com # são ignoradas. A linha de comando vale mais que o arquivo.

Todos os comandos aceitam --banco <arquivo> (padrão: tarvola.db). Ao lado do banco ficam
<banco>.chave (chave que protege segredos gravados) e <banco>.versoes/ (builds publicados).
--banco postgresql://usuario@servidor/base (ou postgres://) usa o PostgreSQL; a senha vem do
~/.pgpass ou de PGPASSWORD, nunca da linha de comando. Com o PostgreSQL, a chave e os builds ficam
em <pasta>/tarvola.chave e <pasta>/tarvola.versoes/ (--pasta, padrão: a pasta atual); várias
instâncias na mesma base usam a mesma chave.
)";

using TOpcoes = std::map<std::string, std::string>;

// Options that take no value; present means "1".
const std::array<std::string, 2> Bandeiras{"forcar", "substituir"};

// Splits "--nome valor" pairs, bare flags and loose words; false on an option without value.
bool LerOpcoes(const std::vector<std::string>& args, TOpcoes& opcoes, std::vector<std::string>& soltos)
{
    // Index 0 is the command name. A listed flag is checked first so it never swallows the next
    // word. Any other "--" option takes the next word as its value, even if that word starts with
    // "--". A repeated option keeps its last value. Example: ajustar smtp_url x --banco a.db gives
    // banco=a.db and the loose words smtp_url and x.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i].rfind("--", 0) == 0
            && std::find(Bandeiras.begin(), Bandeiras.end(), args[i].substr(2)) != Bandeiras.end()) {
            opcoes[args[i].substr(2)] = "1";
        } else if (args[i].rfind("--", 0) == 0) {
            if (i + 1 >= args.size())
                return false;
            opcoes[args[i].substr(2)] = args[i + 1];
            ++i;
        } else {
            soltos.push_back(args[i]);
        }
    }
    return true;
}

// Every option a command reads, so that a misspelt name in the configuration file is an error.
const std::array<std::string, 20> OpcoesConhecidas{"banco", "pasta", "endereco", "porta", "certificado", "chave",
    "url-publica", "nome", "login", "cnpj", "email", "quantidade", "empresa", "arquivo", "versao", "minima", "notas",
    "chave-assinatura", "saida", "limite"};

// Adds the configuration file's options (--configuracao) to those of the command line, which win.
bool CompletarComArquivo(TOpcoes& opcoes, std::ostream& erros)
{
    // Without --configuracao nothing is read and only the command line counts.
    const auto arquivo = opcoes.find("configuracao");
    if (arquivo == opcoes.end())
        return true;
    std::string erro;
    const auto lidas = LerArquivoConfiguracao(arquivo->second, erro);
    if (!lidas) {
        erros << erro << "\n";
        return false;
    }
    for (const auto& [nome, valor] : *lidas) {
        // The list omits configuracao and the flags forcar and substituir, so the file can neither
        // name another file nor set a flag.
        if (std::find(OpcoesConhecidas.begin(), OpcoesConhecidas.end(), nome) == OpcoesConhecidas.end()) {
            erros << arquivo->second << ": opção desconhecida: " << nome << ". Veja: tarvola-servidor ajuda\n";
            return false;
        }
        // emplace leaves an existing key untouched, which is how a value from the command line
        // wins over the same name in the file.
        opcoes.emplace(nome, valor);
    }
    return true;
}

// Returns padrao when the option is absent. An option given with an empty value returns that empty
// text, not padrao.
std::string Opcao(const TOpcoes& o, const std::string& nome, const std::string& padrao = "")
{
    const auto it = o.find(nome);
    return it == o.end() ? padrao : it->second;
}

// Holds what AbrirBase opens: the owned database connection, the key store used to seal secrets,
// and the folder for published builds.
struct TBase {
    std::unique_ptr<TBancoSql> Banco;
    std::optional<TCofre> Cofre;
    std::string PastaVersoes;
};

// With migrar the schema is updated at once; Servir passes false and migrates only after it is
// already listening. A database error or an unreadable key file is reported on erros and gives an
// empty result.
std::optional<TBase> AbrirBase(const TOpcoes& o, std::ostream& erros, bool migrar)
{
    const std::string banco = Opcao(o, "banco", "tarvola.db");
    TBase base;
    try {
        base.Banco = AbrirBanco(banco);
        if (migrar)
            base.Banco->Migrar();
    } catch (const TErroBanco& e) {
        erros << "Erro no banco de dados: " << e.what() << "\n";
        return std::nullopt;
    }
    std::string erro;
    // A SQLite file keeps its side files next to it; a server's database has no folder of its own here.
    const std::string caminho = EhPostgres(banco) ? (fs::path(Opcao(o, "pasta", ".")) / "tarvola").string() : banco;
    base.Cofre = TCofre::DoArquivo(caminho + ".chave", erro);
    if (!base.Cofre) {
        erros << "Erro: " << erro << "\n";
        return std::nullopt;
    }
    base.PastaVersoes = caminho + ".versoes";
    return base;
}

// The public pages' address goes on printed QR codes: a plain web address, nothing a phone would choke on.
bool EnderecoWebValido(const std::string& endereco)
{
    const bool esquema = endereco.rfind("https://", 0) == 0 || endereco.rfind("http://", 0) == 0;
    const bool limpo = std::none_of(endereco.begin(), endereco.end(),
        [](unsigned char c) { return c <= 0x20 || c == 0x7F || c == '?' || c == '#'; });
    return esquema && limpo && endereco.size() > std::string("https://").size() && endereco.size() <= 200;
}

int Servir(const TOpcoes& o, std::ostream& saida, std::ostream& Erros)
{
    const std::string endereco = Opcao(o, "endereco", "127.0.0.1");
    int porta = 0;
    try {
        // A non-number throws and becomes -1, which fails the range check below. 0 is allowed and
        // lets the system pick a free port, whose number Ligar returns.
        porta = std::stoi(Opcao(o, "porta", "8470"));
    } catch (const std::exception&) {
        porta = -1;
    }
    if (porta < 0 || porta > 65535) {
        Erros << "Porta inválida.\n";
        return 2;
    }
    const std::string certificado = Opcao(o, "certificado"), chave = Opcao(o, "chave");
    // TLS needs both the certificate and the key; giving only one of them is a usage error.
    if (certificado.empty() != chave.empty()) {
        Erros << "Informe --certificado e --chave juntos (ou nenhum dos dois, para HTTP).\n";
        return 2;
    }
    const std::string urlPublica = Opcao(o, "url-publica");
    if (!urlPublica.empty() && !EnderecoWebValido(urlPublica)) {
        Erros << "--url-publica deve ser um endereço http:// ou https:// sem espaços.\n";
        return 2;
    }
    std::shared_ptr<TContextoTls> tls;
    if (!certificado.empty()) {
        std::string erro;
        if (!(tls = TContextoTls::Carregar(certificado, chave, erro))) {
            Erros << erro << "\n";
            return 1;
        }
        // OpenSSL writes to the socket with write(2): a caller gone mid-reply must not end the server.
        std::signal(SIGPIPE, SIG_IGN);
    }

    // Signals are taken by one thread with sigwait, so that stopping runs outside a handler.
    sigset_t Sinais;
    sigemptyset(&Sinais);
    sigaddset(&Sinais, SIGINT);
    sigaddset(&Sinais, SIGTERM);
    // The signals are blocked before any thread is started, so every thread inherits the mask.
    // SIGINT and SIGTERM can then only be taken by the sigwait below and are never delivered
    // asynchronously.
    pthread_sigmask(SIG_BLOCK, &Sinais, nullptr);

    // The schema is not migrated yet: the server binds and starts listening first, and migration
    // runs further down.
    auto base = AbrirBase(o, Erros, false);
    if (!base)
        return 1;
    TRelogioSistema Relogio;
    TSenhas senhas(TCustoSenha::Interativo());
    TBancoPixHttp bancoPix;
    // The server gets the database, clock, password hashing, key store and Pix client through
    // ambiente. ambiente lives on this stack frame until all the threads below have been joined.
    TAmbiente ambiente{*base->Banco, Relogio, senhas, *base->Cofre, bancoPix, {}, base->PastaVersoes};
    TConsultasWeb consultas;
    ambiente.Consultas = &consultas;
    TServidor servidor(ambiente);
    if (tls)
        servidor.UsarTls(tls);
    // A negative result means the address could not be bound. Otherwise it is the port actually in
    // use, which is the system's choice when porta is 0.
    const int ligada = servidor.Ligar(endereco, porta);
    if (ligada < 0) {
        Erros << "Não foi possível usar " << endereco << ":" << porta << " (porta ocupada?).\n";
        return 1;
    }
    // This thread's join below is where shutdown begins; the other threads are told to stop only
    // after Ouvir has returned.
    std::thread http([&] { servidor.Ouvir(); });
    saida << "Ouvindo em " << (tls ? "https" : "http") << "://" << endereco << ":" << ligada << "/api/v1" << std::endl;

    std::thread sentinela([&] {
        int sinal = 0;
        // The first SIGINT or SIGTERM stops the server, whether it comes from the operator or from
        // the pthread_kill at the end.
        sigwait(&Sinais, &sinal);
        servidor.Parar();
    });

    int codigo = 0;
    try {
        // Migration runs while requests may already arrive. SchemaPronto is set only after both
        // the migration and the optional url_publica write succeed. On a database error the server
        // is stopped and the exit code becomes 1.
        base->Banco->Migrar();
        if (!urlPublica.empty())
            base->Banco->Ajustes().Definir("url_publica", urlPublica);
        ambiente.SchemaPronto = true;
    } catch (const TErroBanco& e) {
        Erros << "Erro ao atualizar o banco: " << e.what() << "\n";
        codigo = 1;
        servidor.Parar();
    }

    std::mutex Trava;
    std::condition_variable Fim;
    bool Parando = false;
    // Delivers pending mail every 10 seconds. The lock is held only while waiting and checking
    // Parando, and is released during delivery, so setting Parando never waits for a whole
    // delivery round. A database error is logged and the next round still runs.
    std::thread correio([&] {
        TCarteiro carteiro(*base->Banco, *base->Cofre, Relogio);
        std::unique_lock lock(Trava);
        while (!Fim.wait_for(lock, std::chrono::seconds(10), [&] { return Parando; })) {
            lock.unlock();
            try {
                carteiro.EntregarPendentes();
            } catch (const TErroBanco& e) {
                Erros << "Correio: " << e.what() << std::endl;
            }
            lock.lock();
        }
    });
    // The period is read each round, so the operator's setting applies without a restart.
    std::thread conciliacao([&] {
        TConciliadorPix conciliador(ambiente);
        std::unique_lock lock(Trava);
        // The period is computed anew before each wait. Example: if it is set to 30 while a
        // 60-second wait is running, that wait still lasts 60 seconds and 30 applies from the
        // following round.
        auto periodo = [&] { return std::chrono::seconds(PeriodoConciliacaoPix(base->Banco->Ajustes())); };
        while (!Fim.wait_for(lock, periodo(), [&] { return Parando; })) {
            lock.unlock();
            try {
                conciliador.Rodada();
            } catch (const TErroBanco& e) {
                Erros << "Conciliação do Pix: " << e.what() << std::endl;
            }
            lock.lock();
        }
    });

    // Shutdown order: wait for the HTTP thread, set Parando under the lock and wake both workers,
    // join them, then release the watcher. Each worker finishes the round it is in before leaving.
    http.join();
    {
        std::lock_guard lock(Trava);
        Parando = true;
    }
    Fim.notify_all();
    correio.join();
    conciliacao.join();
    // The watcher is still waiting when the server stopped for another reason.
    pthread_kill(sentinela.native_handle(), SIGTERM);
    // SIGTERM is blocked in every thread, so the pthread_kill above stays pending for the watcher
    // and is consumed by its sigwait instead of ending the process. That lets this join return.
    sentinela.join();
    return codigo;
}

// The largest --quantidade accepted.
const int LoteMaximo = 100000;

// 0 when the text is not a count from 1 to LoteMaximo.
int Quantidade(const std::string& texto)
{
    try {
        size_t lidos = 0;
        // lidos must reach the end of the text, so "12x" gives 0. "0" and "100001" are out of
        // range, and a value too large for int throws and gives 0.
        const int n = std::stoi(texto, &lidos);
        return lidos == texto.size() && n >= 1 && n <= LoteMaximo ? n : 0;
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
    std::vector<std::optional<TContaCriada>> contas(static_cast<size_t>(Total));
    std::atomic<int> Proxima{0};
    std::atomic<bool> Falhou{false};
    std::mutex TravaErro;
    // Each thread claims the next index with an atomic increment, so every slot of contas is
    // written by exactly one thread and needs no lock. The mutex guards only Erro.
    const auto trabalhar = [&] {
        // Once any creation fails, no new index is claimed, but creations already running finish.
        // If several fail, Erro holds whichever reason was written last.
        for (int i; !Falhou && (i = Proxima++) < Total;) {
            // Example: --nome Centro --quantidade 3 creates Centro 1, Centro 2 and Centro 3, all
            // with the same --login, --cnpj and --email.
            const std::string nome = EmLote ? Opcao(O, "nome") + " " + std::to_string(i + 1) : Opcao(O, "nome");
            std::string motivo;
            contas[static_cast<size_t>(i)] = CriarEmpresa(
                Banco, Senhas, TNovaEmpresa{nome, Opcao(O, "cnpj"), Opcao(O, "email"), Opcao(O, "login")}, motivo);
            if (!contas[static_cast<size_t>(i)]) {
                std::lock_guard guarda(TravaErro);
                Erro = motivo;
                Falhou = true;
            }
        }
    };
    // hardware_concurrency may report 0, hence the floor of 1, and the cap at Total avoids idle
    // threads. Example: 3 companies on 8 cores gives 3 workers, the calling thread and two more.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, Total);
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(trabalhar);
    trabalhar();
    for (auto& t : pool)
        t.join();
    return contas;
}

int CriarEmpresaCmd(const TOpcoes& o, std::ostream& saida, std::ostream& erros)
{
    if (Opcao(o, "nome").empty() || Opcao(o, "login").empty()) {
        erros << "Informe --nome e --login.\n";
        return 2;
    }
    // Without --quantidade one company is created under the plain name. With it, even --quantidade
    // 1 uses batch names and the tab-separated output.
    const bool emLote = o.count("quantidade") > 0;
    const int total = emLote ? Quantidade(Opcao(o, "quantidade")) : 1;
    if (total == 0) {
        erros << "Quantidade inválida: use de 1 a " << LoteMaximo << ".\n";
        return 2;
    }
    // AbrirBase is called with migrar, so the schema is brought up to date before any company is
    // written.
    auto base = AbrirBase(o, erros, true);
    if (!base)
        return 1;
    std::string erro;
    const auto contas = CriarEmpresas(*base->Banco, o, total, emLote, erro);
    // Failed slots are skipped, so the listing shows the companies that were created even when the
    // command then exits with 1.
    for (const auto& conta : contas) {
        if (!conta)
            continue;
        if (emLote) {
            saida << conta->EmpresaId << '\t' << conta->Chave << '\t' << conta->Login << '\t' << conta->SenhaProvisoria
                  << '\n';
            continue;
        }
        saida << "Empresa criada (id " << conta->EmpresaId << ").\n"
              << "Chave da empresa: " << conta->Chave << "\n"
              << "Login: " << conta->Login << "\n"
              << "Senha provisória: " << conta->SenhaProvisoria << "\n"
              << "Guarde a chave: ela não pode ser mostrada de novo. A senha deve ser trocada no primeiro acesso.\n"
              << "Em cada computador do caixa, grave a chave nas configurações do Tarvola, seção [Empresa], linha\n"
              << "Chave=" << conta->Chave << ", no arquivo ~/.config/Tarvola/tarvola.ini (programa instalado pelo\n"
              << "pacote) ou no tarvola.ini ao lado do programa (cópia portátil).\n";
    }
    if (!erro.empty()) {
        erros << erro << "\n";
        return 1;
    }
    return 0;
}

int CriarSuporteCmd(const TOpcoes& o, std::ostream& saida, std::ostream& erros)
{
    if (Opcao(o, "login").empty()) {
        erros << "Informe --login.\n";
        return 2;
    }
    auto base = AbrirBase(o, erros, true);
    if (!base)
        return 1;
    TSenhas senhas(TCustoSenha::Interativo());
    std::string erro;
    const auto conta = CriarSuporte(*base->Banco, senhas, Opcao(o, "login"), Opcao(o, "nome"), Opcao(o, "email"), erro);
    if (!conta) {
        erros << erro << "\n";
        return 1;
    }
    saida << "Usuário de suporte criado.\nLogin: " << conta->Login << "\nSenha provisória: " << conta->SenhaProvisoria
          << "\n";
    return 0;
}

std::optional<std::vector<unsigned char>> LerArquivo(const std::string& caminho)
{
    std::ifstream entrada(caminho, std::ios::binary);
    if (!entrada)
        return std::nullopt;
    // Reads the whole file into memory; an empty result means the file could not be opened. The
    // extra parentheses keep the first argument from being parsed as a function declaration.
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
}

// The identifying part of an ELF header: class, byte order, file type and machine.
struct TCabecalhoElf {
    unsigned char Classe = 0;
    unsigned char Ordem = 0;
    uint16_t Tipo = 0;
    uint16_t Maquina = 0;
};

std::optional<TCabecalhoElf> LerCabecalhoElf(const std::vector<unsigned char>& bytes)
{
    // e_type and e_machine sit at the same offsets in 32- and 64-bit headers.
    constexpr size_t minimo = offsetof(Elf64_Ehdr, e_machine) + sizeof(Elf64_Half);
    // The check needs the first 20 bytes, which hold the magic, class, byte order, type and
    // machine; anything shorter or without the four-byte magic gives nothing. Two-byte fields are
    // assembled big-endian only when EI_DATA says so, and little-endian otherwise.
    if (bytes.size() < minimo || !std::equal(bytes.begin(), bytes.begin() + SELFMAG, ELFMAG))
        return std::nullopt;
    TCabecalhoElf C;
    C.Classe = bytes[EI_CLASS];
    C.Ordem = bytes[EI_DATA];
    const auto meia = [&](size_t posicao) {
        const uint16_t baixo = bytes[posicao], alto = bytes[posicao + 1];
        return static_cast<uint16_t>(C.Ordem == ELFDATA2MSB ? (baixo << 8) | alto : (alto << 8) | baixo);
    };
    C.Tipo = meia(offsetof(Elf64_Ehdr, e_type));
    C.Maquina = meia(offsetof(Elf64_Ehdr, e_machine));
    return C;
}

// A program the workstations can run: an ELF executable (position-independent ones are
// ET_DYN) of the same class, byte order and machine as this server's own program.
bool EhExecutavelDestaArquitetura(const std::vector<unsigned char>& bytes)
{
    const auto build = LerCabecalhoElf(bytes);
    // Reads at most one 64-bit header from the running program. A short read shrinks the buffer,
    // so LerCabecalhoElf refuses it and the check fails.
    std::vector<unsigned char> proprio(sizeof(Elf64_Ehdr));
    std::ifstream programa("/proc/self/exe", std::ios::binary);
    programa.read(reinterpret_cast<char*>(proprio.data()), static_cast<std::streamsize>(proprio.size()));
    proprio.resize(static_cast<size_t>(programa.gcount()));
    const auto este = LerCabecalhoElf(proprio);
    // Both headers must be readable. A relocatable object or a core file has another type and is
    // refused.
    return build && este && (build->Tipo == ET_EXEC || build->Tipo == ET_DYN) && build->Classe == este->Classe
        && build->Ordem == este->Ordem && build->Maquina == este->Maquina;
}

// Past this size a published build is most likely a debugging build: a slow line takes minutes to fetch it.
constexpr int64_t BuildGrande = 40LL * 1024 * 1024;

std::string Megabytes(int64_t bytes)
{
    // Rounds to the nearest tenth of a MiB and writes it with a decimal comma. Example: 1,572,864
    // bytes gives (15,728,640 + 524,288) / 1,048,576 = 15 tenths, shown as "1,5"; BuildGrande
    // gives "40,0".
    const int64_t decimos = (bytes * 10 + 512 * 1024) / (1024 * 1024);
    return std::to_string(decimos / 10) + "," + std::to_string(decimos % 10);
}

int PublicarVersaoCmd(const TOpcoes& o, std::ostream& saida, std::ostream& erros)
{
    const std::string arquivo = Opcao(o, "arquivo"), versao = Opcao(o, "versao"), minima = Opcao(o, "minima");
    // Arguments are checked before anything is read or opened, so a usage error touches neither
    // the build nor the database.
    if (arquivo.empty() || !VersaoValida(versao) || (!minima.empty() && !VersaoValida(minima))) {
        erros << "Informe --arquivo e --versao (e --minima, se houver) no formato 1.2.3.\n";
        return 2;
    }
    const auto bytes = LerArquivo(arquivo);
    if (!bytes || bytes->empty()) {
        erros << "Não foi possível ler o build " << arquivo << ".\n";
        return 1;
    }
    // The build is checked before the database is opened, so a wrong file changes nothing.
    if (!EhExecutavelDestaArquitetura(*bytes)) {
        erros << "O arquivo " << arquivo << " não é um programa executável (ELF) para esta arquitetura.\n";
        return 1;
    }
    auto base = AbrirBase(o, erros, true);
    if (!base)
        return 1;
    // Workstations only take a newer version; publishing an older one needs saying so.
    const auto ultima = base->Banco->Versoes().Ultima();
    // A CompararVersoes result at or below 0 means the new version is equal to or older than the
    // last published one. With --forcar it is published anyway.
    if (ultima && CompararVersoes(versao, ultima->Versao) <= 0 && Opcao(o, "forcar").empty()) {
        erros << "A versão " << versao << " não é maior que a última publicada (" << ultima->Versao
              << "). Use --forcar para publicá-la mesmo assim.\n";
        return 1;
    }
    TVersaoPublicada v;
    v.Versao = versao;
    v.VersaoMin = minima;
    v.Notas = Opcao(o, "notas");
    v.Tamanho = static_cast<int64_t>(bytes->size());
    // The hex digest is computed from the bytes read above, the same bytes counted in Tamanho and
    // signed below. It also becomes the stored file's name.
    v.Sha256 = Sha256Hex(std::string(bytes->begin(), bytes->end()));
    if (const std::string chaveArq = Opcao(o, "chave-assinatura"); !chaveArq.empty()) {
        // The key file's whole content is passed as the secret. An unreadable file and a key that
        // AssinarEd25519 rejects both end with the same error.
        const auto segredo = LerArquivo(chaveArq);
        const auto assinatura
            = segredo ? AssinarEd25519(*bytes, std::string(segredo->begin(), segredo->end())) : std::nullopt;
        if (!assinatura) {
            erros << "Chave de assinatura inválida: " << chaveArq << ".\n";
            return 1;
        }
        v.Assinatura = *assinatura;
    }
    std::error_code falhou;
    fs::create_directories(base->PastaVersoes, falhou);
    // Naming the copy after its SHA-256 means republishing the same build overwrites an identical
    // file instead of adding one.
    v.Arquivo = v.Sha256;
    fs::copy_file(arquivo, fs::path(base->PastaVersoes) / v.Arquivo, fs::copy_options::overwrite_existing, falhou);
    if (falhou) {
        erros << "Não foi possível copiar o build: " << falhou.message() << "\n";
        return 1;
    }
    // The row is written only after the copy succeeded, so a failed copy leaves no published
    // version behind.
    v.PublicadaEm = TRelogioSistema().Agora();
    base->Banco->Versoes().Publicar(v);
    saida << "Versão " << v.Versao << " publicada.\nTamanho: " << v.Tamanho << " bytes (" << Megabytes(v.Tamanho)
          << " MB)\nSHA-256: " << v.Sha256 << "\n";
    // The size warning goes to the error stream but leaves the exit code at 0.
    if (v.Tamanho > BuildGrande)
        erros << "Aviso: o build tem mais de " << Megabytes(BuildGrande)
              << " MB; as estações o baixam a cada atualização. Publique o build de produção sem símbolos de "
                 "depuração (strip).\n";
    if (!v.Assinatura.empty())
        saida << "Assinatura: " << v.Assinatura << "\n";
    return 0;
}

int GerarChaveCmd(const TOpcoes& o, std::ostream& saida, std::ostream& erros)
{
    const std::string destino = Opcao(o, "saida");
    if (destino.empty()) {
        erros << "Informe --saida.\n";
        return 2;
    }
    const auto [Segredo, Publica] = NovoParEd25519();
    // With umask 077 a newly created file gets no group or other permissions, so only its owner
    // can read or write it. The old mask is restored right after opening.
    const mode_t anterior = umask(077);
    std::ofstream arquivo(destino, std::ios::trunc);
    umask(anterior);
    arquivo << Segredo;
    // A failed open leaves the stream failed, so this one check after the write covers that case
    // too.
    if (!arquivo) {
        erros << "Não foi possível gravar " << destino << ".\n";
        return 1;
    }
    saida << "Chave pública: " << Publica << "\n";
    return 0;
}

int AjustarCmd(const TOpcoes& o, const std::vector<std::string>& soltos, std::ostream& saida, std::ostream& erros)
{
    static const std::vector<std::string> nomes{"smtp_url", "smtp_usuario", "smtp_senha", "smtp_remetente",
        "senha_provisoria", "url_publica", "consulta_url", "celular_download_url", "celular_publicado",
        "pix_provedores", "pix_ca_arquivo", "pix_conciliacao_segundos", "consulta_placa_url", "consulta_placa_token"};
    // Exactly two loose words are taken: the setting name, which must be on this list, and its
    // value.
    if (soltos.size() != 2 || std::find(nomes.begin(), nomes.end(), soltos[0]) == nomes.end()) {
        erros << "Uso: tarvola-servidor ajustar <nome> <valor>; nomes: smtp_url, smtp_usuario, smtp_senha, "
                 "smtp_remetente, senha_provisoria, url_publica, consulta_url, celular_download_url, "
                 "celular_publicado, pix_provedores, pix_ca_arquivo, pix_conciliacao_segundos, "
                 "consulta_placa_url, consulta_placa_token.\n";
        return 2;
    }
    // Every check from here down runs before the database is opened, so a rejected value is never
    // written.
    if ((soltos[0] == "consulta_url" || soltos[0] == "consulta_placa_url") && !EnderecoWebValido(soltos[1])) {
        erros << soltos[0]
              << " deve ser um endereço http:// ou https:// sem espaços, como "
                 "https://brasilapi.com.br/api.\n";
        return 2;
    }
    if ((soltos[0] == "url_publica" || soltos[0] == "celular_download_url") && !EnderecoWebValido(soltos[1])) {
        erros << soltos[0]
              << " deve ser um endereço http:// ou https:// sem espaços, como "
                 "https://estacionamento.exemplo.com.br.\n";
        return 2;
    }
    if (soltos[0] == "celular_publicado" && soltos[1] != "sim" && soltos[1] != "nao") {
        erros << "celular_publicado deve ser sim ou nao.\n";
        return 2;
    }
    // The value must be digits only, at most 9 of them, so it stays below one billion and fits a
    // 32-bit int. "" and "-5" are refused.
    if (soltos[0] == "pix_conciliacao_segundos"
        && (soltos[1].empty() || soltos[1].size() > 9
            || soltos[1].find_first_not_of("0123456789") != std::string::npos)) {
        erros << "pix_conciliacao_segundos deve ser um número de segundos (mínimo 5).\n";
        return 2;
    }
    if (std::string problema; soltos[0] == "pix_provedores" && !LerProvedoresPix(soltos[1], problema)) {
        erros << problema << "\n";
        return 2;
    }
    auto base = AbrirBase(o, erros, true);
    if (!base)
        return 1;
    // The secrets the server must read back are sealed.
    const bool segredo = soltos[0] == "smtp_senha" || soltos[0] == "consulta_placa_token";
    // Only these two settings are sealed with the key store before storing; every other value is
    // stored as typed.
    const std::string valor = segredo ? base->Cofre->Selar(soltos[1]) : soltos[1];
    base->Banco->Ajustes().Definir(soltos[0], valor);
    saida << "Ajuste " << soltos[0] << " gravado.\n";
    return 0;
}

// The plate look-up is paid per query to a provider the operator contracts, so only the operator
// switches it on, company by company.
int AjustarEmpresaCmd(
    const TOpcoes& o, const std::vector<std::string>& soltos, std::ostream& saida, std::ostream& erros)
{
    int64_t id = 0;
    try {
        // A missing or non-numeric --empresa becomes 0 and falls into the usage error below.
        id = std::stoll(Opcao(o, "empresa", "0"));
    } catch (const std::exception&) {
        id = 0;
    }
    if (id <= 0 || soltos.size() != 2 || soltos[0] != "consulta_placa_online"
        || (soltos[1] != "0" && soltos[1] != "1")) {
        erros << "Uso: tarvola-servidor ajustar-empresa --empresa <id> consulta_placa_online <0|1>\n";
        return 2;
    }
    auto base = AbrirBase(o, erros, true);
    if (!base)
        return 1;
    const auto empresa = base->Banco->Empresas().PorId(id);
    if (!empresa) {
        erros << "Empresa " << id << " não encontrada.\n";
        return 1;
    }
    // The whole configuration is read, one field is changed and all of it is saved back, so the
    // company's other settings keep their values.
    TConfigEmpresa cfg = empresa->Cfg;
    cfg.ConsultaPlaca = soltos[1] == "1";
    base->Banco->Empresas().SalvarConfig(id, cfg);
    saida << "Empresa " << id << ": consulta de placas " << (cfg.ConsultaPlaca ? "ligada" : "desligada") << ".\n";
    return 0;
}

int CopiaCmd(const TOpcoes& o, std::ostream& saida, std::ostream& erros)
{
    const std::string destino = Opcao(o, "saida");
    if (destino.empty()) {
        erros << "Informe --saida.\n";
        return 2;
    }
    try {
        // Works directly on the file named by --banco: no key file is opened and no migration
        // runs. --substituir is passed on as a flag.
        CopiarBancoSqlite(
            Opcao(o, "banco", "tarvola.db"), destino, TOpcoesCopia{.Substituir = o.count("substituir") > 0});
    } catch (const TErroBanco& e) {
        erros << "Cópia não feita: " << e.what() << "\n";
        return 1;
    }
    saida << "Cópia gravada em " << destino << " (integridade verificada).\n";
    return 0;
}

int EmailsCmd(const TOpcoes& o, std::ostream& saida, std::ostream& erros)
{
    int limite = 20;
    try {
        // A non-numeric --limite is a usage error, exit 2.
        limite = std::stoi(Opcao(o, "limite", "20"));
    } catch (const std::exception&) {
        erros << "Limite inválido.\n";
        return 2;
    }
    auto base = AbrirBase(o, erros, true);
    if (!base)
        return 1;
    for (const auto& e : base->Banco->Correio().Recentes(limite)) {
        // A message counts as delivered when it has a send time. An error text is shown whether or
        // not it was delivered.
        saida << "#" << e.Id << "  para " << e.Destino << "  " << (e.EnviadoEm ? "entregue" : "na fila");
        if (!e.Erro.empty())
            saida << "  (erro: " << e.Erro << ")";
        // Bodies are sealed (a reset code must not show on a terminal or in a log): only who and what.
        saida << "\nAssunto: " << e.Assunto << "\n\n";
    }
    return 0;
}
} // namespace

int ExecutarComando(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros)
{
    // Runs before any command, so every command finds the cryptography initialised.
    IniciarCripto();
    // With no arguments the help counts as an error, exit 2. When asked for, it goes to standard
    // output with exit 0.
    if (args.empty() || args[0] == "ajuda" || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? erros : saida) << Ajuda;
        return args.empty() ? 2 : 0;
    }
    TOpcoes opcoes;
    std::vector<std::string> soltos;
    if (!LerOpcoes(args, opcoes, soltos)) {
        erros << "Opção sem valor. Veja: tarvola-servidor ajuda\n";
        return 2;
    }
    // The file is merged before dispatch, so every command sees its options, and a bad file stops
    // any command with exit 2.
    if (!CompletarComArquivo(opcoes, erros))
        return 2;
    const std::string& comando = args[0];
    if (comando == "ajustar")
        return AjustarCmd(opcoes, soltos, saida, erros);
    if (comando == "ajustar-empresa")
        return AjustarEmpresaCmd(opcoes, soltos, saida, erros);
    // Only ajustar and ajustar-empresa take loose words; for every other command a loose word is a
    // usage error.
    if (!soltos.empty()) {
        erros << "Argumento inesperado: " << soltos.front() << ". Veja: tarvola-servidor ajuda\n";
        return 2;
    }
    if (comando == "servir")
        return Servir(opcoes, saida, erros);
    if (comando == "criar-empresa")
        return CriarEmpresaCmd(opcoes, saida, erros);
    if (comando == "preparar-demo")
        return PrepararDemoCmd(opcoes, saida, erros);
    if (comando == "criar-suporte")
        return CriarSuporteCmd(opcoes, saida, erros);
    if (comando == "publicar-versao")
        return PublicarVersaoCmd(opcoes, saida, erros);
    if (comando == "gerar-chave-assinatura")
        return GerarChaveCmd(opcoes, saida, erros);
    if (comando == "copia")
        return CopiaCmd(opcoes, saida, erros);
    if (comando == "emails")
        return EmailsCmd(opcoes, saida, erros);
    erros << "Comando desconhecido: " << comando << ". Veja: tarvola-servidor ajuda\n";
    return 2;
}
