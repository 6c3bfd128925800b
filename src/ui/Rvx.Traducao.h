#pragma once
// Qt's own texts (file choosers, print dialogs, context menus, standard buttons) in Brazilian
// Portuguese, like the rest of the program, whatever the machine's locale.

// Installs Qt's pt_BR translations on the application; false when they are not installed
// (Debian package qt6-translations-l10n), in which case Qt's texts stay in English.
bool CarregarTraducoesQt();
