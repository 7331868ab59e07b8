// Le client HTTPS par libcurl : https seul (redirections comprises), TLS 1.2 ou plus, pair et nom
// vérifiés, un délai pour toute la requête et une taille de corps bornée.
#pragma once

#include <cstddef>
#include <string>

#include "plateforme/client_https.h"

namespace ordalis::plateforme {

class ClientCurl : public ClientHttps {
 public:
  struct Options {
    long delai_ms = 8000;             // toute la requête, connexion comprise
    std::size_t octets_max = 100000;  // le reste du corps n'est pas lu
    std::string autorites;            // fichier d'autorités de confiance ; vide : le magasin du système
  };
  ClientCurl() : ClientCurl(Options{}) {}
  explicit ClientCurl(Options options);
  // Bloque jusqu'à la réponse ou au délai : fil de travail.
  Resultat<std::string> obtenir(const std::string& adresse) override;

 private:
  Options options_;
};

}  // namespace ordalis::plateforme
