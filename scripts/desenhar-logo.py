#!/usr/bin/env python3
"""Draws the default receipt logo (256x256 RGBA PNG): a blue rounded square
with a white P and the front of a car. Pure Python so it runs anywhere.
Usage: scripts/desenhar-logo.py src/printing/recursos/logo_padrao.png"""
import struct, sys, zlib

TAM, SUB = 256, 4  # 4x4 supersampling for smooth edges
AZUL, BRANCO = (21, 101, 192), (255, 255, 255)


def ret(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def circ(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def arredondado(x0, y0, x1, y1, r):
    def dentro(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return dentro


def trapezio(y0, y1, topo, base):
    def dentro(x, y):
        if not (y0 <= y <= y1):
            return False
        t = (y - y0) / (y1 - y0)
        esq = topo[0] + (base[0] - topo[0]) * t
        dir_ = topo[1] + (base[1] - topo[1]) * t
        return esq <= x <= dir_
    return dentro


uniao = lambda *fs: (lambda x, y: any(f(x, y) for f in fs))
menos = lambda a, b: (lambda x, y: a(x, y) and not b(x, y))

fundo = arredondado(8, 8, 248, 248, 44)
letra = uniao(ret(40, 30, 80, 214),
              menos(uniao(ret(40, 30, 136, 146), circ(136, 88, 58)),
                    uniao(ret(80, 66, 136, 110), circ(136, 88, 22))))
carro = menos(uniao(trapezio(160, 186, (152, 212), (134, 230)),
                    arredondado(124, 182, 240, 222, 10),
                    ret(132, 218, 152, 236), ret(212, 218, 232, 236)),
              uniao(trapezio(166, 184, (158, 206), (144, 220)),
                    circ(144, 200, 9), circ(220, 200, 9), ret(166, 196, 198, 206)))
branco = uniao(letra, carro)

linhas = []
for py in range(TAM):
    linha = bytearray([0])
    for px in range(TAM):
        n_fundo = n_branco = 0
        for sy in range(SUB):
            for sx in range(SUB):
                x, y = px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB
                if fundo(x, y):
                    n_fundo += 1
                    if branco(x, y):
                        n_branco += 1
        total = SUB * SUB
        if n_fundo == 0:
            linha += bytes(4)
            continue
        f = n_branco / n_fundo
        cor = [round(a + (b - a) * f) for a, b in zip(AZUL, BRANCO)]
        linha += bytes(cor + [round(255 * n_fundo / total)])
    linhas.append(bytes(linha))


def bloco(tipo, dados):
    return struct.pack(">I", len(dados)) + tipo + dados + struct.pack(">I", zlib.crc32(tipo + dados))


png = (b"\x89PNG\r\n\x1a\n" + bloco(b"IHDR", struct.pack(">IIBBBBB", TAM, TAM, 8, 6, 0, 0, 0))
       + bloco(b"IDAT", zlib.compress(b"".join(linhas), 9)) + bloco(b"IEND", b""))
with open(sys.argv[1], "wb") as saida:
    saida.write(png)
