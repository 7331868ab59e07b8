// Les services que les commandes du shell demandent à la plateforme, en doublures qui retiennent
// ce qu'on leur a demandé : dialogues à réponse préparée, lanceur qui échoue à la demande, impression.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plateforme/dialogues.h"
#include "plateforme/impression.h"
#include "plateforme/lanceur.h"

namespace ordalis::faux {

class DialoguesFaux : public plateforme::Dialogues {
 public:
  Resultat<std::optional<std::filesystem::path>> chemin_enregistrement(const std::string& nom) override {
    proposes.push_back(nom);
    return reponse;
  }
  Resultat<std::optional<std::filesystem::path>> choisir_dossier(const std::string&) override { return reponse; }
  std::vector<std::string> proposes;
  Resultat<std::optional<std::filesystem::path>> reponse = std::optional<std::filesystem::path>();
};

class LanceurFaux : public plateforme::Lanceur {
 public:
  Statut ouvrir(const std::string& cible) override {
    ouverts.push_back(cible);
    return echec ? Statut::erreur("No such file or directory (os error 2)") : Statut::ok();
  }
  std::vector<std::string> ouverts;
  bool echec = false;
};

class ImpressionFausse : public plateforme::Impression {
 public:
  Statut imprimer(void* vue) override {
    imprimees.push_back(vue);
    return Statut::ok();
  }
  std::vector<void*> imprimees;
};

}  // namespace ordalis::faux
