// Un client HTTPS qui rend une réponse préparée et retient l'adresse demandée.
#pragma once

#include <string>

#include "plateforme/client_https.h"

namespace ordalis::faux {

class ClientHttpsFaux : public ClientHttps {
 public:
  explicit ClientHttpsFaux(Resultat<std::string> reponse) : reponse_(std::move(reponse)) {}
  Resultat<std::string> obtenir(const std::string& adresse) override {
    demandee = adresse;
    return reponse_;
  }
  std::string demandee;

 private:
  Resultat<std::string> reponse_;
};

}  // namespace ordalis::faux
