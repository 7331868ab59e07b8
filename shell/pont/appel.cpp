/*
 * Typed readers take values out of an Appel and give back either the value or an error that names
 * the command. Argument readers look the key up through trouver, test its JSON type, and on
 * failure let erreur_argument work out the cause from the same Appel. Raw bodies and headers are
 * read directly. Nothing here modifies the Appel or keeps state, so the order of reads does not
 * matter.
 */
#include "pont/appel.h"

#include <algorithm>
#include <cctype>

namespace ordalis::pont {
namespace {

// Trois erreurs du pont distinctes : corps brut au lieu d'arguments, clé absente, mauvais type.
Statut erreur_argument(const Appel& appel, std::string_view nom, std::string_view attendu) {
  const std::string debut = "commande « " + appel.commande + " » : ";
  // Tested first: an Appel with a raw body normally has no arguments, so the next test would
  // report a missing key instead.
  if (appel.corps) {
    return Statut::erreur(debut + "valeur attendue pour la clé « " + std::string(nom) + " » (corps brut reçu)");
  }
  if (!appel.arguments || !appel.arguments->is_object() || !appel.arguments->contains(std::string(nom))) {
    return Statut::erreur(debut + "argument « " + std::string(nom) + " » manquant");
  }
  return Statut::erreur(debut + "argument « " + std::string(nom) + " » invalide (" + std::string(attendu) +
                        " attendu)");
}

// L'argument nommé, ou nullptr quand la page n'a pas passé d'objet ou pas cette clé.
const Json* trouver(const Appel& appel, std::string_view nom) {
  if (!appel.arguments || !appel.arguments->is_object()) return nullptr;
  auto it = appel.arguments->find(std::string(nom));
  // The pointer refers into appel.arguments and must not outlive the Appel.
  return it == appel.arguments->end() ? nullptr : &*it;
}

}  // namespace

Resultat<std::string> lire_texte(const Appel& appel, std::string_view nom) {
  const Json* v = trouver(appel, nom);
  if (!v || !v->is_string()) return erreur_argument(appel, nom, "texte");
  return v->get<std::string>();
}

Resultat<std::optional<std::string>> lire_texte_optionnel(const Appel& appel, std::string_view nom) {
  // trouver gives nullptr for a raw body too; without this test it would pass for an absent key
  // and yield nullopt.
  if (appel.corps) return erreur_argument(appel, nom, "texte ou null");
  const Json* v = trouver(appel, nom);
  if (!v || v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) return erreur_argument(appel, nom, "texte ou null");
  return std::optional<std::string>(v->get<std::string>());
}

Resultat<std::vector<std::string>> lire_liste_textes(const Appel& appel, std::string_view nom) {
  const Json* v = trouver(appel, nom);
  if (!v || !v->is_array()) return erreur_argument(appel, nom, "liste de textes");
  std::vector<std::string> liste;
  for (const Json& e : *v) {
    // One element of another type rejects the whole list; an empty array gives an empty list.
    if (!e.is_string()) return erreur_argument(appel, nom, "liste de textes");
    liste.push_back(e.get<std::string>());
  }
  return liste;
}

Resultat<std::uint64_t> lire_entier(const Appel& appel, std::string_view nom) {
  const Json* v = trouver(appel, nom);
  // Un entier JSON lu du texte de la page est « unsigned » ; construit en C++, il peut être signé.
  bool entier = v && (v->is_number_unsigned() || (v->is_number_integer() && v->get<std::int64_t>() >= 0));
  // Zero passes; -1 and 3.0 are refused, the latter because JSON holds it as a floating-point
  // number.
  if (!entier) return erreur_argument(appel, nom, "entier positif");
  return v->get<std::uint64_t>();
}

Resultat<std::optional<bool>> lire_booleen_optionnel(const Appel& appel, std::string_view nom) {
  if (appel.corps) return erreur_argument(appel, nom, "booléen ou null");
  const Json* v = trouver(appel, nom);
  if (!v || v->is_null()) return std::optional<bool>();
  if (!v->is_boolean()) return erreur_argument(appel, nom, "booléen ou null");
  return std::optional<bool>(v->get<bool>());
}

Resultat<std::string> lire_corps(const Appel& appel) {
  // Tests presence, not length: an empty raw body is accepted and returned as an empty string.
  if (!appel.corps) {
    return Statut::erreur("commande « " + appel.commande + " » : corps brut attendu (octets), arguments nommés reçus");
  }
  return *appel.corps;
}

std::optional<std::string> lire_entete(const Appel& appel, std::string_view nom) {
  auto egal = [](std::string_view a, std::string_view b) {
    // Sizes must match first, since std::equal reads as many characters from b as a holds. The
    // unsigned char casts matter because std::tolower is undefined for negative values other than
    // EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  // A linear scan, because the map's own lookup is case-sensitive.
  for (const auto& [n, v] : appel.entetes) {
    if (egal(n, nom)) return v;
  }
  return std::nullopt;
}

Statut erreur_commande_inconnue(std::string_view commande) {
  return Statut::erreur("commande inconnue : « " + std::string(commande) + " »");
}

Statut erreur_pas_une_fenetre(std::string_view commande) {
  return Statut::erreur("commande « " + std::string(commande) + " » : l'appelant n'est pas une fenêtre");
}

}  // namespace ordalis::pont
