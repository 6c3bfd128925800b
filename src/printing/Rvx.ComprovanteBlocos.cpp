/*
 * Edits a loaded receipt template in place through TRelatorio. OcultarObjeto hides an object and
 * may shrink its band. PosicionarLogo puts a picture at the top of the title band and pushes the
 * rest down. AdicionarBlocoQr appends a caption, a QR image and trailing space under the lowest
 * visible object, all laid out across the 272-unit receipt width.
 */
#include "Rvx.ComprovanteBlocos.h"

#include "Rvx.Imagens.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double LarguraRecibo = 272;
// How close, in units, an object's Base() must come to the band height for hiding it to cut the
// band.
constexpr double ProximidadeBase = 8;

// Reuses an object with that name anywhere in the report, so it may stay in a band other than
// `banda`.
TRelObjeto& ObterImagem(TRelatorio& relatorio, TRelBanda& banda, const QString& nome)
{
    TRelObjeto* objeto = relatorio.Objeto(nome);
    return objeto ? *objeto : relatorio.AdicionarObjeto(banda, TTipoObjeto::Imagem, nome);
}

TRelObjeto& NovoObjeto(TRelatorio& relatorio, TRelBanda& banda, TTipoObjeto tipo, const QString& nome, QRectF caixa)
{
    TRelObjeto& objeto = relatorio.AdicionarObjeto(banda, tipo, nome);
    objeto.Esquerda = caixa.x();
    objeto.Topo = caixa.y();
    objeto.Largura = caixa.width();
    objeto.Altura = caixa.height();
    return objeto;
}

void AjustarImagem(TRelObjeto& imagem)
{
    imagem.AutoTamanho = false;
    imagem.Esticar = imagem.ManterProporcao = imagem.Centralizar = true;
    imagem.Visivel = true;
}

} // namespace

void OcultarObjeto(TRelatorio& relatorio, TRelObjeto& objeto)
{
    objeto.Visivel = false;
    // Example: a band 100 high and an object with Topo 80 whose Base() is 93. Since 92 <= 93, the
    // band ends at 80 and the object keeps no height.
    if (TRelBanda* banda = relatorio.BandaDe(&objeto); banda && banda->Altura - ProximidadeBase <= objeto.Base()) {
        banda->Altura = objeto.Topo;
        objeto.Altura = 0;
    }
    // A memo always loses its text and height, even mid-band, where the band keeps its height.
    if (objeto.Tipo == TTipoObjeto::Memo) {
        objeto.Texto.clear();
        objeto.Altura = 0;
    }
}

void PosicionarLogo(TRelatorio& relatorio, const QString& logoBase64)
{
    TRelBanda* titulo = relatorio.PrimeiraBanda(TTipoBanda::Titulo);
    TRelObjeto* logo = relatorio.Objeto(QStringLiteral("Logo"));
    if (!logo) {
        if (!titulo)
            return;
        logo = &NovoObjeto(
            relatorio, *titulo, TTipoObjeto::Imagem, QStringLiteral("Logo"), QRectF(0, 0, LarguraRecibo, 0));
    }
    QImage imagem;
    if (!CarregarImagemBase64(logoBase64, imagem)) {
        logo->Visivel = false;
        return;
    }
    // The height is scaled to the full width, then clamped. A 200×100 image gives 136, cut to 90;
    // a 400×50 image gives 34.
    const double altura = std::clamp(std::round(imagem.height() * LarguraRecibo / imagem.width()), 24.0, 90.0);
    if (TRelBanda* banda = relatorio.BandaDe(logo)) {
        // Every other object in the band moves down by the logo height plus a 6-unit gap, and the
        // band grows by the same amount. The logo keeps its own Topo.
        for (TRelObjeto& outro : banda->Objetos)
            if (&outro != logo)
                outro.Topo += altura + 6;
        banda->Altura += altura + 6;
    }
    logo->Altura = altura;
    logo->Imagem = imagem;
    AjustarImagem(*logo);
}

void AdicionarBlocoQr(TRelatorio& relatorio, const QString& link)
{
    const QImage qr = QrParaBitmap(link, 330);
    if (qr.isNull())
        return;
    TRelBanda* banda = relatorio.PrimeiraBanda(TTipoBanda::Titulo);
    TRelObjeto* existente = relatorio.Objeto(QStringLiteral("QrTicket"));
    // Without a title band, the band that already holds a "QrTicket" object is used.
    if (!banda && existente)
        banda = relatorio.BandaDe(existente);
    if (!banda)
        return;

    double base = 0;
    // Hidden and zero-height objects, such as those OcultarObjeto cut, do not count toward the
    // lowest point.
    for (const TRelObjeto& objeto : banda->Objetos)
        if (objeto.Visivel && objeto.Altura > 0)
            base = std::max(base, objeto.Base());

    TRelObjeto& legenda = NovoObjeto(
        relatorio, *banda, TTipoObjeto::Memo, QStringLiteral("QrLegenda"), QRectF(0, base + 10, LarguraRecibo, 16));
    legenda.Alinhamento = TAlinhamento::Centro;
    legenda.Fonte = QStringLiteral("Arial");
    legenda.TamanhoFonte = 8 / 0.75;
    legenda.Texto = QStringLiteral("Acompanhe o tempo e o valor pelo celular:");
    const double topoQr = legenda.Base() + 2;

    TRelObjeto& codigo = ObterImagem(relatorio, *banda, QStringLiteral("QrTicket"));
    codigo.Tipo = TTipoObjeto::Imagem;
    codigo.Imagem = qr;
    codigo.Nitida = true;
    AjustarImagem(codigo);
    codigo.BordaSuperior = codigo.BordaInferior = 0;
    // 81 + 110 + 81 = 272, so the 110-unit code sits centred across the receipt.
    codigo.Esquerda = 81;
    codigo.Topo = topoQr;
    codigo.Largura = codigo.Altura = 110;

    const TRelObjeto& espaco = NovoObjeto(
        relatorio, *banda, TTipoObjeto::Memo, QStringLiteral("QrEspaco"), QRectF(0, codigo.Base(), LarguraRecibo, 24));
    // The band only grows, to cover the 24-unit space below the code.
    banda->Altura = std::max(banda->Altura, espaco.Base());
}
