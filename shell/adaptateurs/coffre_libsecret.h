// Le trousseau par le Secret Service (libsecret) : un élément par compte, attributs service et account.
#pragma once

#include <string>

#include "plateforme/coffre.h"

namespace ordalis::plateforme {

// Chaque appel ouvre sa propre connexion au Secret Service et fait tourner l'API asynchrone de
// libsecret dans un contexte GLib privé du fil appelant : la boucle GTK n'est jamais bloquée ni
// utilisée. À appeler d'un fil de travail. Rien n'est journalisé ; les secrets lus ou écrits passent
// par la mémoire protégée de libsecret, effacée à sa libération.
class CoffreLibsecret : public Coffre {
 public:
  // service : l'identifiant de l'application (com.ordalis.ordalis).
  explicit CoffreLibsecret(std::string service) : service_(std::move(service)) {}
  Resultat<std::optional<Clair>> lire(std::string_view compte) override;
  Statut ecrire(std::string_view compte, std::string_view valeur) override;
  Statut effacer(std::string_view compte) override;

 private:
  std::string service_;
};

}  // namespace ordalis::plateforme
