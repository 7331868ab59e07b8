/*
 * Adapts calls from the bridge to the library's functions: each command takes its arguments from
 * the Appel, calls the pack, index or search code, and wraps the value as JSON. The first step
 * that fails ends the command, and its Statut is returned unchanged as the answer. The commands
 * keep no state of their own and work on the shared base and files in ServicesCodes.
 */
#include "codes/commandes.h"

#include "codes/indexation.h"
#include "codes/pack.h"
#include "codes/recherche.h"
#include "codes/utf8.h"

namespace ordalis::codes {

using pont::Appel;
using pont::JsonOrdonne;
using pont::Reponse;

Reponse codes_lire_pack(ServicesCodes& services, const Appel& appel) {
  auto slug = pont::lire_texte(appel, "slug");
  if (!slug.est_ok()) return slug.statut();
  auto texte = lire_pack(services.fichiers, services.emplacements, slug.valeur());
  if (!texte.est_ok()) return texte.statut();
  return JsonOrdonne(std::move(texte).valeur());
}

Reponse codes_index_etat(ServicesCodes& services, const Appel&) {
  auto versions = etat_index(services.base);
  // Leaving here on failure keeps the rebuild notice untaken, so a later successful answer can
  // still carry it.
  if (!versions.est_ok()) return versions.statut();
  // Made an object explicitly so that an empty index answers {} and not null.
  JsonOrdonne objet = JsonOrdonne::object();
  for (const auto& [slug, version] : versions.valeur()) objet[slug] = version;
  // Une seule fois après qu'une base illisible a été reprise vide : la page le dit en réindexant.
  // Aucun slug ne commence par « # ».
  if (services.base.prendre_reconstruction()) objet[kIndexReconstruit] = true;
  return objet;
}

// A raw body wins over arguments, and its bytes are checked as UTF-8 before use. A string argument
// is taken as the Code's text itself, since dumping it would add quotes and escapes. With neither,
// the text is null, which the strict reader refuses.
Reponse codes_indexer(ServicesCodes& services, const Appel& appel) {
  std::string texte;
  if (appel.corps) {
    Statut utf8 = valider_utf8(*appel.corps);
    if (!utf8.est_ok()) return utf8;
    texte = *appel.corps;
  } else if (appel.arguments && appel.arguments->is_string()) {
    texte = appel.arguments->get<std::string>();
  } else {
    // Le code passé en arguments nommés : réécrit en texte pour le même lecteur strict.
    texte = appel.arguments ? appel.arguments->dump() : "null";
  }
  auto n = tache_indexer(services.base, texte);
  if (!n.est_ok()) return n.statut();
  return JsonOrdonne(n.valeur());
}

Reponse codes_indexer_pack(ServicesCodes& services, const Appel& appel) {
  auto slug = pont::lire_texte(appel, "slug");
  if (!slug.est_ok()) return slug.statut();
  // Le pack se lit hors du verrou : une recherche n'attend pas sa décompression.
  auto texte = lire_pack(services.fichiers, services.emplacements, slug.valeur());
  if (!texte.est_ok()) return texte.statut();
  // The requested slug goes along so that a pack declaring another one is refused.
  auto n = tache_indexer(services.base, texte.valeur(), slug.valeur());
  if (!n.est_ok()) return n.statut();
  return JsonOrdonne(n.valeur());
}

// Arguments are checked in order, so with several bad ones the first of q, numero, slugs and
// limite is reported.
Reponse codes_chercher(ServicesCodes& services, const Appel& appel) {
  auto q = pont::lire_texte(appel, "q");
  if (!q.est_ok()) return q.statut();
  auto numero = pont::lire_texte_optionnel(appel, "numero");
  if (!numero.est_ok()) return numero.statut();
  auto slugs = pont::lire_liste_textes(appel, "slugs");
  if (!slugs.est_ok()) return slugs.statut();
  auto limite = pont::lire_entier(appel, "limite");
  if (!limite.est_ok()) return limite.statut();
  auto resultats = tache_chercher(services.base, q.valeur(), numero.valeur(), slugs.valeur(), limite.valeur());
  if (!resultats.est_ok()) return resultats.statut();
  // Starts as an array so that a search without results answers [] and not null.
  JsonOrdonne liste = JsonOrdonne::array();
  for (const ResultatRecherche& r : resultats.valeur()) liste.push_back(serialiser_resultat(r));
  return liste;
}

}  // namespace ordalis::codes
