// Un environnement tenu par le test : des variables, le dossier du compte, l'exécutable.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "plateforme/environnement.h"

namespace ordalis::faux {

class EnvironnementFaux final : public plateforme::Environnement {
 public:
  // By default there are no variables, no account folder, and an executable lookup that fails with
  // system error 2. The values are fixed at construction, as no method changes them.
  explicit EnvironnementFaux(std::map<std::string, std::string> variables = {},
                             std::optional<plateforme::Chemin> compte = std::nullopt,
                             Resultat<plateforme::Chemin> executable = erreur_systeme(2))
      : variables_(std::move(variables)), compte_(std::move(compte)), executable_(std::move(executable)) {}

  std::optional<std::string> variable(const char* nom) const override {
    // The lookup builds a std::string from the name, so it must not be null. A variable set to an
    // empty string is still returned, distinct from an absent one.
    auto it = variables_.find(nom);
    if (it == variables_.end()) return std::nullopt;
    return it->second;
  }
  std::optional<plateforme::Chemin> dossier_du_compte() const override { return compte_; }
  Resultat<plateforme::Chemin> executable() const override { return executable_; }

 private:
  std::map<std::string, std::string> variables_;
  std::optional<plateforme::Chemin> compte_;
  Resultat<plateforme::Chemin> executable_;
};

}  // namespace ordalis::faux
