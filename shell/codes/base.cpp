#include "codes/base.h"

#include <sqlite3.h>

#include <system_error>

#include "codes/instruction.h"
#include "codes/utf8.h"

namespace ordalis::codes {
namespace {

constexpr const char* kSchema =
    "PRAGMA journal_mode = WAL;\n"
    "PRAGMA synchronous = NORMAL;\n"
    "CREATE TABLE IF NOT EXISTS codes (slug TEXT PRIMARY KEY, version TEXT NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS nums (slug TEXT NOT NULL, i INTEGER NOT NULL, num TEXT NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS nums_num ON nums(num);\n"
    "CREATE VIRTUAL TABLE IF NOT EXISTS art USING fts5(\n"
    "slug UNINDEXED, i UNINDEXED, num, texte, titres,\n"
    "tokenize = 'unicode61 remove_diacritics 2');";

}  // namespace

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

BaseCodes::BaseCodes(std::function<Resultat<Chemin>()> dossier_donnees)
    : dossier_donnees_(std::move(dossier_donnees)) {}

BaseCodes::~BaseCodes() {
  Verrou* v = emplacement_.load();
  if (v) {
    sqlite3_close_v2(v->db);
    delete v;
  }
}

Statut creer_schema(sqlite3* db) {
  const int r = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  return Statut::ok();
}

Resultat<BaseCodes::Verrou*> BaseCodes::ouvrir() {
  if (Verrou* v = emplacement_.load(std::memory_order_acquire)) return v;
  auto dossier = dossier_donnees_();
  if (!dossier.est_ok()) return dossier.statut();
  std::error_code ec;
  std::filesystem::create_directories(dossier.valeur(), ec);
  if (ec) return Statut::erreur(ec.message() + " (os error " + std::to_string(ec.value()) + ")");

  const std::string chemin = (dossier.valeur() / "codes.sqlite").string();
  sqlite3* db = nullptr;
  int r = sqlite3_open_v2(chemin.c_str(), &db,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
                              SQLITE_OPEN_EXRESCODE,
                          nullptr);
  if (r != SQLITE_OK) {
    std::string texte = erreur_texte(db, r);
    if ((r & 0xFF) == SQLITE_CANTOPEN) texte += ": " + chemin;
    sqlite3_close_v2(db);
    return Statut::erreur(texte);
  }
  sqlite3_busy_timeout(db, 5000);
  Statut schema = creer_schema(db);
  if (!schema.est_ok()) {
    sqlite3_close_v2(db);
    return schema;
  }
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
