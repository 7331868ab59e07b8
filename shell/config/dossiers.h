// Les dossiers de l'application : dossier de données (XDG), dossier local du profil web, ressources.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "plateforme/fichiers.h"
#include "plateforme/statut.h"

namespace ordalis::config {

using Chemin = std::filesystem::path;

// Lit une variable d'environnement ; absente → rien. Les tests en donnent une fausse.
using Environnement = std::function<std::optional<std::string>(const char* nom)>;
Environnement environnement_du_processus();

// Le dossier des données de l'utilisateur : XDG_DATA_HOME (non vide et absolu), sinon
// $HOME/.local/share, sinon le dossier personnel du compte. Rien si aucun ne se détermine.
std::optional<Chemin> dossier_donnees_utilisateur(const Environnement& env);

// Le dossier de l'application (données utilisateur + identifiant), créé par `fichiers` avec ses
// parents à chaque appel (lui-même 0700, ramené à 0700 s'il était plus ouvert), jamais mis en cache.
// Erreur : « dossier de données introuvable » ou le texte du système quand la création échoue.
Resultat<Chemin> dossier_donnees(plateforme::Fichiers& fichiers);
Resultat<Chemin> dossier_donnees(plateforme::Fichiers& fichiers, const Environnement& env);

// Le dossier local qui porte le profil du moteur web : LOCALAPPDATA s'il est défini, sinon le
// dossier des données de l'utilisateur ; joint à l'identifiant. Rien n'est créé.
std::optional<Chemin> dossier_local(const Environnement& env);

// Le dossier des ressources livrées : celui de l'exécutable, ou <exe>/../share/ordalis pour une
// installation. Échoue seulement si le chemin de l'exécutable est introuvable.
Resultat<Chemin> dossier_ressources();
Chemin dossier_ressources_pour(const Chemin& executable);

}  // namespace ordalis::config
