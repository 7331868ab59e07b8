#include "plateforme/statut.h"

#include <cstring>

namespace ordalis {

Statut erreur_systeme(int numero) {
  // Le texte de std::strerror suit la locale ; les tests comparent sous LANG=C.
  return Statut::erreur(std::string(std::strerror(numero)) + " (os error " + std::to_string(numero) + ")");
}

}  // namespace ordalis
