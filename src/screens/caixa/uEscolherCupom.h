#pragma once
// Asks how a drawer's closing receipt is printed: in summary or in detail.

#include "Rvx.Tela.h"

class TfrmEscolherCupom : public TTela {
    Q_OBJECT
public:
    // Result of the summary button; the detailed one closes with mrOk.
    static constexpr int mrResumido = 6;

    explicit TfrmEscolherCupom(QWidget* dono = nullptr);

    // True when a printout was chosen, with `detalhado` true for the detailed one;
    // false when cancelled or closed another way (then `detalhado` is false).
    static bool Escolher(bool& detalhado, QWidget* dono = nullptr);
};
