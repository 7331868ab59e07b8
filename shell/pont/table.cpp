#include "pont/table.h"

#include <algorithm>

namespace ordalis::pont {
namespace {

struct Ligne {
  std::string_view nom;
  Sorte sorte;
};

// Les rapides sont courtes et tiennent sur la boucle principale ; les tâches peuvent attendre un
// dialogue, le disque ou le réseau. L'état de l'index est une tâche : sa première ouverture de la base,
// ou une indexation qui tient le verrou, ne doivent pas figer la fenêtre (le magasin passe par la même
// boucle).
constexpr Ligne kTable[] = {
    {"enregistrer", Sorte::tache},       {"ouvrir_lien", Sorte::rapide},
    {"imprimer", Sorte::rapide},         {"copie_ecrire", Sorte::tache},
    {"copies_lister", Sorte::rapide},    {"copie_lire", Sorte::rapide},
    {"copies_montrer", Sorte::rapide},   {"dossier_externe", Sorte::rapide},
    {"dossier_externe_choisir", Sorte::tache},
    {"dossier_externe_oublier", Sorte::rapide},
    // Lit le début de chaque copie, ici et dans le dossier externe (peut-être un disque lent).
    {"copies_claires_retirer", Sorte::tache},
    // Le trousseau peut attendre une invite de déverrouillage ou le délai de D-Bus : jamais sur la
    // boucle de la fenêtre. La page attend la promesse de toute façon.
    {"secret_lire", Sorte::tache},       {"secret_ecrire", Sorte::tache},
    {"maj_active", Sorte::rapide},       {"maj_verifier", Sorte::tache},
    {"codes_index_etat", Sorte::tache}, {"codes_indexer", Sorte::tache},
    {"codes_indexer_pack", Sorte::tache}, {"codes_lire_pack", Sorte::tache},
    {"codes_chercher", Sorte::tache},    {"codes_essai_rapport", Sorte::rapide},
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
