#pragma once
// The road from start to the main window: server check, update, resume of the
// last session, sign-in and a forced password change.

// True when a user is signed in and the main window may open.
bool FluxoInicial();
