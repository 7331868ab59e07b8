#include "donnees/fichiers_copies.h"

#include <algorithm>
#include <cstdio>

#include "donnees/nom_copie.h"

namespace ordalis::donnees {

Statut ecrire_copie(Fichiers& fichiers, const Chemin& cible, std::string_view octets) {
  return plateforme::ecrire_atomique(fichiers, cible, temporaire_de_copie(cible), octets, plateforme::Droits::prives);
}

Chemin temporaire_de_copie(const Chemin& cible) {
  Chemin temporaire = cible;
  temporaire.replace_extension("tmp");
  return temporaire;
}

std::vector<std::string> lister_copies(Fichiers& fichiers, const Chemin& dossier) {
  Resultat<std::vector<std::string>> tous = fichiers.lister(dossier);
  if (!tous.est_ok()) return {};
  std::vector<std::string> noms;
  for (std::string& nom : tous.valeur()) {
    // Un nom valide est de l'ASCII : un nom qui n'est pas de l'UTF-8 échoue déjà ici.
    if (nom_de_copie_valide(nom)) noms.push_back(std::move(nom));
  }
  std::sort(noms.begin(), noms.end());
  std::reverse(noms.begin(), noms.end());
  return noms;
}

void elaguer_copies(Fichiers& fichiers, const Chemin& dossier, std::size_t garder, std::string_view ecrit) {
  std::vector<std::string> noms = lister_copies(fichiers, dossier);
  auto position = std::find(noms.begin(), noms.end(), ecrit);
  bool present = position != noms.end();
  // La copie qu'on vient d'écrire prend toujours l'une des places, même quand des noms (une horloge
  // avancée, un fichier à la main) la précèdent : sinon l'élagage l'effacerait en répondant succès.
  std::size_t places = present && garder > 0 ? garder - 1 : garder;
  std::size_t gardes = 0;
  for (const std::string& nom : noms) {
    if (nom == ecrit) continue;
    if (gardes < places) {
      ++gardes;
      continue;
    }
    (void)fichiers.supprimer(dossier / nom);
  }
  if (present && static_cast<std::size_t>(position - noms.begin()) >= garder) {
    std::fprintf(stderr, "[Ordalis] copies : des noms plus récents que %.*s l'ont précédée, elle est gardée\n",
                 static_cast<int>(ecrit.size()), ecrit.data());
  }
}

}  // namespace ordalis::donnees
