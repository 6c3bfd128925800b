#include "Migracoes.h"

#include <utility>
#include <vector>

namespace {
// Append new steps at the end; never edit a step that has shipped.
const std::vector<std::pair<int, const char*>>& Passos()
{
    static const std::vector<std::pair<int, const char*>> lista{
        {1, R"SQL(
CREATE TABLE empresas (
  id INTEGER PRIMARY KEY,
  chave_hash TEXT NOT NULL UNIQUE,
  status TEXT NOT NULL DEFAULT 'ativa',
  razao_social TEXT NOT NULL DEFAULT '', nome_fantasia TEXT NOT NULL DEFAULT '',
  cpf_cnpj TEXT NOT NULL DEFAULT '', logradouro TEXT NOT NULL DEFAULT '', numero TEXT NOT NULL DEFAULT '',
  complemento TEXT NOT NULL DEFAULT '', bairro TEXT NOT NULL DEFAULT '', cidade TEXT NOT NULL DEFAULT '',
  estado TEXT NOT NULL DEFAULT '', cep TEXT NOT NULL DEFAULT '', telefone TEXT NOT NULL DEFAULT '',
  whatsapp TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '',
  vagas_total INTEGER NOT NULL DEFAULT 0,
  exigir_caixa_aberto INTEGER NOT NULL DEFAULT 0, flg_cod_barras INTEGER NOT NULL DEFAULT 0,
  flg_qr_code INTEGER NOT NULL DEFAULT 0, flg_msg_rodape INTEGER NOT NULL DEFAULT 0,
  flg_logo_cupom INTEGER NOT NULL DEFAULT 1,
  imp_avulso_entrada TEXT NOT NULL DEFAULT 'sempre', imp_avulso_saida TEXT NOT NULL DEFAULT 'perguntar',
  imp_mensalista_entrada TEXT NOT NULL DEFAULT 'sempre', imp_mensalista_saida TEXT NOT NULL DEFAULT 'perguntar',
  imp_fechamento_caixa TEXT NOT NULL DEFAULT 'resumido',
  consulta_placa_online INTEGER NOT NULL DEFAULT 0,
  email_contabilidade TEXT NOT NULL DEFAULT '', responsavel_contabilidade TEXT NOT NULL DEFAULT '',
  telefone_contabilidade TEXT NOT NULL DEFAULT '',
  smtp_host TEXT NOT NULL DEFAULT '', smtp_porta INTEGER NOT NULL DEFAULT 587,
  smtp_usuario TEXT NOT NULL DEFAULT '', smtp_ssl INTEGER NOT NULL DEFAULT 1,
  smtp_senha_cifrada TEXT NOT NULL DEFAULT '',
  logo_mime TEXT NOT NULL DEFAULT '', logo_bytes INTEGER NOT NULL DEFAULT 0, logo_tamanho TEXT NOT NULL DEFAULT '',
  criada_em INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE TABLE usuarios (
  id INTEGER PRIMARY KEY,
  empresa_id INTEGER REFERENCES empresas(id),
  login TEXT NOT NULL,
  nome TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  perfil TEXT NOT NULL CHECK (perfil IN ('admin', 'operador')),
  suporte INTEGER NOT NULL DEFAULT 0,
  deve_trocar_senha INTEGER NOT NULL DEFAULT 1,
  ativo INTEGER NOT NULL DEFAULT 1,
  senha_hash TEXT NOT NULL,
  CHECK ((suporte = 1) = (empresa_id IS NULL))
);
CREATE UNIQUE INDEX usuarios_login_empresa ON usuarios(empresa_id, login COLLATE NOCASE) WHERE empresa_id IS NOT NULL;
CREATE UNIQUE INDEX usuarios_login_suporte ON usuarios(login COLLATE NOCASE) WHERE empresa_id IS NULL;
CREATE TABLE sessoes (
  id INTEGER PRIMARY KEY,
  usuario_id INTEGER NOT NULL REFERENCES usuarios(id),
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  estacao TEXT NOT NULL DEFAULT '',
  access_hash TEXT NOT NULL UNIQUE,
  access_expira INTEGER NOT NULL,
  refresh_hash TEXT NOT NULL UNIQUE,
  refresh_expira INTEGER NOT NULL,
  revogada INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sessoes_usuario ON sessoes(usuario_id);
CREATE TABLE retomadas (
  codigo_hash TEXT PRIMARY KEY,
  usuario_id INTEGER NOT NULL REFERENCES usuarios(id),
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  estacao TEXT NOT NULL DEFAULT '',
  expira INTEGER NOT NULL
);
CREATE TABLE codigos_senha (
  id INTEGER PRIMARY KEY,
  usuario_id INTEGER NOT NULL REFERENCES usuarios(id),
  codigo_hash TEXT NOT NULL,
  expira INTEGER NOT NULL,
  tentativas INTEGER NOT NULL DEFAULT 0,
  usado INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX codigos_senha_usuario ON codigos_senha(usuario_id);
CREATE TABLE falhas_login (
  chave TEXT NOT NULL,
  momento INTEGER NOT NULL
);
CREATE INDEX falhas_login_chave ON falhas_login(chave, momento);
CREATE TABLE emails (
  id INTEGER PRIMARY KEY,
  empresa_id INTEGER REFERENCES empresas(id),
  destino TEXT NOT NULL,
  assunto TEXT NOT NULL,
  corpo TEXT NOT NULL,
  criado_em INTEGER NOT NULL,
  enviado_em INTEGER,
  erro TEXT NOT NULL DEFAULT ''
);
CREATE TABLE estacoes (
  id INTEGER PRIMARY KEY,
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  codigo TEXT NOT NULL,
  apelido TEXT NOT NULL DEFAULT '',
  impressora_ticket TEXT NOT NULL DEFAULT '',
  papel TEXT NOT NULL DEFAULT '80' CHECK (papel IN ('80', '58')),
  criada_em INTEGER NOT NULL,
  UNIQUE (empresa_id, codigo)
);
CREATE TABLE formas_pagamento (
  id INTEGER PRIMARY KEY,
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  nome TEXT NOT NULL,
  tipo TEXT NOT NULL,
  agrupa INTEGER NOT NULL DEFAULT 1,
  permite_troco INTEGER NOT NULL DEFAULT 0,
  ordem INTEGER NOT NULL DEFAULT 0,
  ativo INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX formas_pagamento_empresa ON formas_pagamento(empresa_id, ordem);
CREATE TABLE idempotencia (
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  rota TEXT NOT NULL,
  chave TEXT NOT NULL,
  status INTEGER,
  corpo TEXT,
  criado_em INTEGER NOT NULL,
  PRIMARY KEY (empresa_id, rota, chave)
);
CREATE TABLE versoes (
  id INTEGER PRIMARY KEY,
  versao TEXT NOT NULL,
  versao_min TEXT NOT NULL DEFAULT '',
  notas TEXT NOT NULL DEFAULT '',
  sha256 TEXT NOT NULL,
  tamanho INTEGER NOT NULL,
  arquivo TEXT NOT NULL,
  assinatura TEXT NOT NULL DEFAULT '',
  publicada_em INTEGER NOT NULL
);
CREATE TABLE ajustes (
  nome TEXT PRIMARY KEY,
  valor TEXT NOT NULL
);
)SQL"},
        {2, R"SQL(
CREATE TABLE tarifas (
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  dia_semana INTEGER NOT NULL CHECK (dia_semana BETWEEN 0 AND 6),
  dados TEXT NOT NULL,
  PRIMARY KEY (empresa_id, dia_semana)
);
CREATE TABLE tickets (
  id INTEGER PRIMARY KEY,
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  numero INTEGER NOT NULL,
  placa TEXT NOT NULL, marca TEXT NOT NULL DEFAULT '', modelo TEXT NOT NULL DEFAULT '', cor TEXT NOT NULL DEFAULT '',
  tipo_ticket TEXT NOT NULL DEFAULT 'avulso',
  is_mensalista INTEGER NOT NULL DEFAULT 0, is_cortesia INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'aberto' CHECK (status IN ('aberto', 'finalizado', 'cancelado')),
  entrada INTEGER NOT NULL, saida INTEGER,
  cpf_cliente TEXT NOT NULL DEFAULT '', estacao TEXT NOT NULL DEFAULT '',
  operador_entrada TEXT NOT NULL DEFAULT '', operador_saida TEXT NOT NULL DEFAULT '',
  valor_estacionamento INTEGER NOT NULL DEFAULT 0, desconto INTEGER NOT NULL DEFAULT 0,
  valor_produtos INTEGER NOT NULL DEFAULT 0, valor_servicos INTEGER NOT NULL DEFAULT 0,
  valor_total INTEGER NOT NULL DEFAULT 0,
  link TEXT NOT NULL UNIQUE,
  UNIQUE (empresa_id, numero)
);
CREATE UNIQUE INDEX tickets_placa_aberta ON tickets(empresa_id, placa) WHERE status = 'aberto';
CREATE INDEX tickets_status ON tickets(empresa_id, status);
CREATE INDEX tickets_saida ON tickets(empresa_id, saida);
CREATE INDEX tickets_placa ON tickets(empresa_id, placa, id);
CREATE TABLE caixas (
  id INTEGER PRIMARY KEY,
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  estacao TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'aberto' CHECK (status IN ('aberto', 'fechado')),
  aberto_por TEXT NOT NULL, aberto_em INTEGER NOT NULL, valor_abertura INTEGER NOT NULL,
  fechado_por TEXT NOT NULL DEFAULT '', fechado_em INTEGER,
  valor_informado INTEGER, valor_calculado INTEGER, diferenca INTEGER,
  observacao TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX caixas_um_aberto ON caixas(empresa_id, estacao) WHERE status = 'aberto';
CREATE INDEX caixas_periodo ON caixas(empresa_id, aberto_em);
CREATE TABLE caixa_movimentos (
  id INTEGER PRIMARY KEY,
  caixa_id INTEGER NOT NULL REFERENCES caixas(id),
  tipo TEXT NOT NULL, descricao TEXT NOT NULL DEFAULT '',
  valor INTEGER NOT NULL, criado_em INTEGER NOT NULL
);
CREATE INDEX caixa_movimentos_caixa ON caixa_movimentos(caixa_id);
CREATE TABLE pagamentos (
  id INTEGER PRIMARY KEY,
  ticket_id INTEGER NOT NULL REFERENCES tickets(id),
  forma_pagamento_id INTEGER NOT NULL REFERENCES formas_pagamento(id),
  forma TEXT NOT NULL, tipo TEXT NOT NULL,
  valor INTEGER NOT NULL, recebido INTEGER NOT NULL,
  pix_integrado INTEGER NOT NULL DEFAULT 0,
  caixa_id INTEGER REFERENCES caixas(id)
);
CREATE INDEX pagamentos_ticket ON pagamentos(ticket_id);
CREATE INDEX pagamentos_caixa ON pagamentos(caixa_id);
CREATE TABLE correcoes (
  id INTEGER PRIMARY KEY,
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  ticket_id INTEGER NOT NULL REFERENCES tickets(id),
  usuario_id INTEGER NOT NULL REFERENCES usuarios(id),
  campo TEXT NOT NULL, antes TEXT NOT NULL, depois TEXT NOT NULL,
  motivo TEXT NOT NULL DEFAULT '', observacao TEXT NOT NULL DEFAULT '',
  criado_em INTEGER NOT NULL
);
CREATE INDEX correcoes_ticket ON correcoes(ticket_id);
)SQL"},
        // Keys become one caller's, for one operation and one body, and are written with their effect.
        // The old records are dropped, not carried over: they were shared by a whole company and some
        // held sign-in tokens in clear.
        {3, R"SQL(
DROP TABLE idempotencia;
CREATE TABLE idempotencia (
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  chamador TEXT NOT NULL,
  operacao TEXT NOT NULL,
  chave TEXT NOT NULL,
  corpo_hash TEXT NOT NULL,
  status INTEGER NOT NULL,
  resposta TEXT NOT NULL,
  criado_em INTEGER NOT NULL,
  PRIMARY KEY (empresa_id, chamador, operacao, chave)
);
CREATE INDEX idempotencia_criado ON idempotencia(criado_em);
)SQL"},
        // Counts older than the window are pruned by time, whatever their key.
        {4, R"SQL(
CREATE INDEX falhas_login_momento ON falhas_login(momento);
)SQL"},
        // A value correction no longer rewrites the payments: a closed ticket's difference is a payment of
        // its own (with its time, for the drawer's list), an open ticket's fixes the charge its closing takes.
        {5, R"SQL(
ALTER TABLE tickets ADD COLUMN estadia_fixada INTEGER;
ALTER TABLE pagamentos ADD COLUMN ajuste INTEGER NOT NULL DEFAULT 0;
ALTER TABLE pagamentos ADD COLUMN criado_em INTEGER;
)SQL"},
        // The company logo's image, kept as the Base64 that receipts carry.
        {6, R"SQL(
CREATE TABLE logos (
  empresa_id INTEGER PRIMARY KEY REFERENCES empresas(id),
  mime TEXT NOT NULL,
  base64 TEXT NOT NULL
);
)SQL"},
        // When each user last signed in or renewed a session (UTC seconds); empty: never.
        {7, R"SQL(
ALTER TABLE usuarios ADD COLUMN ultimo_acesso INTEGER;
)SQL"},
        // Monthly customers, their plates and their fee receipts. A plate sits in one active contract at most:
        // contrato_ativo follows the customer's flag so that the partial unique index can say so. A fee is
        // booked into the receiving workstation's open drawer like a ticket payment. A ticket that entered
        // under a contract remembers it, so the contract's cars in the yard are counted by it.
        {8, R"SQL(
CREATE TABLE mensalistas (
  id INTEGER PRIMARY KEY,
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  nome TEXT NOT NULL, cpf_cnpj TEXT NOT NULL DEFAULT '', telefone TEXT NOT NULL DEFAULT '',
  whatsapp TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '',
  valor INTEGER NOT NULL DEFAULT 0,
  dia_vencimento INTEGER NOT NULL DEFAULT 10 CHECK (dia_vencimento BETWEEN 1 AND 28),
  valido_ate TEXT NOT NULL DEFAULT '',
  ativo INTEGER NOT NULL DEFAULT 1,
  observacao TEXT NOT NULL DEFAULT '',
  varios_veiculos INTEGER NOT NULL DEFAULT 1,
  limite_veiculos INTEGER NOT NULL DEFAULT 0 CHECK (limite_veiculos BETWEEN 0 AND 99)
);
CREATE INDEX mensalistas_empresa ON mensalistas(empresa_id, nome);
CREATE TABLE mensalista_veiculos (
  id INTEGER PRIMARY KEY,
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  mensalista_id INTEGER NOT NULL REFERENCES mensalistas(id),
  placa TEXT NOT NULL, modelo TEXT NOT NULL DEFAULT '', cor TEXT NOT NULL DEFAULT '',
  contrato_ativo INTEGER NOT NULL DEFAULT 1,
  UNIQUE (mensalista_id, placa)
);
CREATE UNIQUE INDEX mensalista_veiculos_placa_ativa ON mensalista_veiculos(empresa_id, placa) WHERE contrato_ativo = 1;
CREATE TABLE mensalidades (
  id INTEGER PRIMARY KEY,
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  mensalista_id INTEGER NOT NULL REFERENCES mensalistas(id),
  competencia TEXT NOT NULL,
  valor INTEGER NOT NULL,
  forma_pagamento_id INTEGER NOT NULL REFERENCES formas_pagamento(id),
  forma TEXT NOT NULL, tipo TEXT NOT NULL,
  recebido_em INTEGER NOT NULL,
  estacao TEXT NOT NULL DEFAULT '', operador TEXT NOT NULL DEFAULT '',
  caixa_id INTEGER REFERENCES caixas(id)
);
CREATE INDEX mensalidades_mensalista ON mensalidades(mensalista_id, competencia);
CREATE INDEX mensalidades_caixa ON mensalidades(caixa_id);
ALTER TABLE tickets ADD COLUMN mensalista_id INTEGER REFERENCES mensalistas(id);
CREATE INDEX tickets_mensalista ON tickets(mensalista_id) WHERE status = 'aberto';
)SQL"},
        // The companion app's phones with the company's phone key, and the bank account for Pix.
        // Secrets (the phone key, the client secret, the certificate's key) are kept sealed.
        {9, R"SQL(
CREATE TABLE chaves_celular (
  empresa_id INTEGER PRIMARY KEY REFERENCES empresas(id),
  chave_hash TEXT NOT NULL UNIQUE,
  chave_selada TEXT NOT NULL,
  criada_em INTEGER NOT NULL
);
CREATE TABLE celulares (
  id INTEGER PRIMARY KEY,
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  modelo TEXT NOT NULL,
  versao TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL CHECK (status IN ('pendente', 'aprovado', 'recusado', 'revogado', 'cancelado')),
  token_hash TEXT NOT NULL UNIQUE,
  pedido_em INTEGER NOT NULL,
  resolvido_em INTEGER,
  resolvido_por TEXT NOT NULL DEFAULT '',
  ultimo_uso INTEGER
);
CREATE INDEX celulares_empresa ON celulares(empresa_id, status);
CREATE TABLE contas_bancarias (
  empresa_id INTEGER PRIMARY KEY REFERENCES empresas(id),
  provedor TEXT NOT NULL DEFAULT '',
  ambiente TEXT NOT NULL DEFAULT 'sandbox' CHECK (ambiente IN ('sandbox', 'producao')),
  ativo INTEGER NOT NULL DEFAULT 0,
  client_id TEXT NOT NULL DEFAULT '',
  client_secret_selado TEXT NOT NULL DEFAULT '',
  chave_pix TEXT NOT NULL DEFAULT '',
  conta_corrente TEXT NOT NULL DEFAULT '',
  expiracao_padrao INTEGER NOT NULL DEFAULT 3600,
  certificado_pem TEXT NOT NULL DEFAULT '',
  chave_privada_selada TEXT NOT NULL DEFAULT '',
  cert_validade TEXT NOT NULL DEFAULT '',
  webhook_url TEXT NOT NULL DEFAULT '',
  webhook_registrado_em INTEGER
);
)SQL"},
        // The catalogue and the items sold on tickets: money in centavos, stock and quantities in
        // thousandths. An item keeps what it was sold as, and whether it left the stock.
        {10, R"SQL(
CREATE TABLE produtos (
  id INTEGER PRIMARY KEY,
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  descricao TEXT NOT NULL,
  tipo TEXT NOT NULL CHECK (tipo IN ('V', 'S')),
  preco INTEGER NOT NULL CHECK (preco >= 0),
  estoque INTEGER NOT NULL DEFAULT 0 CHECK (estoque >= 0),
  estoque_minimo INTEGER NOT NULL DEFAULT 0,
  controla_estoque INTEGER NOT NULL DEFAULT 0,
  valor_variavel INTEGER NOT NULL DEFAULT 0,
  ativo INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX produtos_empresa ON produtos(empresa_id);
CREATE TABLE ticket_itens (
  id INTEGER PRIMARY KEY,
  ticket_id INTEGER NOT NULL REFERENCES tickets(id),
  produto_id INTEGER NOT NULL REFERENCES produtos(id),
  tipo TEXT NOT NULL CHECK (tipo IN ('V', 'S')),
  descricao TEXT NOT NULL,
  quantidade INTEGER NOT NULL CHECK (quantidade > 0),
  valor_unitario INTEGER NOT NULL CHECK (valor_unitario >= 0),
  valor_total INTEGER NOT NULL,
  baixou_estoque INTEGER NOT NULL DEFAULT 0,
  operador TEXT NOT NULL DEFAULT '',
  criado_em INTEGER NOT NULL
);
CREATE INDEX ticket_itens_ticket ON ticket_itens(ticket_id);
)SQL"},
        // Instances sharing the database claim outbox messages before sending them: a message is held by
        // one sender until reservado_ate (UTC seconds); empty, or in the past, it is free to claim.
        {11, R"SQL(
ALTER TABLE emails ADD COLUMN reservado_ate INTEGER;
CREATE INDEX emails_pendentes ON emails(id) WHERE enviado_em IS NULL;
)SQL"},
        // Each count gets an id that is never handed out again, in the order the counts are committed, so a
        // call can count only what came before it and take back its own counts. The counts are carried over.
        {12, R"SQL(
CREATE TABLE falhas_login_nova (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  chave TEXT NOT NULL,
  momento INTEGER NOT NULL
);
INSERT INTO falhas_login_nova (chave, momento) SELECT chave, momento FROM falhas_login ORDER BY momento;
DROP TABLE falhas_login;
ALTER TABLE falhas_login_nova RENAME TO falhas_login;
CREATE INDEX falhas_login_chave ON falhas_login(chave, momento);
CREATE INDEX falhas_login_momento ON falhas_login(momento);
)SQL"},
        // Who closed a drawer, by id: that operator may print its closing again.
        {13, R"SQL(
ALTER TABLE caixas ADD COLUMN fechado_por_id INTEGER;
)SQL"},
        // When a ticket was cancelled, for the yard report's cancellations per operator and day; who and
        // why are in the corrections.
        {14, R"SQL(
ALTER TABLE tickets ADD COLUMN cancelado_em INTEGER;
CREATE INDEX tickets_cancelados ON tickets(empresa_id, cancelado_em) WHERE cancelado_em IS NOT NULL;
)SQL"},
        // Pix charges of tickets. A ticket has one live charge at most; a bank payment (its endToEndId) is
        // booked once. estacao and caixa_id say where the charge was asked, so that its payment goes into
        // that drawer while it stays open. conferir_em holds a live charge for the instance checking it with
        // the bank until then; varrer_em does the same for a company's daily sweep of what the bank received.
        // A notice finds its company by the secret at the end of the registered address (aviso_token).
        {15, R"SQL(
CREATE TABLE cobrancas_pix (
  id INTEGER PRIMARY KEY,
  empresa_id INTEGER NOT NULL REFERENCES empresas(id),
  ticket_id INTEGER NOT NULL REFERENCES tickets(id),
  txid TEXT NOT NULL UNIQUE,
  valor INTEGER NOT NULL CHECK (valor > 0),
  copia_e_cola TEXT NOT NULL,
  estacao TEXT NOT NULL DEFAULT '',
  caixa_id INTEGER REFERENCES caixas(id),
  status TEXT NOT NULL DEFAULT 'ativa' CHECK (status IN ('ativa', 'paga', 'expirada', 'removida')),
  criada_em INTEGER NOT NULL,
  expira_em INTEGER NOT NULL,
  pago_em INTEGER,
  end_to_end_id TEXT UNIQUE,
  sem_baixa INTEGER NOT NULL DEFAULT 0,
  conferir_em INTEGER
);
CREATE UNIQUE INDEX cobrancas_pix_viva ON cobrancas_pix(ticket_id) WHERE status = 'ativa';
CREATE INDEX cobrancas_pix_ticket ON cobrancas_pix(empresa_id, ticket_id);
CREATE INDEX cobrancas_pix_conferir ON cobrancas_pix(conferir_em) WHERE status = 'ativa';
ALTER TABLE contas_bancarias ADD COLUMN aviso_token TEXT NOT NULL DEFAULT '';
ALTER TABLE contas_bancarias ADD COLUMN varrer_em INTEGER;
UPDATE contas_bancarias SET aviso_token = substr(webhook_url, length(webhook_url) - 31)
  WHERE webhook_url LIKE '%/api/v1/pix/aviso/%';
CREATE INDEX contas_bancarias_aviso ON contas_bancarias(aviso_token);
)SQL"},
    };
    return lista;
}
} // namespace

void AplicarMigracoes(TConexaoSql& db, int ate)
{
    auto trava = db.Travar();
    {
        TTransacao tx(db);
        db.TravarNome("schema_versao");
        db.Executar(db.Ddl(
            "CREATE TABLE IF NOT EXISTS schema_versao (numero INTEGER PRIMARY KEY, aplicada_em INTEGER NOT NULL)"));
        tx.Confirmar();
    }
    for (const auto& [numero, sql] : Passos()) {
        if (numero > ate)
            break;
        TTransacao tx(db);
        // Read again under the step's lock: another instance may have applied it meanwhile.
        db.TravarNome("schema_versao");
        auto aplicada = db.Preparar("SELECT 1 FROM schema_versao WHERE numero = ?");
        aplicada.Ligar(numero);
        if (aplicada.Passo())
            continue;
        db.Executar(db.Ddl(sql));
        db.Preparar("INSERT INTO schema_versao (numero, aplicada_em) VALUES (?, " + db.Agora() + ")")
            .Ligar(numero)
            .Executar();
        tx.Confirmar();
    }
}
