// L'index des codes : codes.sqlite dans le dossier des données, une seule connexion pour tout le
// processus, derrière un seul verrou qui peut porter la marque d'échec (« base occupée »).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "plateforme/fichiers.h"
#include "plateforme/statut.h"
#include "codes/emplacements.h"

struct sqlite3;

namespace ordalis::codes {

// Pose les fonctions de l'index sur une connexion ouverte et crée les tables qui manquent (WAL sur
// une base fichier). Une base dont la table plein texte garde elle-même ses colonnes passe dans la
// forme de ce programme, versions comprises ; des tables de nos noms d'une autre forme, illisibles,
// partent : la base est alors reprise vide (`*reconstruite` vrai) et la page réindexe ses codes.
Statut creer_schema(sqlite3* db, bool* reconstruite = nullptr);

// Le texte d'une erreur SQLite : le message de la connexion ; à défaut, « Error code N: <description> ».
std::string erreur_texte(sqlite3* db, int code);

class BaseCodes {
 public:
  // `dossier_donnees` est appelé à chaque tentative d'ouverture (jamais mis en cache), et le
  // dossier créé par `fichiers` ; tous deux doivent survivre à la base.
  BaseCodes(plateforme::Fichiers& fichiers, std::function<Resultat<Chemin>()> dossier_donnees);
  ~BaseCodes();
  BaseCodes(const BaseCodes&) = delete;
  BaseCodes& operator=(const BaseCodes&) = delete;

  // La discipline de toute utilisation : ouvre au besoin (l'erreur d'ouverture sinon), prend le
  // verrou (« base occupée » s'il porte la marque d'échec), fait tout `travail`, rend le verrou.
  // Une exception qui s'échappe de `travail` marque le verrou pour toujours et devient l'erreur
  // rendue ; une erreur rendue comme valeur ne marque rien. Appelable de n'importe quel fil.
  Statut utiliser(const std::function<Statut(sqlite3*)>& travail);
  // La même chose sans attendre : nullopt, sans rien faire, quand un autre tient le verrou.
  std::optional<Statut> essayer(const std::function<Statut(sqlite3*)>& travail);

  // Les versions validées (slug → version) telles que la base les montre hors de toute transaction
  // en cours : posées par la lecture des versions, tenues à jour à chaque indexation validée ;
  // nullopt avant la première lecture. Ce qu'un autre lecteur de la base verrait, sans l'attendre.
  std::optional<std::map<std::string, std::string>> versions_validees() const;
  void noter_versions(std::map<std::string, std::string> versions);
  void noter_version(const std::string& slug, const std::string& version);

  // Vrai une fois, la première fois qu'on le demande après qu'une ouverture a dû reprendre vide une
  // base illisible (voir creer_schema) ; faux ensuite.
  bool prendre_reconstruction() { return reconstruite_.exchange(false); }

 private:
  struct Verrou {
    sqlite3* db = nullptr;
    std::mutex mutex;
    bool echoue = false;  // gardé par mutex ; jamais remis à faux
  };
  Resultat<Verrou*> ouvrir();

  plateforme::Fichiers& fichiers_;
  std::function<Resultat<Chemin>()> dossier_donnees_;
  Statut executer(Verrou& v, const std::function<Statut(sqlite3*)>& travail);

  std::atomic<Verrou*> emplacement_{nullptr};  // rempli une fois, par la première ouverture réussie
  std::atomic<bool> reconstruite_{false};
  mutable std::mutex mutex_versions_;
  std::optional<std::map<std::string, std::string>> versions_;  // gardé par mutex_versions_
};

// Les versions indexées, slug → version. Une ligne dont une colonne n'est pas un texte UTF-8 est
// passée ; une erreur en cours de lecture arrête la lecture sans erreur. N'attend pas une
// indexation en cours quand une lecture a déjà eu lieu : les versions validées répondent alors.
Resultat<std::map<std::string, std::string>> etat_index(BaseCodes& base);

}  // namespace ordalis::codes
