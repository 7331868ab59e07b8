// La reprise, une seule fois, du profil web de l'identifiant précédent (com.lorvane.app).
#pragma once

#include <filesystem>

#include "config/dossiers.h"
#include "plateforme/statut.h"

namespace ordalis::config {

inline constexpr char kAncienIdentifiant[] = "com.lorvane.app";
inline constexpr char kMarqueurReprise[] = ".donnees-reprises";

// Copie récursive de `source` dans `cible` sans jamais rien écraser : un dossier (jugé par son
// propre type) est descendu ; un lien est recréé comme lien, jamais suivi ; un fichier est copié
// avec ses droits ; ce qui existe déjà à la cible (même un lien cassé) reste intact ; les fichiers
// spéciaux (tubes, sockets, périphériques) sont passés. La première erreur arrête tout et
// revient ; ce qui a été copié avant reste.
Statut copier_dossier(const Chemin& source, const Chemin& cible);

// Avec LOCALAPPDATA défini : copie <LOCALAPPDATA>/com.lorvane.app dans
// <LOCALAPPDATA>/com.ordalis.ordalis si l'ancien est un dossier et que le marqueur manque, puis
// écrit le marqueur « ok » si la copie a réussi. Toute erreur est ignorée : l'essai recommence au
// démarrage suivant. Rend vrai si le marqueur vient d'être écrit.
bool reprendre_profil(const Environnement& env);

}  // namespace ordalis::config
