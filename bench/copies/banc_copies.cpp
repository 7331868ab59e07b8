// Le côté du programme pour le banc des copies : lit un corps sur l'entrée standard, comme le pont le
// recevrait, et le passe à copie_ecrire dans le dossier d'application donné. Affiche la réponse.
// Usage : banc_copies <dossier d'application> <nom de copie> < corps
#include <cstdio>
#include <vector>

#include "donnees/copies.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage : banc_copies <dossier> <nom> < corps\n");
    return 2;
  }
  using namespace ordalis;
  std::string corps;
  std::vector<char> tampon(1 << 20);
  while (std::size_t n = std::fread(tampon.data(), 1, tampon.size(), stdin)) corps.append(tampon.data(), n);
  donnees::EnvironnementCopies env;
  donnees::Chemin app = argv[1];
  env.dossier_donnees = [&]() -> Resultat<donnees::Chemin> { return app; };
  pont::Appel appel;
  appel.commande = "copie_ecrire";
  appel.corps = std::move(corps);
  appel.entetes["x-nom"] = argv[2];
  pont::Reponse r = donnees::copie_ecrire(env, appel);
  if (!r.est_ok()) {
    std::fprintf(stderr, "%s\n", r.texte().c_str());
    return 1;
  }
  std::puts(r.valeur().dump().c_str());
  return 0;
}
