#include "pont/table.h"

#include <algorithm>

namespace ordalis::pont {
namespace {

struct Ligne {
  std::string_view nom;
  Sorte sorte;
  std::uint64_t corps_max = kCorpsArgumentsMax;
};

// Les rapides sont courtes et tiennent sur la boucle principale ; les tâches peuvent attendre un
// dialogue, le disque ou le réseau. L'état de l'index est une tâche : sa première ouverture de la base,
// ou une indexation qui tient le verrou, ne doivent pas figer la fenêtre (le magasin passe par la même
// boucle).
//
// Chaque commande borne son corps juste au-dessus du plus gros qu'elle reçoit vraiment ; au-delà, le
// transport cesse de lire et la commande ne s'exécute pas.
constexpr Ligne kTable[] = {
    // Un fichier que la page offre au téléchargement, une sauvegarde complète comprise : la seule
    // borne est celle d'un texte JavaScript.
    {"enregistrer", Sorte::tache, kCorpsPontMax},
    {"ouvrir_lien", Sorte::rapide},
    {"imprimer", Sorte::rapide},
    // Un morceau de copie (4 Mio et l'en-tête de l'enveloppe).
    {"copie_ecrire", Sorte::tache, kCorpsCopieMax},
    // Peuvent lire le dossier externe, peut-être sur un disque lent ou un partage.
    {"copies_lister", Sorte::tache},
    {"copie_lire", Sorte::tache},
    {"copies_montrer", Sorte::rapide},
    {"dossier_externe", Sorte::rapide},
    {"dossier_externe_choisir", Sorte::tache},
    {"dossier_externe_oublier", Sorte::rapide},
    // Le trousseau peut attendre une invite de déverrouillage ou le délai de D-Bus : jamais sur la
    // boucle de la fenêtre. La page attend la promesse de toute façon.
    {"secret_lire", Sorte::tache},
    {"secret_ecrire", Sorte::tache},
    {"maj_active", Sorte::rapide},
    {"maj_verifier", Sorte::tache},
    {"codes_index_etat", Sorte::tache},
    // Un code entier, en JSON : au plus la taille d'un pack décompressé.
    {"codes_indexer", Sorte::tache, kCorpsCodeMax},
    {"codes_indexer_pack", Sorte::tache},
    {"codes_lire_pack", Sorte::tache},
    {"codes_chercher", Sorte::tache},
    // Le banc du pont y envoie un corps brut de 10 Mo.
    {"codes_essai_rapport", Sorte::rapide, kCorpsEssaiMax},
};

}  // namespace

const std::vector<std::string_view>& noms_des_commandes() {
  static const std::vector<std::string_view> noms = [] {
    std::vector<std::string_view> v;
    for (const Ligne& l : kTable) v.push_back(l.nom);
    return v;
  }();
  return noms;
}

std::optional<Sorte> sorte_de(std::string_view nom) {
  auto it = std::find_if(std::begin(kTable), std::end(kTable), [&](const Ligne& l) { return l.nom == nom; });
  if (it == std::end(kTable)) return std::nullopt;
  return it->sorte;
}

std::uint64_t corps_max_de(std::string_view nom) {
  auto it = std::find_if(std::begin(kTable), std::end(kTable), [&](const Ligne& l) { return l.nom == nom; });
  return it == std::end(kTable) ? 0 : it->corps_max;
}

Statut erreur_non_disponible(std::string_view nom) {
  return Statut::erreur("commande non disponible dans cette version : « " + std::string(nom) + " »");
}

Statut TableCommandes::enregistrer(std::string_view nom, Commande corps) {
  if (!sorte_de(nom)) return Statut::erreur("la table du pont ne connaît pas la commande « " + std::string(nom) + " »");
  if (!corps) return Statut::erreur("corps vide pour la commande « " + std::string(nom) + " »");
  corps_[std::string(nom)] = std::move(corps);
  return Statut::ok();
}

std::optional<Commande> TableCommandes::corps(std::string_view nom) const {
  if (!sorte_de(nom)) return std::nullopt;
  auto it = corps_.find(nom);
  if (it != corps_.end()) return it->second;
  std::string copie(nom);
  return Commande([copie](const Appel&) -> Reponse { return erreur_non_disponible(copie); });
}

}  // namespace ordalis::pont
