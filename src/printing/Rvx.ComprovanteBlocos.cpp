#include "Rvx.ComprovanteBlocos.h"

#include "Rvx.Imagens.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double LarguraRecibo = 272;
constexpr double ProximidadeBase = 8;

TRelObjeto& ObterImagem(TRelatorio& Relatorio, TRelBanda& Banda, const QString& Nome)
{
    TRelObjeto* Objeto = Relatorio.Objeto(Nome);
    return Objeto ? *Objeto : Relatorio.AdicionarObjeto(Banda, TTipoObjeto::Imagem, Nome);
}

TRelObjeto& NovoObjeto(TRelatorio& Relatorio, TRelBanda& Banda, TTipoObjeto Tipo, const QString& Nome, QRectF Caixa)
{
    TRelObjeto& Objeto = Relatorio.AdicionarObjeto(Banda, Tipo, Nome);
    Objeto.Esquerda = Caixa.x();
    Objeto.Topo = Caixa.y();
    Objeto.Largura = Caixa.width();
    Objeto.Altura = Caixa.height();
    return Objeto;
}

void AjustarImagem(TRelObjeto& Imagem)
{
    Imagem.AutoTamanho = false;
    Imagem.Esticar = Imagem.ManterProporcao = Imagem.Centralizar = true;
    Imagem.Visivel = true;
}

} // namespace

void OcultarObjeto(TRelatorio& Relatorio, TRelObjeto& Objeto)
{
    Objeto.Visivel = false;
    if (TRelBanda* Banda = Relatorio.BandaDe(&Objeto); Banda && Banda->Altura - ProximidadeBase <= Objeto.Base()) {
        Banda->Altura = Objeto.Topo;
        Objeto.Altura = 0;
    }
    if (Objeto.Tipo == TTipoObjeto::Memo) {
        Objeto.Texto.clear();
        Objeto.Altura = 0;
    }
}

void PosicionarLogo(TRelatorio& Relatorio, const QString& LogoBase64)
{
    TRelBanda* Titulo = Relatorio.PrimeiraBanda(TTipoBanda::Titulo);
    TRelObjeto* Logo = Relatorio.Objeto(QStringLiteral("Logo"));
    if (!Logo) {
        if (!Titulo)
            return;
        Logo = &NovoObjeto(
            Relatorio, *Titulo, TTipoObjeto::Imagem, QStringLiteral("Logo"), QRectF(0, 0, LarguraRecibo, 0));
    }
    QImage Imagem;
    if (!CarregarImagemBase64(LogoBase64, Imagem)) {
        Logo->Visivel = false;
        return;
    }
    const double Altura = std::clamp(std::round(Imagem.height() * LarguraRecibo / Imagem.width()), 24.0, 90.0);
    if (TRelBanda* Banda = Relatorio.BandaDe(Logo)) {
        for (TRelObjeto& Outro : Banda->Objetos)
            if (&Outro != Logo)
                Outro.Topo += Altura + 6;
        Banda->Altura += Altura + 6;
    }
    Logo->Altura = Altura;
    Logo->Imagem = Imagem;
    AjustarImagem(*Logo);
}

void AdicionarBlocoQr(TRelatorio& Relatorio, const QString& Link)
{
    const QImage Qr = QrParaBitmap(Link, 330);
    if (Qr.isNull())
        return;
    TRelBanda* Banda = Relatorio.PrimeiraBanda(TTipoBanda::Titulo);
    TRelObjeto* Existente = Relatorio.Objeto(QStringLiteral("QrTicket"));
    if (!Banda && Existente)
        Banda = Relatorio.BandaDe(Existente);
    if (!Banda)
        return;

    double Base = 0;
    for (const TRelObjeto& Objeto : Banda->Objetos)
        if (Objeto.Visivel && Objeto.Altura > 0)
            Base = std::max(Base, Objeto.Base());

    TRelObjeto& Legenda = NovoObjeto(
        Relatorio, *Banda, TTipoObjeto::Memo, QStringLiteral("QrLegenda"), QRectF(0, Base + 10, LarguraRecibo, 16));
    Legenda.Alinhamento = TAlinhamento::Centro;
    Legenda.Fonte = QStringLiteral("Arial");
    Legenda.TamanhoFonte = 8 / 0.75;
    Legenda.Texto = QStringLiteral("Acompanhe o tempo e o valor pelo celular:");
    const double TopoQr = Legenda.Base() + 2;

    TRelObjeto& Codigo = ObterImagem(Relatorio, *Banda, QStringLiteral("QrTicket"));
    Codigo.Tipo = TTipoObjeto::Imagem;
    Codigo.Imagem = Qr;
    AjustarImagem(Codigo);
    Codigo.BordaSuperior = Codigo.BordaInferior = 0;
    Codigo.Esquerda = 81;
    Codigo.Topo = TopoQr;
    Codigo.Largura = Codigo.Altura = 110;

    const TRelObjeto& Espaco = NovoObjeto(
        Relatorio, *Banda, TTipoObjeto::Memo, QStringLiteral("QrEspaco"), QRectF(0, Codigo.Base(), LarguraRecibo, 24));
    Banda->Altura = std::max(Banda->Altura, Espaco.Base());
}
