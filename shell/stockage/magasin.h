// Le magasin de données des pages : toutes les clés en mémoire sous un seul verrou, écrites un
// fichier par clé dans le dossier Magasin par une sauvegarde différée.
//
// Une modification ne fait que marquer sa clé ; une sauvegarde, lancée `delai` après la première
// modification non sauvegardée sur un fil éphémère, écrit toutes les clés marquées. Une clé dont
// l'écriture ou la suppression échoue reste marquée pour la sauvegarde suivante. Les sauvegardes ne
// se chevauchent jamais, et aucune ne tient le verrou pendant qu'elle touche au disque.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "stockage/disque.h"

namespace ordalis::stockage {

inline constexpr std::chrono::milliseconds kDelaiSauvegarde{600};

class Magasin {
 public:
  // Lit <dossier_app>/Magasin. Un dossier absent ou illisible donne un magasin vide ; un fichier
  // illisible, étranger ou qui n'est pas de l'UTF-8 est passé sans bruit. Ne crée rien.
  // `disque` doit survivre au magasin.
  static std::unique_ptr<Magasin> charger(Disque& disque, const Chemin& dossier_app,
                                          std::chrono::milliseconds delai = kDelaiSauvegarde);

  // Le magasin du processus : ouvert une fois pour toutes (un second appel ne change rien), jamais
  // détruit. Avant, `ouvert()` est nul et le protocole répond « magasin indisponible ».
  static void ouvrir(const Chemin& dossier_app);
  static Magasin* ouvert();

  // Attend la fin des fils de sauvegarde encore en vie (le magasin du processus n'est jamais détruit).
  ~Magasin();
  Magasin(const Magasin&) = delete;
  Magasin& operator=(const Magasin&) = delete;

  const Chemin& dossier() const { return dossier_; }

  // Opérations de la mémoire, chacune sous le verrou ; aucune ne touche au disque ni ne planifie.
  std::optional<std::string> lire(const std::string& cle) const;
  void ecrire(const std::string& cle, std::string valeur);
  void supprimer(const std::string& cle);  // marque la clé seulement si elle était présente
  void vider();                            // marque toutes les clés
  // Ajoute les clés absentes (la valeur déjà là l'emporte) et les marque.
  void importer(std::vector<std::pair<std::string, std::string>> entrees);
  // Tout le magasin en objet JSON ; une valeur de plus de 200 000 octets y figure comme null.
  std::string tout_en_json() const;

  // Le repère « .migre » : l'import du premier lancement a eu lieu.
  bool migre() const;
  void marquer_migre();  // crée le dossier et écrit « ok » ; une erreur est ignorée

  // Lance une sauvegarde différée, sauf s'il y en a déjà une de prévue. Jamais sous le verrou.
  void planifier_sauvegarde();
  // Sauvegarde maintenant, sur le fil appelant ; attend la fin d'une sauvegarde en cours.
  void sauver();

  // Pour les tests : fils de sauvegarde lancés depuis la création, clés marquées.
  int fils_lances() const { return fils_lances_.load(); }
  std::size_t nombre_marquees() const;

 private:
  Magasin(Disque& disque, Chemin dossier, std::chrono::milliseconds delai);
  void remarquer(const std::string& cle);
  void attendre_puis_sauver();

  Disque& disque_;
  const Chemin dossier_;
  const std::chrono::milliseconds delai_;

  mutable std::mutex verrou_;
  std::unordered_map<std::string, std::string> valeurs_;  // gardé par verrou_
  std::unordered_set<std::string> modifiees_;             // gardé par verrou_
  bool sauvegarde_prevue_ = false;                         // gardé par verrou_
  int fils_en_vie_ = 0;                                    // gardé par verrou_
  std::condition_variable fils_finis_;

  std::mutex ecriture_;  // tenu pendant toute une sauvegarde, pris avant verrou_
  std::atomic<int> fils_lances_{0};
};

// À la sortie de l'application, sur le fil de la boucle : sauvegarde le magasin du processus s'il
// est ouvert, et rend la main une fois tout écrit.
void sauver_a_la_sortie();

}  // namespace ordalis::stockage
