// Un trousseau en mémoire pour les tests, qui échoue à la demande.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "plateforme/coffre.h"

namespace ordalis::faux {

class CoffreMemoire : public Coffre {
 public:
  Resultat<std::optional<Clair>> lire(std::string_view compte) override {
    ++appels;
    if (panne) return Statut::erreur(*panne);
    auto it = elements.find(std::string(compte));
    if (it == elements.end()) return std::optional<Clair>();
    return std::optional<Clair>(std::in_place, it->second);
  }
  Statut ecrire(std::string_view compte, std::string_view valeur) override {
    ++appels;
    if (panne) return Statut::erreur(*panne);
    elements[std::string(compte)] = std::string(valeur);
    return Statut::ok();
  }
  Statut effacer(std::string_view compte) override {
    ++appels;
    if (panne) return Statut::erreur(*panne);
    elements.erase(std::string(compte));
    return Statut::ok();
  }

  std::map<std::string, std::string> elements;
  std::optional<std::string> panne;  // le texte de chaque appel quand il est présent
  int appels = 0;
};

}  // namespace ordalis::faux
