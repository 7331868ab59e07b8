// Les dialogues natifs dont les commandes ont besoin : enregistrer un fichier, choisir un dossier.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "plateforme/statut.h"

namespace ordalis::plateforme {

class Dialogues {
 public:
  virtual ~Dialogues() = default;
  // Les deux bloquent le fil appelant jusqu'à la réponse de l'utilisateur : à appeler depuis un fil
  // de travail (une commande « tâche »), jamais depuis la boucle principale, que le dialogue
  // utilise. nullopt : l'utilisateur a annulé.

  // Dialogue d'enregistrement, `nom_propose` en nom de fichier, sans titre ni filtre ni dossier de
  // départ ; demande confirmation avant de remplacer un fichier existant.
  virtual Resultat<std::optional<std::filesystem::path>> chemin_enregistrement(const std::string& nom_propose) = 0;
  // Sélecteur de dossier portant `titre`.
  virtual Resultat<std::optional<std::filesystem::path>> choisir_dossier(const std::string& titre) = 0;
};

}  // namespace ordalis::plateforme
