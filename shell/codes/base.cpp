#include "codes/base.h"

#include <sqlite3.h>

#include <system_error>
#include <vector>

#include "codes/classement.h"
#include "codes/indexation.h"
#include "codes/instruction.h"
#include "codes/utf8.h"

namespace ordalis::codes {
namespace {

// Le texte de chaque article n'est gardé qu'une fois, compressé, dans `textes` ; les titres de
// section, communs à bien des articles, une fois par section dans `titres`. La table plein texte
// `art` n'en garde que l'index et relit ses colonnes par la vue `contenu`.
// Un cache de 32 Mo (2 Mo par défaut) garde d'une recherche à l'autre les listes des mots courants
// et les textes des articles souvent trouvés, sans les relire du fichier à chaque fois.
constexpr const char* kJournal =
    "PRAGMA journal_mode = WAL;\n"
    "PRAGMA synchronous = NORMAL;\n"
    "PRAGMA cache_size = -32768;";
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS codes (slug TEXT PRIMARY KEY, version TEXT NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS nums (slug TEXT NOT NULL, i INTEGER NOT NULL, num TEXT NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS nums_num ON nums(num);\n"
    "CREATE TABLE IF NOT EXISTS titres (id INTEGER PRIMARY KEY, slug TEXT NOT NULL, texte TEXT NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS textes (id INTEGER PRIMARY KEY, slug TEXT NOT NULL, i INTEGER NOT NULL,\n"
    "num TEXT NOT NULL, texte BLOB NOT NULL, titres INTEGER NOT NULL);\n"
    "CREATE VIEW IF NOT EXISTS contenu (id, slug, i, num, texte, titres) AS\n"
    "SELECT t.id, t.slug, t.i, t.num, ordalis_texte(t.texte), s.texte FROM textes t JOIN titres s ON s.id = t.titres;\n"
    "CREATE VIRTUAL TABLE IF NOT EXISTS art USING fts5(\n"
    "slug UNINDEXED, i UNINDEXED, num, texte, titres, content = 'contenu', content_rowid = 'id',\n"
    "tokenize = 'unicode61 remove_diacritics 2');";

// Les colonnes, dans l'ordre, d'un objet de la base ; vide s'il n'existe pas.
std::string colonnes(sqlite3* db, const char* nom) {
  Instruction requete;
  std::string liste;
  if (requete.preparer(db,
                       "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info(?1) ORDER BY cid)") !=
          SQLITE_OK ||
      lier_texte(requete.get(), 1, nom) != SQLITE_OK || sqlite3_step(requete.get()) != SQLITE_ROW)
    return liste;
  return colonne_texte(requete.get(), 0).value_or("");
}

bool existe(sqlite3* db, const char* nom) {
  Instruction requete;
  return requete.preparer(db, "SELECT 1 FROM sqlite_master WHERE name = ?1") == SQLITE_OK &&
         lier_texte(requete.get(), 1, nom) == SQLITE_OK && sqlite3_step(requete.get()) == SQLITE_ROW;
}

enum class Forme {
  neuve,    // aucune de nos tables
  claire,   // la table plein texte garde elle-même le texte et les titres, sans version de schéma
  a_jour,   // la forme de ce programme (user_version 2)
  inconnue  // des tables de nos noms, d'une autre forme : rien à en tirer
};

Forme forme_base(sqlite3* db) {
  Instruction requete;
  if (requete.preparer(db, "SELECT user_version FROM pragma_user_version") != SQLITE_OK ||
      sqlite3_step(requete.get()) != SQLITE_ROW)
    return Forme::inconnue;
  if (sqlite3_column_int(requete.get(), 0) >= 2) return Forme::a_jour;
  bool aucune = true;
  for (const char* nom : {"art", "codes", "nums", "textes", "titres", "contenu"}) aucune = aucune && !existe(db, nom);
  if (aucune) return Forme::neuve;
  // `codes` et `nums` absentes sont recréées vides ; présentes, elles doivent avoir leurs colonnes.
  const std::string c = colonnes(db, "codes"), n = colonnes(db, "nums");
  if (colonnes(db, "art") == "slug,i,num,texte,titres" && existe(db, "art_content") && !existe(db, "textes") &&
      !existe(db, "titres") && !existe(db, "contenu") && (c.empty() || c == "slug,version") &&
      (n.empty() || n == "slug,i,num"))
    return Forme::claire;
  return Forme::inconnue;
}

// Une base de la forme claire garde ses versions : ses lignes passent dans les tables de ce
// programme, la table plein texte d'avant part ensuite. La page n'a rien à réindexer.
Statut reprendre_forme_claire(sqlite3* db) {
  int r = sqlite3_exec(db, "ALTER TABLE art RENAME TO art_claire;", nullptr, nullptr, nullptr);
  if (r == SQLITE_OK) r = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  Statut s = reprendre_lignes_claires(db, "art_claire");
  if (!s.est_ok()) return s;
  r = sqlite3_exec(db, "DROP TABLE art_claire;", nullptr, nullptr, nullptr);
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  return Statut::ok();
}

// Une base de nos noms dont rien ne peut être lu : ses objets partent, et plus aucune version n'est
// notée, si bien que la page réindexe ses codes (et le dit). L'index n'est qu'un reflet des codes.
Statut oter_forme_inconnue(sqlite3* db) {
  for (const char* nom : {"contenu", "art", "textes", "titres", "nums", "codes", "nums_num"}) {
    std::string type;
    {
      Instruction requete;
      int r = requete.preparer(db, "SELECT type FROM sqlite_master WHERE name = ?1");
      if (r == SQLITE_OK) r = lier_texte(requete.get(), 1, nom);
      if (r == SQLITE_OK) r = sqlite3_step(requete.get());
      if (r == SQLITE_DONE) continue;
      if (r != SQLITE_ROW) return Statut::erreur(erreur_texte(db, r));
      type = colonne_texte(requete.get(), 0).value_or("");
    }
    const std::string sql = std::string(type == "view"    ? "DROP VIEW \""
                                        : type == "index" ? "DROP INDEX \""
                                                          : "DROP TABLE \"") +
                            nom + "\"";
    const int r = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  }
  return Statut::ok();
}

}  // namespace

namespace {
std::mutex s_mutex_gardees;
std::map<sqlite3*, std::vector<sqlite3_stmt*>> s_gardees;
}  // namespace

void noter_gardee(sqlite3* db, sqlite3_stmt* st) {
  std::lock_guard<std::mutex> garde(s_mutex_gardees);
  s_gardees[db].push_back(st);
}

void finaliser_gardees(sqlite3* db) {
  std::vector<sqlite3_stmt*> liste;
  {
    std::lock_guard<std::mutex> garde(s_mutex_gardees);
    auto it = s_gardees.find(db);
    if (it == s_gardees.end()) return;
    liste = std::move(it->second);
    s_gardees.erase(it);
  }
  for (sqlite3_stmt* st : liste) sqlite3_finalize(st);
}

std::optional<std::string> colonne_texte(sqlite3_stmt* st, int colonne) {
  if (sqlite3_column_type(st, colonne) != SQLITE_TEXT) return std::nullopt;
  const auto* octets = reinterpret_cast<const char*>(sqlite3_column_text(st, colonne));
  std::string texte(octets ? octets : "", static_cast<std::size_t>(sqlite3_column_bytes(st, colonne)));
  if (premiere_faute_utf8(texte)) return std::nullopt;
  return texte;
}

std::string erreur_texte(sqlite3* db, int code) {
  const char* message = db ? sqlite3_errmsg(db) : nullptr;
  if (message && *message) return message;
  return "Error code " + std::to_string(code) + ": " + sqlite3_errstr(code);
}

BaseCodes::BaseCodes(plateforme::Fichiers& fichiers, std::function<Resultat<Chemin>()> dossier_donnees)
    : fichiers_(fichiers), dossier_donnees_(std::move(dossier_donnees)) {}

BaseCodes::~BaseCodes() {
  Verrou* v = emplacement_.load();
  if (v) {
    finaliser_gardees(v->db);
    sqlite3_close_v2(v->db);
    delete v;
  }
}

Statut creer_schema(sqlite3* db, bool* reconstruite) {
  if (reconstruite) *reconstruite = false;
  Statut fonctions = installer_fonctions(db);
  if (!fonctions.est_ok()) return fonctions;
  int r = sqlite3_exec(db, kJournal, nullptr, nullptr, nullptr);
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  if (forme_base(db) == Forme::a_jour) {
    r = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    return r == SQLITE_OK ? Statut::ok() : Statut::erreur(erreur_texte(db, r));
  }
  // Création ou reprise : une seule connexion à la fois, la forme relue sous le verrou d'écriture
  // (deux premières ouvertures simultanées ne se gênent pas), tout ou rien.
  r = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  const Forme forme = forme_base(db);
  Statut s = Statut::ok();
  if (forme == Forme::claire) s = reprendre_forme_claire(db);
  if (forme == Forme::inconnue) s = oter_forme_inconnue(db);
  if (s.est_ok()) {
    r = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (r == SQLITE_OK) r = sqlite3_exec(db, "PRAGMA user_version = 2; COMMIT", nullptr, nullptr, nullptr);
    if (r != SQLITE_OK) s = Statut::erreur(erreur_texte(db, r));
  }
  if (!s.est_ok()) {
    if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return s;
  }
  // Le texte en clair d'avant rend sa place au fichier ; faute de place pour le faire, la base
  // reprise sert telle quelle.
  if (forme != Forme::neuve && forme != Forme::a_jour) sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
  if (reconstruite) *reconstruite = forme == Forme::inconnue;
  return Statut::ok();
}

Resultat<BaseCodes::Verrou*> BaseCodes::ouvrir() {
  if (Verrou* v = emplacement_.load(std::memory_order_acquire)) return v;
  auto dossier = dossier_donnees_();
  if (!dossier.est_ok()) return dossier.statut();
  Statut cree = fichiers_.creer_dossier(dossier.valeur());
  if (!cree.est_ok()) return cree;

  const std::string chemin = (dossier.valeur() / "codes.sqlite").string();
  sqlite3* db = nullptr;
  int r = sqlite3_open_v2(
      chemin.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
      nullptr);
  if (r != SQLITE_OK) {
    std::string texte = erreur_texte(db, r);
    if ((r & 0xFF) == SQLITE_CANTOPEN) texte += ": " + chemin;
    sqlite3_close_v2(db);
    return Statut::erreur(texte);
  }
  sqlite3_busy_timeout(db, 5000);
  bool reconstruite = false;
  Statut schema = creer_schema(db, &reconstruite);
  if (!schema.est_ok()) {
    sqlite3_close_v2(db);
    return schema;
  }
  if (reconstruite) reconstruite_ = true;
  auto nouveau = std::make_unique<Verrou>();
  nouveau->db = db;
  Verrou* attendu = nullptr;
  if (emplacement_.compare_exchange_strong(attendu, nouveau.get(), std::memory_order_acq_rel)) {
    return nouveau.release();
  }
  // Un autre fil a rempli l'emplacement entre-temps : sa connexion est la seule qu'on garde.
  sqlite3_close_v2(db);
  return attendu;
}

Statut BaseCodes::utiliser(const std::function<Statut(sqlite3*)>& travail) {
  auto ouvert = ouvrir();
  if (!ouvert.est_ok()) return ouvert.statut();
  Verrou& v = *ouvert.valeur();
  std::lock_guard<std::mutex> garde(v.mutex);
  return executer(v, travail);
}

std::optional<Statut> BaseCodes::essayer(const std::function<Statut(sqlite3*)>& travail) {
  auto ouvert = ouvrir();
  if (!ouvert.est_ok()) return ouvert.statut();
  Verrou& v = *ouvert.valeur();
  std::unique_lock<std::mutex> garde(v.mutex, std::try_to_lock);
  if (!garde.owns_lock()) return std::nullopt;
  return executer(v, travail);
}

Statut BaseCodes::executer(Verrou& v, const std::function<Statut(sqlite3*)>& travail) {
  if (v.echoue) return Statut::erreur("base occupée");
  try {
    return travail(v.db);
  } catch (const std::exception& e) {
    v.echoue = true;
    return Statut::erreur(std::string("la tâche de l'index a échoué : ") + e.what());
  } catch (...) {
    v.echoue = true;
    return Statut::erreur("la tâche de l'index a échoué");
  }
}

std::optional<std::map<std::string, std::string>> BaseCodes::versions_validees() const {
  std::lock_guard<std::mutex> garde(mutex_versions_);
  return versions_;
}

void BaseCodes::noter_versions(std::map<std::string, std::string> versions) {
  std::lock_guard<std::mutex> garde(mutex_versions_);
  versions_ = std::move(versions);
}

void BaseCodes::noter_version(const std::string& slug, const std::string& version) {
  std::lock_guard<std::mutex> garde(mutex_versions_);
  // Sans lecture complète d'abord, une seule version ferait croire les autres codes absents.
  if (versions_) (*versions_)[slug] = version;
}

Resultat<std::map<std::string, std::string>> etat_index(BaseCodes& base) {
  std::map<std::string, std::string> versions;
  auto lire = [&](sqlite3* db) {
    versions.clear();
    Instruction requete;
    int r = requete.preparer(db, "SELECT slug, version FROM codes");
    if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
    while (sqlite3_step(requete.get()) == SQLITE_ROW) {
      auto slug = colonne_texte(requete.get(), 0);
      auto version = colonne_texte(requete.get(), 1);
      if (slug && version) versions[*slug] = *version;
    }
    base.noter_versions(versions);
    return Statut::ok();
  };
  // Une indexation tient le verrou : les versions validées sont ce que la base montre à tout
  // autre lecteur pendant ce temps ; inutile de faire attendre l'appelant.
  std::optional<Statut> s = base.essayer(lire);
  if (!s) {
    if (auto validees = base.versions_validees()) return *validees;
    s = base.utiliser(lire);
  }
  if (!s->est_ok()) return *s;
  return versions;
}

}  // namespace ordalis::codes
