// Le magasin de données des pages : toutes les clés en mémoire sous un seul verrou, écrites un
// fichier par clé dans le dossier Magasin par une sauvegarde différée.
//
// Une modification ne fait que marquer sa clé, avec son rang ; une sauvegarde, lancée `delai` après
// la première modification non sauvegardée sur un fil éphémère, écrit les clés marquées dans l'ordre
// de leur dernière modification et s'arrête à la première qui échoue : le disque tient alors les
// modifications dans leur ordre jusqu'à un point, et rien d'après (jamais la 13e sans la 12e). Cette
// clé et les suivantes restent marquées, en mémoire, pour la sauvegarde suivante. Les sauvegardes ne
// se chevauchent jamais, et aucune ne tient le verrou pendant qu'elle touche au disque.
//
// Une sauvegarde qui remplace beaucoup d'entrées garde un second nom des anciennes dans
// Magasin/.corbeille : libérer des milliers de fichiers coûte au système de fichiers bien plus que
// les écrire, et ce travail, qui ne protège rien, se fait ensuite sur un fil à part.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plateforme/fichiers.h"

namespace ordalis::stockage {

using Chemin = std::filesystem::path;

inline constexpr std::chrono::milliseconds kDelaiSauvegarde{600};
// Après une sauvegarde ratée (disque plein, en lecture seule…), le nouvel essai attend ce délai.
inline constexpr std::chrono::milliseconds kDelaiReprise{5000};

// Une sauvegarde ratée : des valeurs ne sont qu'en mémoire. `motif` est l'un de « disque-plein »,
// « lecture-seule » ou « erreur-disque » ; `texte`, l'erreur du système ; `cles`, le nombre de
// clés qui attendent d'être écrites.
struct EchecEnregistrement {
  std::string motif;
  std::string texte;
  std::size_t cles = 0;
};

// Le motif d'un échec, d'après sa raison.
std::string motif_d_echec(const Statut& erreur);

class Magasin {
 public:
  // Lit <dossier_app>/Magasin. Un dossier absent ou illisible donne un magasin vide ; un fichier
  // illisible, étranger ou qui n'est pas de l'UTF-8 est passé sans bruit. Ne crée rien ; une
  // corbeille restée d'un arrêt est vidée sur un fil à part.
  // `disque` doit survivre au magasin.
  static std::unique_ptr<Magasin> charger(plateforme::Fichiers& disque, const Chemin& dossier_app,
                                          std::chrono::milliseconds delai = kDelaiSauvegarde,
                                          std::chrono::milliseconds reprise = kDelaiReprise);

  // Le magasin du processus : ouvert une fois pour toutes (un second appel ne change rien), jamais
  // détruit. Avant, `ouvert()` est nul et le protocole répond « magasin indisponible ».
  static void ouvrir(plateforme::Fichiers& disque, const Chemin& dossier_app);
  static Magasin* ouvert();

  // Réveille les fils de sauvegarde endormis (chacun sauve une dernière fois, sans nouvel essai) et
  // attend leur fin, et celle du vidage de la corbeille ; le magasin du processus n'est jamais détruit.
  ~Magasin();
  Magasin(const Magasin&) = delete;
  Magasin& operator=(const Magasin&) = delete;

  const Chemin& dossier() const { return dossier_; }
  // Tiré au hasard à la création : seule l'origine de l'application l'obtient (réponse à `all`), et
  // les messages d'écriture le présentent à la place d'une origine.
  const std::string& jeton() const { return jeton_; }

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
  // Sauvegarde maintenant, sur le fil appelant ; attend la fin d'une sauvegarde en cours. Si une
  // écriture échoue, sa clé reste marquée, l'échec est noté (et dit une fois sur la sortie
  // d'erreur) et un nouvel essai est planifié après `reprise`.
  void sauver();

  // Rien quand la dernière sauvegarde a tout écrit ; sinon ce qui la fait échouer. Le protocole le
  // joint à chacune de ses réponses, pour que les pages le disent à l'utilisateur.
  std::optional<EchecEnregistrement> echec() const;

  // Pour les tests : fils de sauvegarde lancés depuis la création, clés marquées.
  int fils_lances() const { return fils_lances_.load(); }
  std::size_t nombre_marquees() const;

 private:
  Magasin(plateforme::Fichiers& disque, Chemin dossier, std::chrono::milliseconds delai,
          std::chrono::milliseconds reprise);
  void marquer(const std::string& cle);                        // sous verrou_ : nouveau rang
  void remarquer(const std::string& cle, std::uint64_t rang);  // rend son rang à une clé non écrite
  void planifier(std::chrono::milliseconds attente);
  void attendre_puis_sauver(std::chrono::milliseconds attente);
  void noter_issue(const std::optional<Statut>& erreur);
  void vider_corbeille();  // sur un fil à part ; un vidage déjà en cours repasse une fois de plus

  plateforme::Fichiers& disque_;
  const Chemin dossier_;
  const std::chrono::milliseconds delai_;
  const std::chrono::milliseconds reprise_;
  const std::string jeton_;

  mutable std::mutex verrou_;
  std::unordered_map<std::string, std::string> valeurs_;  // gardé par verrou_
  // Clé marquée → rang de sa dernière modification ; gardés par verrou_.
  std::unordered_map<std::string, std::uint64_t> modifiees_;
  std::uint64_t prochain_rang_ = 0;
  bool sauvegarde_prevue_ = false;            // gardé par verrou_
  int fils_en_vie_ = 0;                       // gardé par verrou_
  bool arret_ = false;                        // gardé par verrou_
  bool vidage_en_cours_ = false;              // gardé par verrou_
  bool vidage_a_refaire_ = false;             // gardé par verrou_
  std::optional<EchecEnregistrement> echec_;  // gardé par verrou_
  std::condition_variable fils_finis_;
  std::condition_variable reveil_;  // réveille les fils endormis à la destruction

  std::mutex ecriture_;  // tenu pendant toute une sauvegarde, pris avant verrou_
  std::atomic<int> fils_lances_{0};
};

// À la sortie de l'application, sur le fil de la boucle : sauvegarde le magasin du processus s'il
// est ouvert, et rend la main une fois tout écrit. Quand des valeurs n'ont pas pu l'être, le dit
// sur la sortie d'erreur et rend le texte à montrer à l'utilisateur.
std::optional<std::string> sauver_a_la_sortie();

// Le texte qui dit à l'utilisateur, à la sortie, que des données n'ont pas pu être enregistrées.
std::string texte_echec_a_la_sortie(const EchecEnregistrement& echec, const Chemin& dossier);

}  // namespace ordalis::stockage
