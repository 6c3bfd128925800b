#pragma once
// The logo printed when a company wants one on its receipts but has sent none.
#include <QString>

// PNG, 256 x 256 RGBA, as Base64 text.
QString LogoPadraoBase64();
