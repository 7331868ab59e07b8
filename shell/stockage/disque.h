// Tout ce que le magasin demande au disque ; les tests le remplacent pour faire échouer le disque.
// Chaque opération peut être appelée de n'importe quel fil.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "plateforme/statut.h"

namespace ordalis::stockage {

using Chemin = std::filesystem::path;

class Disque {
 public:
  virtual ~Disque() = default;
  // Les noms du dossier ; une erreur quand il ne peut être listé (absent, refusé).
  virtual Resultat<std::vector<std::string>> lister(const Chemin& dossier) = 0;
  // Le contenu entier du fichier.
  virtual Resultat<std::string> lire(const Chemin& fichier) = 0;
  // Vrai quand quelque chose existe sous ce nom (liens suivis).
  virtual bool existe(const Chemin& chemin) = 0;
  // Crée le dossier et ses parents manquants ; le dossier lui-même est réservé à l'utilisateur (0700).
  virtual Statut creer_dossier(const Chemin& dossier) = 0;
  // Crée ou tronque le fichier (0600) et y écrit tous les octets ; ne force rien sur le disque.
  virtual Statut ecrire(const Chemin& fichier, std::string_view octets) = 0;
  // Force sur le disque le contenu des fichiers déjà écrits, avant qu'on les renomme.
  virtual Statut forcer(const std::vector<Chemin>& fichiers) = 0;
  // Remplace `vers` par `de`, d'un seul coup.
  virtual Statut renommer(const Chemin& de, const Chemin& vers) = 0;
  // Supprime le fichier ; un fichier déjà absent n'est pas une erreur.
  virtual Statut supprimer(const Chemin& fichier) = 0;
  // Force sur le disque les renommages et suppressions faits dans le dossier.
  virtual Statut forcer_dossier(const Chemin& dossier) = 0;
};

// Le disque réel (POSIX).
Disque& disque_systeme();

}  // namespace ordalis::stockage
