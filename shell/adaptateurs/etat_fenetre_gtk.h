// fenetre.json appliqué à une GtkWindow, et relu d'elle à la fermeture.
#pragma once

#include <gtk/gtk.h>

#include "plateforme/fichiers.h"

namespace ordalis::plateforme {

// Avant la première présentation de la fenêtre ; tout échec laisse la fenêtre telle que créée.
void restaurer_fenetre(GtkWindow* fenetre, Fichiers& fichiers);

// Quand la fermeture est demandée ; tout échec avant l'écriture laisse l'ancien fichier.
void sauver_fenetre(GtkWindow* fenetre, Fichiers& fichiers);

}  // namespace ordalis::plateforme
