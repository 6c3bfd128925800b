#pragma once
// Lays a report's bands out: growing memos push what lies below them, stretching
// bands follow their content, and fixed-height pages get page headers and footers.
#include "Rvx.Relatorio.h"

class TPreparador {
public:
    explicit TPreparador(TRelatorio& relatorio)
        : FRelatorio(relatorio)
    {
    }
    // TotalPaginas feeds [TotalPages#]; pass 0 on a first, counting run.
    std::vector<TPaginaPronta> Paginar(int totalPaginas);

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

    TBandaPronta Diagramar(const TRelBanda& banda, const TContexto& contexto);
    double TopoDeslocado(const TRelObjeto& objeto, const std::vector<TColocado>& acima) const;
    double DiagramarMemo(const TRelObjeto& objeto, double topo, const TContexto& contexto, TPaginaPronta& saida);
    void DiagramarImagem(const TRelObjeto& objeto, double topo, double& altura, TPaginaPronta& saida);
    void DiagramarCodigo(const TRelObjeto& objeto, double topo, const TContexto& contexto, TPaginaPronta& saida);

    TRelatorio& FRelatorio;
    double FLarguraUtil = 0;
};
