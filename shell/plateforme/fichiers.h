// Tout ce que le noyau demande au système de fichiers (et l'aléa du noyau) ; les tests le remplacent
// pour faire échouer le disque. Chaque opération peut être appelée de n'importe quel fil. Les erreurs
// sont le texte du système (erreur_systeme).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plateforme/statut.h"

namespace ordalis::plateforme {

using Chemin = std::filesystem::path;

// Droits d'un fichier créé : ceux des fichiers du programme (0600, même pour un fichier qui
// existait), ou ceux d'un fichier que l'utilisateur a choisi (0666 moins son umask, à la création).
enum class Droits { prives, utilisateur };

// Un verrou exclusif, tenu tant que l'objet vit ; le noyau le relâche aussi à la mort du processus.
class Verrou {
 public:
  virtual ~Verrou() = default;
};

class Fichiers {
 public:
  virtual ~Fichiers() = default;
  // Les noms du dossier (ni « . » ni « .. »), dans l'ordre du système ; une erreur quand il ne peut
  // être listé (absent, refusé).
  virtual Resultat<std::vector<std::string>> lister(const Chemin& dossier) = 0;
  // Le contenu entier du fichier. Un fichier qui ne s'ouvre pas donne un Statut::non_ouvert ; une
  // lecture commencée puis ratée (un dossier : EISDIR), une erreur ordinaire.
  virtual Resultat<std::string> lire(const Chemin& fichier) = 0;
  // Au plus `n` premiers octets, sans suivre de lien symbolique.
  virtual Resultat<std::string> lire_debut(const Chemin& fichier, std::size_t n) = 0;
  // Vrai quand quelque chose existe sous ce nom (liens suivis).
  virtual bool existe(const Chemin& chemin) = 0;
  // Vrai quand ce nom désigne un dossier (liens suivis).
  virtual bool est_dossier(const Chemin& chemin) = 0;
  // La taille selon les métadonnées (liens suivis).
  virtual Resultat<std::uint64_t> taille(const Chemin& fichier) = 0;
  // Crée le dossier et ses parents manquants ; le dossier lui-même est réservé à l'utilisateur
  // (0700, ou ramené à 0700 s'il existait plus ouvert). Un fichier sous ce nom : ENOTDIR.
  virtual Statut creer_dossier(const Chemin& dossier) = 0;
  // Crée ou tronque le fichier, sans suivre de lien, et y écrit tous les octets ; ne force rien
  // sur le disque.
  virtual Statut ecrire(const Chemin& fichier, std::string_view octets, Droits droits) = 0;
  // Écrit tous les octets à la fin du fichier, qui doit exister, sans suivre de lien ; ne force rien.
  virtual Statut ajouter(const Chemin& fichier, std::string_view octets) = 0;
  // Force sur le disque le contenu des fichiers déjà écrits, avant qu'on les renomme.
  virtual Statut forcer(const std::vector<Chemin>& fichiers) = 0;
  // Remplace `vers` par `de`, d'un seul coup.
  virtual Statut renommer(const Chemin& de, const Chemin& vers) = 0;
  // Donne au fichier `existant` le second nom `nouveau` (un lien physique, dans le même système de
  // fichiers) ; un nom déjà pris est une erreur. Rien n'est forcé.
  virtual Statut lier(const Chemin& existant, const Chemin& nouveau) = 0;
  // Supprime le fichier (jamais un dossier) ; un fichier déjà absent n'est pas une erreur.
  virtual Statut supprimer(const Chemin& fichier) = 0;
  // Force sur le disque les renommages et suppressions faits dans le dossier.
  virtual Statut forcer_dossier(const Chemin& dossier) = 0;
  // Copie récursive de `source` dans `cible` (créée au besoin) sans jamais rien écraser : un
  // dossier (jugé par son propre type) est descendu ; un lien est recréé comme lien, jamais suivi ;
  // un fichier est copié avec ses droits ; ce qui existe déjà à la cible (même un lien cassé) reste
  // intact ; les fichiers spéciaux (tubes, sockets, périphériques) sont passés. La première erreur
  // arrête tout et revient ; ce qui a été copié avant reste.
  virtual Statut copier_dossier(const Chemin& source, const Chemin& cible) = 0;
  // Retire tout droit du groupe et des autres au dossier et à tout ce qu'il contient, sans suivre
  // les liens symboliques. Ce qui ne se lit ou ne se change pas est laissé tel quel, sans erreur.
  virtual void resserrer(const Chemin& dossier) = 0;
  // Prend sans attendre le verrou exclusif de `fichier` (créé 0600 s'il manque). nullptr quand un
  // autre processus le tient ; une erreur quand le fichier ne peut être ouvert.
  virtual Resultat<std::unique_ptr<Verrou>> verrouiller(const Chemin& fichier) = 0;
  // Remplit `octets` d'aléa du noyau ; n'attend qu'au tout début du démarrage du système.
  virtual void aleatoire(std::span<unsigned char> octets) = 0;
};

// `octets` octets d'aléa du noyau, en hexadécimal minuscule (deux chiffres par octet).
std::string aleatoire_hexa(Fichiers& fichiers, std::size_t octets);

// Écrit `octets` dans `cible` en entier ou pas du tout : `temporaire` (même dossier) est écrit,
// forcé sur le disque, renommé sur la cible, puis le dossier est forcé. Échec : l'erreur de la
// première étape ratée ; la cible garde son contenu d'avant et le temporaire est supprimé.
Statut ecrire_atomique(Fichiers& fichiers, const Chemin& cible, const Chemin& temporaire, std::string_view octets,
                       Droits droits);

// La fin de ecrire_atomique, pour un temporaire déjà écrit : forcé, renommé sur la cible, puis le
// dossier forcé. Échec : l'erreur de la première étape ratée ; la cible garde son contenu d'avant et
// le temporaire est supprimé.
Statut installer_temporaire(Fichiers& fichiers, const Chemin& temporaire, const Chemin& cible);

}  // namespace ordalis::plateforme
