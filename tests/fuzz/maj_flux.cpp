// La réponse du flux de mise à jour, telle qu'un serveur quelconque peut l'envoyer, et la
// comparaison des versions.
#include "commun.h"
#include "donnees/maj.h"
#include "pont/requete_ipc.h"

using namespace ordalis;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  std::string_view corps = fuzz::entree(donnees, taille);
  const donnees::ReglagesMaj reglages;
  pont::Reponse r = donnees::lire_resultat_maj(corps, reglages);
  if (r.est_ok()) {
    const pont::JsonOrdonne& v = r.valeur();
    EXIGER(v["nouveautes"].size() <= donnees::kNouveautesMax);
    EXIGER(v["lien"].get<std::string>().starts_with(reglages.racine));
    // La page reçoit toujours une réponse lisible.
    EXIGER(pont::reponse_ipc(r).statut == 200);
  } else {
    EXIGER(r.texte() == "réponse illisible");
  }
  // Une version n'est jamais à la fois plus et moins récente qu'une autre.
  auto [a, b] = fuzz::couper(corps, "\n");
  const auto va = donnees::decouper_version(a), vb = donnees::decouper_version(b);
  EXIGER(!va.empty() && !vb.empty());
  EXIGER(!(donnees::plus_recente(va, vb) && donnees::plus_recente(vb, va)));
  EXIGER(!donnees::plus_recente(va, va));
  return 0;
}
