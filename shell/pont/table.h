// La table des vingt commandes du pont : chaque nom, sa sorte, et le corps qu'un module y attache.
//
// Comment un module branche ses commandes (dans shell/app, au démarrage, avant la première page) :
//
//   pont::TableCommandes& table = ...;              // une seule table pour l'application
//   Statut s = table.enregistrer("copie_ecrire", [&](const pont::Appel& appel) -> pont::Reponse {
//     auto corps = pont::lire_corps(appel);          // lecteurs d'arguments : pont/appel.h
//     if (!corps.est_ok()) return corps.statut();
//     ...
//     return pont::JsonOrdonne(true);
//   });
//
// - Le nom doit être l'un des vingt de la table ; un autre nom est refusé (Statut d'erreur).
// - Enregistrer de nouveau un nom remplace le corps précédent.
// - Un nom de la table que personne n'a enregistré répond « commande non disponible dans cette
//   version : « nom » » ; un nom hors table reçoit l'erreur du pont « commande inconnue ».
// - La sorte vient de la table, pas du module : une commande rapide s'exécute sur la boucle
//   principale (elle doit rendre la main vite, sans bloquer) ; une tâche s'exécute sur un fil de
//   travail (elle peut bloquer : fichiers, réseau, dialogues par plateforme/dialogues.h).
// - Le corps reçoit l'Appel (arguments JSON ou corps brut, en-têtes) et rend une Reponse : sa
//   valeur JSON, ou le texte d'erreur que la page recevra tel quel. Une exception qui s'en échappe
//   devient son texte d'erreur ; l'appel reçoit toujours une et une seule réponse.
// - Fils : enregistrer() seulement au démarrage, avant le premier appel ; ensuite la table n'est
//   plus que lue (par le fil principal).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pont/appel.h"

namespace ordalis::pont {

enum class Sorte { rapide, tache };

// Le plus gros corps qu'une page puisse bâtir : un texte JavaScript (JSON.stringify d'un paquet), que
// le moteur borne à 2^31 − 1 unités UTF-16, soit au plus trois octets d'UTF-8 par unité, puis, chiffré,
// 16 octets d'étiquette, le Base64 (4 octets pour 3) et un en-tête de quelques centaines d'octets.
inline constexpr std::uint64_t kCorpsPontMax = (std::uint64_t{8} << 30) + (std::uint64_t{64} << 10);
// Les bornes des corps de requête (voir kTable) : arguments nommés, morceau de copie, code à indexer,
// corps du banc ; un fichier à enregistrer a kCorpsPontMax.
inline constexpr std::uint64_t kMarge = std::uint64_t{64} << 10;
inline constexpr std::uint64_t kCorpsArgumentsMax = kMarge;
inline constexpr std::uint64_t kCorpsCopieMax = (std::uint64_t{4} << 20) + kMarge;
inline constexpr std::uint64_t kCorpsCodeMax = (std::uint64_t{64} << 20) + kMarge;
inline constexpr std::uint64_t kCorpsEssaiMax = (std::uint64_t{16} << 20);

// Les vingt noms, dans l'ordre de la table.
const std::vector<std::string_view>& noms_des_commandes();
// La sorte d'une commande de la table (nom comparé octet par octet), ou nullopt hors table.
std::optional<Sorte> sorte_de(std::string_view nom);
// Le plus gros corps que la commande accepte, en octets ; 0 hors table (rien n'est lu).
std::uint64_t corps_max_de(std::string_view nom);
// L'erreur d'un nom de la table qu'aucun module n'a encore branché.
Statut erreur_non_disponible(std::string_view nom);

class TableCommandes {
 public:
  // Attache le corps de la commande `nom` ; erreur si `nom` n'est pas l'un des vingt.
  Statut enregistrer(std::string_view nom, Commande corps);
  // Le corps attaché à un nom de la table, ou celui qui répond erreur_non_disponible ;
  // nullopt pour un nom hors table.
  std::optional<Commande> corps(std::string_view nom) const;

 private:
  std::map<std::string, Commande, std::less<>> corps_;
};

}  // namespace ordalis::pont
