// La reprise, une seule fois, du profil web de l'identifiant précédent (com.lorvane.app).
#pragma once

#include "config/dossiers.h"
#include "plateforme/statut.h"

namespace ordalis::config {

inline constexpr char kAncienIdentifiant[] = "com.lorvane.app";
inline constexpr char kMarqueurReprise[] = ".donnees-reprises";

// Avec LOCALAPPDATA défini : copie (Fichiers::copier_dossier, sans rien écraser)
// <LOCALAPPDATA>/com.lorvane.app dans <LOCALAPPDATA>/com.ordalis.ordalis si l'ancien est un dossier
// et que le marqueur manque, puis écrit le marqueur « ok » si la copie a réussi. Toute erreur est
// ignorée : l'essai recommence au démarrage suivant. Rend vrai si le marqueur vient d'être écrit.
bool reprendre_profil(plateforme::Fichiers& fichiers, const Environnement& env);

}  // namespace ordalis::config
