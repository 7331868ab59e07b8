// Les dossiers de l'application : dossier de données (XDG), dossier local du profil web, ressources.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "plateforme/environnement.h"
#include "plateforme/fichiers.h"
#include "plateforme/statut.h"

namespace ordalis::config {

using Chemin = std::filesystem::path;

using Environnement = plateforme::Environnement;

// Le dossier des données de l'utilisateur : XDG_DATA_HOME (non vide et absolu), sinon
// $HOME/.local/share, sinon le dossier personnel du compte. Rien si aucun ne se détermine.
std::optional<Chemin> dossier_donnees_utilisateur(const Environnement& env);

// Le dossier de l'application (données utilisateur + identifiant), créé par `fichiers` avec ses
// parents à chaque appel (lui-même 0700, ramené à 0700 s'il était plus ouvert), jamais mis en cache.
// Erreur : « dossier de données introuvable » ou le texte du système quand la création échoue.
Resultat<Chemin> dossier_donnees(plateforme::Fichiers& fichiers, const Environnement& env);

// Le dossier local qui porte le profil du moteur web : LOCALAPPDATA s'il est défini, sinon le
// dossier des données de l'utilisateur ; joint à l'identifiant. Rien n'est créé.
std::optional<Chemin> dossier_local(const Environnement& env);

// Le dossier des ressources livrées : celui de l'exécutable, ou <exe>/../share/ordalis pour une
// installation. Échoue seulement si le chemin de l'exécutable est introuvable.
Resultat<Chemin> dossier_ressources(plateforme::Fichiers& fichiers, const Environnement& env);
Chemin dossier_ressources_pour(plateforme::Fichiers& fichiers, const Chemin& executable);

}  // namespace ordalis::config
