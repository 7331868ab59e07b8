// Les commandes des copies de sécurité : copie_ecrire, copies_lister, copie_lire, copies_montrer,
// et celles du dossier externe : dossier_externe, dossier_externe_choisir, dossier_externe_oublier.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "donnees/fichiers_copies.h"
#include "plateforme/statut.h"
#include "pont/appel.h"

namespace ordalis::donnees {

inline constexpr std::size_t kCopiesGardees = 7;
inline constexpr std::size_t kCopiesGardeesExterne = 30;
inline constexpr std::string_view kTitreChoixDossier = "Dossier des copies d'Ordalis";

// Ce que les copies demandent au reste du programme ; chaque service peut être appelé d'un fil de
// travail. Le noyau ne construit aucun d'eux.
struct EnvironnementCopies {
  // Les dossiers et fichiers des copies ; doit survivre aux commandes.
  Fichiers& fichiers;
  // Le dossier de l'application (créé à chaque appel), ou le texte de l'erreur.
  std::function<Resultat<Chemin>()> dossier_donnees;
  // Montre un dossier dans le gestionnaire de fichiers, sans l'attendre ; échec : texte du système.
  std::function<Statut(const Chemin&)> montrer_dossier;
  // Ouvre le sélecteur de dossier (titre donné) et attend l'utilisateur : le chemin choisi en texte,
  // std::nullopt s'il annule. Bloque le fil appelant, jamais la boucle principale.
  std::function<Resultat<std::optional<std::string>>(std::string_view titre)> choisir_dossier;
};

// Sauvegardes du dossier de l'application, créé (0700) à chaque appel.
Resultat<Chemin> dossier_copies(const EnvironnementCopies& env);

// La seconde copie, dans le dossier externe choisi : « ok », « aucun », ou le texte de l'erreur.
// `octets` (le contenu de la copie) n'est demandé que quand un dossier externe est choisi.
std::string copie_externe(const EnvironnementCopies& env, std::string_view nom,
                          const std::function<Resultat<std::string_view>()>& octets);

// Les commandes. copie_ecrire et dossier_externe_choisir bloquent : à lancer sur un fil de travail.
// Deux copie_ecrire ne se chevauchent jamais (un verrou pour tout le processus, copie externe comprise).
//
// copie_ecrire reçoit une copie entière, ou un morceau d'une copie envoyée en plusieurs fois (la page
// n'a alors jamais à poster des dizaines de Mo d'un coup). Un morceau porte, en plus de x-nom :
// x-copie, l'identifiant de l'envoi (1 à 64 lettres ou chiffres ASCII, tiré par la page) ; x-position,
// le rang de son premier octet dans la copie ; et, sur le dernier seulement, x-total, la taille de la
// copie entière. Le premier morceau (rang 0) commence l'envoi, et remplace l'envoi en cours s'il y en
// a un : un seul à la fois. Les suivants peuvent arriver dans le désordre (quatre au plus en avance,
// gardés en mémoire) ; ils sont ajoutés dans l'ordre au temporaire de la copie, qui ne remplace la
// copie d'avant que quand tout est là. La réponse du morceau qui achève la copie est celle d'une
// copie entière ; les autres répondent null. Un morceau en double, chevauchant ou de trop, une taille
// qui ne tombe pas juste ou une écriture ratée abandonnent l'envoi et suppriment son temporaire.
//
// Avec l'en-tête x-lieu (« interne » ou « externe »), copie_ecrire réécrit une copie qui existe déjà,
// dans Sauvegardes ou dans le dossier externe seulement (même passage par un temporaire), sans
// élagage ni seconde copie, et répond true ; une copie absente n'est pas recréée. copies_lister et
// copie_lire prennent de même l'argument booléen « externe » (sans dossier choisi : liste vide).
// C'est ce qui protège les copies d'avant quand une protection est posée, sans en supprimer aucune.
pont::Reponse copie_ecrire(const EnvironnementCopies& env, const pont::Appel& appel);
pont::Reponse copies_lister(const EnvironnementCopies& env, const pont::Appel& appel);
pont::Reponse copie_lire(const EnvironnementCopies& env, const pont::Appel& appel);
pont::Reponse copies_montrer(const EnvironnementCopies& env, const pont::Appel& appel);
pont::Reponse dossier_externe(const EnvironnementCopies& env, const pont::Appel& appel);
pont::Reponse dossier_externe_choisir(const EnvironnementCopies& env, const pont::Appel& appel);
pont::Reponse dossier_externe_oublier(const EnvironnementCopies& env, const pont::Appel& appel);

// Le dossier externe choisi, absolu ; rien quand aucun n'est choisi ou que le choix est inutilisable.
std::optional<Chemin> dossier_externe_choisi(const EnvironnementCopies& env);

}  // namespace ordalis::donnees
