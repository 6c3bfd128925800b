-- A small parking lot as schema step 12 stores it (the schema of version 1.5.4): one company,
-- two users, a closed drawer and an open one, a ticket still in the yard, two closed tickets with
-- their payments (one paid in two methods, one corrected afterwards), an item sold on a ticket and a
-- monthly customer's fee. Written once; later schema steps must open it and keep every row readable.
INSERT INTO empresas (id, chave_hash, nome_fantasia, razao_social, cpf_cnpj, cidade, vagas_total, criada_em)
VALUES (1, 'f3b1c2d4e5a6978812345678901234567890abcdefabcdefabcdefabcdef1234', 'Estacionamento Legado',
        'Legado Estacionamentos Ltda', '12345678000195', 'Campinas', 40, 1717200000);
INSERT INTO usuarios (id, empresa_id, login, nome, email, perfil, deve_trocar_senha, ativo, senha_hash, ultimo_acesso)
VALUES (1, 1, 'admin', 'Ana Admin', 'ana@legado.com.br', 'admin', 0, 1, '$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaA', 1717300000),
       (2, 1, 'caixa1', 'Bruno Caixa', '', 'operador', 0, 1, '$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaA', NULL);
INSERT INTO estacoes (id, empresa_id, codigo, apelido, papel, criada_em)
VALUES (1, 1, 'CAIXA1-001122334455', 'Caixa 1', '58', 1717200100);
INSERT INTO formas_pagamento (id, empresa_id, nome, tipo, agrupa, permite_troco, ordem, ativo)
VALUES (1, 1, 'Dinheiro', 'dinheiro', 1, 1, 1, 1),
       (2, 1, 'Pix', 'pix', 1, 0, 2, 1);
INSERT INTO caixas (id, empresa_id, estacao, status, aberto_por, aberto_em, valor_abertura, fechado_por, fechado_em,
                    valor_informado, valor_calculado, diferenca, observacao)
VALUES (1, 1, 'CAIXA1-001122334455', 'fechado', 'caixa1', 1717318800, 5000, 'caixa1', 1717347600, 11500, 12000, -500,
        'faltou troco'),
       (2, 1, 'CAIXA1-001122334455', 'aberto', 'admin', 1717405200, 10000, '', NULL, NULL, NULL, NULL, '');
INSERT INTO caixa_movimentos (id, caixa_id, tipo, descricao, valor, criado_em)
VALUES (1, 1, 'sangria', 'Depósito no banco', -2000, 1717333200);
INSERT INTO mensalistas (id, empresa_id, nome, cpf_cnpj, valor, dia_vencimento, ativo)
VALUES (1, 1, 'Transportadora Legada', '98765432000110', 25000, 10, 1);
INSERT INTO mensalista_veiculos (id, empresa_id, mensalista_id, placa, modelo, cor, contrato_ativo)
VALUES (1, 1, 1, 'LEG1A23', 'Fiorino', 'Branca', 1);
INSERT INTO mensalidades (id, empresa_id, mensalista_id, competencia, valor, forma_pagamento_id, forma, tipo,
                          recebido_em, estacao, operador, caixa_id)
VALUES (1, 1, 1, '2024-06', 25000, 2, 'Pix', 'pix', 1717322400, 'CAIXA1-001122334455', 'caixa1', 1);
INSERT INTO produtos (id, empresa_id, descricao, tipo, preco, estoque, controla_estoque, ativo)
VALUES (1, 1, 'Água mineral 500 ml', 'V', 400, 47000, 1, 1);
INSERT INTO tickets (id, empresa_id, numero, placa, modelo, cor, status, entrada, saida, estacao, operador_entrada,
                     operador_saida, valor_estacionamento, desconto, valor_produtos, valor_total, link, mensalista_id,
                     estadia_fixada)
VALUES (1, 1, 1, 'ABC1D23', 'Gol', 'Prata', 'finalizado', 1717320000, 1717327200, 'CAIXA1-001122334455', 'caixa1',
        'caixa1', 1500, 0, 400, 1900, 'lnk-legado-0001', NULL, NULL),
       (2, 1, 2, 'QWE4R56', 'Onix', 'Preto', 'finalizado', 1717321000, 1717330000, 'CAIXA1-001122334455', 'caixa1',
        'caixa1', 2200, 200, 0, 2000, 'lnk-legado-0002', NULL, NULL),
       (3, 1, 3, 'LEG1A23', 'Fiorino', 'Branca', 'aberto', 1717406000, NULL, 'CAIXA1-001122334455', 'admin', '', 0, 0,
        0, 0, 'lnk-legado-0003', 1, NULL);
INSERT INTO ticket_itens (id, ticket_id, produto_id, tipo, descricao, quantidade, valor_unitario, valor_total,
                          baixou_estoque, operador, criado_em)
VALUES (1, 1, 1, 'V', 'Água mineral 500 ml', 1000, 400, 400, 1, 'caixa1', 1717326000);
INSERT INTO pagamentos (id, ticket_id, forma_pagamento_id, forma, tipo, valor, recebido, pix_integrado, caixa_id, ajuste,
                        criado_em)
VALUES (1, 1, 1, 'Dinheiro', 'dinheiro', 1000, 2000, 0, 1, 0, 1717327200),
       (2, 1, 2, 'Pix', 'pix', 900, 900, 0, 1, 0, 1717327200),
       (3, 2, 1, 'Dinheiro', 'dinheiro', 2200, 2200, 0, 1, 0, 1717330000),
       (4, 2, 1, 'Dinheiro', 'dinheiro', -200, -200, 0, 1, 1, 1717331000);
INSERT INTO correcoes (id, empresa_id, ticket_id, usuario_id, campo, antes, depois, motivo, criado_em)
VALUES (1, 1, 2, 1, 'desconto', '0', '200', 'cliente frequente', 1717331000);
