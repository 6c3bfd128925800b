#pragma once
// Lays a report's bands out: growing memos push what lies below them, stretching
// bands follow their content, and fixed-height pages get page headers and footers.
#include "Rvx.Relatorio.h"

class TPreparador {
public:
    explicit TPreparador(TRelatorio& Relatorio)
        : FRelatorio(Relatorio)
    {
    }
    // TotalPaginas feeds [TotalPages#]; pass 0 on a first, counting run.
    std::vector<TPaginaPronta> Paginar(int TotalPaginas);

private:
    struct TBandaPronta {
        double Altura = 0;
        TPaginaPronta Conteudo; // positions relative to the band's top
    };
    struct TContexto {
        QString Fonte;
        int Linha = -1;
        int Pagina = 0;
        int Total = 0;
    };
    struct TColocado {
        const TRelObjeto* Objeto;
        double Topo, Altura;
    };

    TBandaPronta Diagramar(const TRelBanda& Banda, const TContexto& Contexto);
    double TopoDeslocado(const TRelObjeto& Objeto, const std::vector<TColocado>& Acima) const;
    double DiagramarMemo(const TRelObjeto& Objeto, double Topo, const TContexto& Contexto, TPaginaPronta& Saida);
    void DiagramarImagem(const TRelObjeto& Objeto, double Topo, double& Altura, TPaginaPronta& Saida);
    void DiagramarCodigo(const TRelObjeto& Objeto, double Topo, const TContexto& Contexto, TPaginaPronta& Saida);

    TRelatorio& FRelatorio;
    double FLarguraUtil = 0;
};
