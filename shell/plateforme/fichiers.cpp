#include "plateforme/fichiers.h"

namespace ordalis::plateforme {

std::string aleatoire_hexa(Fichiers& fichiers, std::size_t octets) {
  std::vector<unsigned char> alea(octets);
  fichiers.aleatoire(alea);
  static constexpr char kHexa[] = "0123456789abcdef";
  std::string texte;
  texte.reserve(2 * octets);
  for (const unsigned char o : alea) {
    texte.push_back(kHexa[o >> 4]);
    texte.push_back(kHexa[o & 0xF]);
  }
  return texte;
}

Statut ecrire_atomique(Fichiers& fichiers, const Chemin& cible, const Chemin& temporaire, std::string_view octets,
                       Droits droits) {
  Statut s = fichiers.ecrire(temporaire, octets, droits);
  if (!s.est_ok()) {
    (void)fichiers.supprimer(temporaire);
    return s;
  }
  return installer_temporaire(fichiers, temporaire, cible);
}

Statut installer_temporaire(Fichiers& fichiers, const Chemin& temporaire, const Chemin& cible) {
  // Sans forcer avant de renommer, une panne juste après peut laisser un fichier vide sous le nom de
  // la cible (une copie du jour vide, que la reprise prendrait pour la plus récente).
  Statut s = fichiers.forcer({temporaire});
  if (s.est_ok()) s = fichiers.renommer(temporaire, cible);
  // Un temporaire à moitié écrit (disque plein) garderait la place prise et des données en clair.
  if (!s.est_ok()) {
    (void)fichiers.supprimer(temporaire);
    return s;
  }
  // Le renommage n'est durable qu'une fois le dossier forcé ; la cible est déjà remplacée, un échec
  // ici ne change rien à ce que le programme lira.
  (void)fichiers.forcer_dossier(cible.has_parent_path() ? cible.parent_path() : Chemin("."));
  return Statut::ok();
}

}  // namespace ordalis::plateforme
