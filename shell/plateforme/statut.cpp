#include "plateforme/statut.h"

#include <cerrno>
#include <cstring>

namespace ordalis {

Raison raison_systeme(int numero) {
  switch (numero) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Raison::disque_plein;
    case EROFS:
    case EACCES:
    case EPERM: return Raison::lecture_seule;
    default: return Raison::autre;
  }
}

Statut erreur_systeme(int numero) {
  // Le texte de std::strerror suit la locale ; les tests comparent sous LANG=C.
  return Statut::erreur(std::string(std::strerror(numero)) + " (os error " + std::to_string(numero) + ")",
                        raison_systeme(numero));
}

}  // namespace ordalis
