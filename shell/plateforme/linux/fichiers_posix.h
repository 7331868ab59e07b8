// Les fichiers réels : appels POSIX, chaque errno devenu texte par erreur_systeme. Sans GTK : les
// essais du noyau s'en servent aussi.
#pragma once

#include "plateforme/fichiers.h"

namespace ordalis::plateforme {

// Le disque du système, pour tout le processus ; jamais détruit (des fils de sauvegarde s'en servent
// jusqu'à la sortie).
Fichiers& fichiers_posix();

}  // namespace ordalis::plateforme
