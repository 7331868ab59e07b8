#include "donnees/secrets.h"

#include "donnees/texte.h"

namespace ordalis::donnees {
namespace {

using pont::JsonOrdonne;

// Seuls ces deux comptes existent ; la comparaison est exacte, casse comprise.
bool compte_connu(std::string_view compte) { return compte == "mdp-copies" || compte == "cles-ia"; }

Statut trop_long() {
  return Statut::erreur("Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars");
}

}  // namespace

pont::Reponse secret_lire(Coffre& coffre, const pont::Appel& appel) {
  Resultat<std::string> compte = pont::lire_texte(appel, "compte");
  if (!compte.est_ok()) return compte.statut();
  if (!compte_connu(compte.valeur())) return Statut::erreur("élément inconnu");
  Resultat<std::optional<Clair>> lu = coffre.lire(compte.valeur());
  if (!lu.est_ok()) return lu.statut();
  if (!lu.valeur()) return JsonOrdonne(nullptr);
  const std::string& octets = lu.valeur()->octets();
  // Un élément rangé par un autre outil peut ne pas être du texte ; U+0000 en est.
  if (!est_utf8(octets)) return Statut::erreur("Data is not UTF-8 encoded");
  // La copie gardée par la réponse JSON échappe à l'effacement : le pont l'envoie à la page.
  return JsonOrdonne(octets);
}

pont::Reponse secret_ecrire(Coffre& coffre, const pont::Appel& appel) {
  Resultat<std::string> compte = pont::lire_texte(appel, "compte");
  if (!compte.est_ok()) return compte.statut();
  Resultat<std::string> lu = pont::lire_texte(appel, "valeur");
  if (!lu.est_ok()) return lu.statut();
  Clair valeur(std::move(lu).valeur());
  if (!compte_connu(compte.valeur())) return Statut::erreur("élément inconnu");
  // Le rognage ne sert qu'à décider de la suppression : la valeur rangée garde ses espaces.
  std::string_view rognee = rogner(valeur.octets());
  if (rognee.empty() || rognee == "{}") {
    Statut s = coffre.effacer(compte.valeur());
    if (!s.est_ok()) return s;
    return JsonOrdonne(nullptr);
  }
  if (unites_utf16(valeur.octets()) > kSecretUnitesMax) return trop_long();
  Statut s = coffre.ecrire(compte.valeur(), valeur.octets());
  if (!s.est_ok()) return s;
  return JsonOrdonne(nullptr);
}

}  // namespace ordalis::donnees
