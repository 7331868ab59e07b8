// Le fichier d'entrée d'une clé : nom et contenu lus sur le disque, et l'aller-retour d'une clé et
// d'une valeur quelconques. Entrée : « nom\ncontenu ».
#include "commun.h"
#include "stockage/codage.h"
#include "stockage/entree.h"

using namespace ordalis;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  auto [nom, contenu] = fuzz::couper(fuzz::entree(donnees, taille), "\n");
  const stockage::Chemin dossier = "/app/Magasin";

  if (auto lu = stockage::lire_entree(nom, std::string(contenu))) {
    EXIGER(stockage::nom_d_entree(nom));
    EXIGER(stockage::est_utf8(lu->second));
    // Ce qu'on a lu se réécrit sous un nom qui le redonne.
    const std::string nom2 = stockage::chemin_entree(dossier, lu->first).filename().string();
    auto relu = stockage::lire_entree(nom2, stockage::contenu_entree(lu->first, lu->second));
    EXIGER(relu.has_value() && *relu == *lu);
  }

  // La même entrée prise comme une clé et une valeur de page : une clé jamais perdue ni confondue.
  const std::string cle(nom), valeur(contenu);
  if (stockage::est_utf8(cle) && stockage::est_utf8(valeur)) {
    const stockage::Chemin chemin = stockage::chemin_entree(dossier, cle);
    const std::string fichier = chemin.filename().string();
    EXIGER(chemin.parent_path() == dossier);
    EXIGER(fichier.size() <= 255);
    EXIGER(stockage::chemin_temporaire(dossier, cle).filename().string().size() <= 255);
    EXIGER(fichier.find('/') == std::string::npos && fichier != "." && fichier != "..");
    EXIGER(stockage::nom_d_entree(fichier));
    EXIGER(stockage::chemin_temporaire(dossier, cle).parent_path() == dossier);
    auto relu = stockage::lire_entree(fichier, stockage::contenu_entree(cle, valeur));
    EXIGER(relu.has_value() && relu->first == cle && relu->second == valeur);
  }
  return 0;
}
