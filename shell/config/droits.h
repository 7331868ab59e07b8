// Tout ce que le programme garde sur le disque n'appartient qu'à l'utilisateur : dossiers 0700,
// fichiers 0600 (données des pages, profil du moteur web, cache, état de la fenêtre).
#pragma once

#include <filesystem>

#include "plateforme/statut.h"

namespace ordalis::config {

using Chemin = std::filesystem::path;

// Crée le dossier et ses parents manquants ; le dossier lui-même est créé 0700, ou ramené à 0700
// s'il existait déjà plus ouvert. Erreur : le texte du système.
Statut creer_dossier_prive(const Chemin& dossier);

// Retire tout droit du groupe et des autres au dossier et à tout ce qu'il contient, sans suivre les
// liens symboliques. Ce qui ne se lit ou ne se change pas est laissé tel quel, sans erreur.
void resserrer_droits(const Chemin& dossier);

}  // namespace ordalis::config
