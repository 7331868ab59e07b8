#include "plateforme/clair.h"

#include <cstring>

namespace ordalis {

void effacer_memoire(std::string& tampon) {
  std::size_t taille = tampon.size();
  // La capacité au-delà de la taille a pu tenir une version plus longue du secret.
  tampon.resize(tampon.capacity());
  if (!tampon.empty()) explicit_bzero(tampon.data(), tampon.size());
  tampon.resize(taille);
}

}  // namespace ordalis
