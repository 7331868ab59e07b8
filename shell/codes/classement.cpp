#include "codes/classement.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "codes/base.h"
#include "codes/instruction.h"

namespace ordalis::codes {
namespace {

// Longueur (en jetons, toutes colonnes) et slug de chaque ligne de `art`, par rowid croissant.
struct Longueurs {
  sqlite3* db = nullptr;
  sqlite3_int64 changements = -1;  // sqlite3_total_changes64 au chargement
  sqlite3_int64 version = -1;      // PRAGMA data_version au chargement
  std::vector<sqlite3_int64> ids;
  std::vector<int> tailles;
  std::vector<std::uint32_t> codes;  // indice dans slugs ; kSansSlug : à lire dans le contenu
  std::vector<std::string> slugs;
};
constexpr std::uint32_t kSansSlug = UINT32_MAX;

sqlite3_int64 version_donnees(sqlite3* db) {
  Instruction pragma;
  if (pragma.preparer(db, "PRAGMA data_version") != SQLITE_OK || sqlite3_step(pragma.get()) != SQLITE_ROW) return -2;
  return sqlite3_column_int64(pragma.get(), 0);
}

// Le varint de SQLite (celui des tailles de art_docsize) ; 0 si le blob s'arrête avant sa fin.
int lire_varint(const unsigned char* p, const unsigned char* fin, std::uint64_t& v) {
  v = 0;
  for (int k = 0; k < 9; ++k) {
    if (p + k >= fin) return 0;
    if (k == 8) {
      v = (v << 8) | p[k];
      return 9;
    }
    v = (v << 7) | (p[k] & 0x7F);
    if ((p[k] & 0x80) == 0) return k + 1;
  }
  return 0;
}

// La somme des tailles de colonnes d'un blob de art_docsize, comme FTS5 la décode ; nullopt pour un
// blob qui n'a pas exactement `colonnes` tailles (FTS5 le dirait corrompu : il le dira lui-même).
std::optional<int> somme_tailles(const void* blob, int octets, int colonnes) {
  const auto* p = static_cast<const unsigned char*>(blob);
  const unsigned char* fin = p + octets;
  std::uint32_t somme = 0;
  for (int c = 0; c < colonnes; ++c) {
    std::uint64_t v;
    int n = lire_varint(p, fin, v);
    if (n == 0) return std::nullopt;
    p += n;
    somme += static_cast<std::uint32_t>(v);  // FTS5 lit chaque taille sur 32 bits
  }
  if (p != fin) return std::nullopt;
  return static_cast<int>(somme);
}

void recharger(Longueurs& l) {
  l.ids.clear();
  l.tailles.clear();
  l.codes.clear();
  l.slugs.clear();
  // Le slug vient de `nums`, écrite avec `textes` sous le même rowid et le même slug : bien plus
  // petite que le contenu, elle se lit vite. Deux lectures dans l'ordre des rowid, jointes ici.
  Instruction tailles, nums;
  if (tailles.preparer(l.db, "SELECT id, sz FROM art_docsize ORDER BY id") != SQLITE_OK ||
      nums.preparer(l.db, "SELECT rowid, slug FROM nums ORDER BY rowid") != SQLITE_OK)
    return;  // pas encore de table : chaque ligne passera par FTS5
  bool num_lu = sqlite3_step(nums.get()) == SQLITE_ROW;
  while (sqlite3_step(tailles.get()) == SQLITE_ROW) {
    const sqlite3_int64 id = sqlite3_column_int64(tailles.get(), 0);
    auto taille = somme_tailles(sqlite3_column_blob(tailles.get(), 1), sqlite3_column_bytes(tailles.get(), 1), 5);
    if (!taille) continue;
    while (num_lu && sqlite3_column_int64(nums.get(), 0) < id) num_lu = sqlite3_step(nums.get()) == SQLITE_ROW;
    std::uint32_t code = kSansSlug;
    sqlite3_stmt* n = nums.get();
    if (num_lu && sqlite3_column_int64(n, 0) == id && sqlite3_column_type(n, 1) == SQLITE_TEXT) {
      std::string_view slug(reinterpret_cast<const char*>(sqlite3_column_text(n, 1)),
                            static_cast<std::size_t>(sqlite3_column_bytes(n, 1)));
      if (!l.slugs.empty() && l.slugs.back() == slug) {
        code = static_cast<std::uint32_t>(l.slugs.size() - 1);
      } else {
        auto it = std::find(l.slugs.begin(), l.slugs.end(), slug);
        if (it == l.slugs.end()) it = l.slugs.insert(l.slugs.end(), std::string(slug));
        code = static_cast<std::uint32_t>(it - l.slugs.begin());
      }
    }
    l.ids.push_back(id);
    l.tailles.push_back(*taille);
    l.codes.push_back(code);
  }
}

// Relit la table quand la base a changé depuis son chargement : par cette connexion
// (total_changes) ou par une autre (data_version). Appelé au début de chaque requête.
void mettre_a_jour(Longueurs& l) {
  const sqlite3_int64 changements = sqlite3_total_changes64(l.db);
  const sqlite3_int64 version = version_donnees(l.db);
  if (changements == l.changements && version == l.version) return;
  recharger(l);
  l.changements = changements;
  l.version = version;
}

// La position de la ligne courante dans la table, ou -1.
std::ptrdiff_t position(const Longueurs& l, sqlite3_int64 id) {
  auto it = std::lower_bound(l.ids.begin(), l.ids.end(), id);
  if (it == l.ids.end() || *it != id) return -1;
  return it - l.ids.begin();
}

// Ce que bm25 calcule une fois par requête : la longueur moyenne et l'IDF de chaque phrase.
struct DonneesRequete {
  double avgdl = 0;
  std::vector<double> idf, freq;
};

int compter(const Fts5ExtensionApi*, Fts5Context*, void* n) {
  ++*static_cast<sqlite3_int64*>(n);
  return SQLITE_OK;
}

int preparer_requete(const Fts5ExtensionApi* api, Fts5Context* fts, DonneesRequete** sortie) {
  auto* longueurs = static_cast<Longueurs*>(api->xUserData(fts));
  mettre_a_jour(*longueurs);
  auto d = std::make_unique<DonneesRequete>();
  const int phrases = api->xPhraseCount(fts);
  d->idf.assign(static_cast<std::size_t>(phrases), 0.0);
  d->freq.assign(static_cast<std::size_t>(phrases), 0.0);
  sqlite3_int64 lignes = 0, jetons = 0;
  int rc = api->xRowCount(fts, &lignes);
  if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &jetons);
  if (rc == SQLITE_OK) d->avgdl = static_cast<double>(jetons) / static_cast<double>(lignes);
  for (int i = 0; rc == SQLITE_OK && i < phrases; ++i) {
    sqlite3_int64 touches = 0;
    rc = api->xQueryPhrase(fts, i, &touches, compter);
    if (rc == SQLITE_OK) {
      double idf = std::log((lignes - touches + 0.5) / (touches + 0.5));
      if (idf <= 0.0) idf = 1e-6;
      d->idf[static_cast<std::size_t>(i)] = idf;
    }
  }
  if (rc != SQLITE_OK) return rc;
  *sortie = d.get();
  return api->xSetAuxdata(fts, d.release(), [](void* p) { delete static_cast<DonneesRequete*>(p); });
}

// Le calcul même de bm25 dans FTS5 (k1 = 1,2, b = 0,75, poids par colonne, IDF plancher 1e-6),
// opération pour opération, pour rendre le même double.
void bm25(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ctx, int n_val, sqlite3_value** val) {
  const double k1 = 1.2;
  const double b = 0.75;
  auto* d = static_cast<DonneesRequete*>(api->xGetAuxdata(fts, 0));
  int rc = d ? SQLITE_OK : preparer_requete(api, fts, &d);
  const sqlite3_int64 id = api->xRowid(fts);
  int n_inst = 0;
  if (rc == SQLITE_OK) {
    std::fill(d->freq.begin(), d->freq.end(), 0.0);
    rc = api->xInstCount(fts, &n_inst);
  }
  for (int i = 0; rc == SQLITE_OK && i < n_inst; ++i) {
    int phrase, colonne, decalage;
    rc = api->xInst(fts, i, &phrase, &colonne, &decalage);
    if (rc == SQLITE_OK) {
      double w = (n_val > colonne) ? sqlite3_value_double(val[colonne]) : 1.0;
      d->freq[static_cast<std::size_t>(phrase)] += w;
    }
  }
  double D = 0.0;
  if (rc == SQLITE_OK) {
    const auto* longueurs = static_cast<const Longueurs*>(api->xUserData(fts));
    std::ptrdiff_t k = position(*longueurs, id);
    int jetons = 0;
    if (k >= 0) jetons = longueurs->tailles[static_cast<std::size_t>(k)];
    else rc = api->xColumnSize(fts, -1, &jetons);
    D = static_cast<double>(jetons);
  }
  if (rc != SQLITE_OK) {
    sqlite3_result_error_code(ctx, rc);
    return;
  }
  double score = 0.0;
  for (std::size_t i = 0; i < d->idf.size(); ++i) {
    score += d->idf[i] * ((d->freq[i] * (k1 + 1.0)) / (d->freq[i] + k1 * (1 - b + b * D / d->avgdl)));
  }
  sqlite3_result_double(ctx, -1.0 * score);
}

void slug(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ctx, int, sqlite3_value**) {
  auto* longueurs = static_cast<Longueurs*>(api->xUserData(fts));
  if (api->xGetAuxdata(fts, 0) == nullptr) {
    mettre_a_jour(*longueurs);
    static int marque;
    int rc = api->xSetAuxdata(fts, &marque, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_result_error_code(ctx, rc);
      return;
    }
  }
  std::ptrdiff_t k = position(*longueurs, api->xRowid(fts));
  if (k >= 0 && longueurs->codes[static_cast<std::size_t>(k)] != kSansSlug) {
    const std::string& s = longueurs->slugs[longueurs->codes[static_cast<std::size_t>(k)]];
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return;
  }
  const char* texte = nullptr;
  int octets = 0;
  int rc = api->xColumnText(fts, 0, &texte, &octets);
  if (rc != SQLITE_OK) sqlite3_result_error_code(ctx, rc);
  else if (texte == nullptr) sqlite3_result_null(ctx);
  else sqlite3_result_text(ctx, texte, octets, SQLITE_TRANSIENT);
}

void texte_article(sqlite3_context* ctx, int, sqlite3_value** val) {
  if (sqlite3_value_type(val[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string_view blob(static_cast<const char*>(sqlite3_value_blob(val[0])),
                        static_cast<std::size_t>(sqlite3_value_bytes(val[0])));
  std::optional<std::string> texte = decompresser_texte(blob);
  if (!texte) {
    sqlite3_result_error(ctx, "texte d'article illisible", -1);
    return;
  }
  sqlite3_result_text64(ctx, texte->data(), texte->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

Resultat<fts5_api*> api_fts5(sqlite3* db) {
  fts5_api* api = nullptr;
  Instruction requete;
  int r = requete.preparer(db, "SELECT fts5(?1)");
  if (r == SQLITE_OK) r = sqlite3_bind_pointer(requete.get(), 1, &api, "fts5_api_ptr", nullptr);
  if (r == SQLITE_OK) r = sqlite3_step(requete.get());
  if (r != SQLITE_ROW && r != SQLITE_DONE) return Statut::erreur(erreur_texte(db, r));
  if (api == nullptr) return Statut::erreur("FTS5 indisponible");
  return api;
}

}  // namespace

std::string compresser_texte(std::string_view texte) {
  uLongf taille = compressBound(static_cast<uLong>(texte.size()));
  std::string blob(4 + taille, '\0');
  const auto n = static_cast<std::uint32_t>(texte.size());
  for (int k = 0; k < 4; ++k) blob[static_cast<std::size_t>(k)] = static_cast<char>((n >> (8 * k)) & 0xFF);
  if (compress2(reinterpret_cast<Bytef*>(blob.data() + 4), &taille, reinterpret_cast<const Bytef*>(texte.data()),
                static_cast<uLong>(texte.size()), 1) != Z_OK)
    throw std::runtime_error("compression d'un texte d'article impossible");
  blob.resize(4 + taille);
  return blob;
}

std::optional<std::string> decompresser_texte(std::string_view blob) {
  if (blob.size() < 4) return std::nullopt;
  std::uint32_t n = 0;
  for (int k = 0; k < 4; ++k) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(blob[static_cast<std::size_t>(k)])) << (8 * k);
  // Un flux zlib ne grossit pas plus de 1032 fois : au-delà, la longueur annoncée est fausse.
  if (n / 1032 > blob.size()) return std::nullopt;
  // Un flux par fil, remis à zéro d'un texte à l'autre : l'ouvrir coûterait plus que le texte.
  struct Flux {
    z_stream z{};
    bool pret = inflateInit(&z) == Z_OK;
    ~Flux() {
      if (pret) inflateEnd(&z);
    }
  };
  thread_local Flux flux;
  if (!flux.pret || inflateReset(&flux.z) != Z_OK) return std::nullopt;
  std::string texte(n, '\0');
  flux.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(blob.data() + 4));
  flux.z.avail_in = static_cast<uInt>(blob.size() - 4);
  flux.z.next_out = reinterpret_cast<Bytef*>(texte.data());
  flux.z.avail_out = n;
  if (inflate(&flux.z, Z_FINISH) != Z_STREAM_END || flux.z.avail_out != 0 || flux.z.avail_in != 0) return std::nullopt;
  return texte;
}

Statut installer_fonctions(sqlite3* db) {
  int r = sqlite3_create_function_v2(db, "ordalis_texte", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                     nullptr, texte_article, nullptr, nullptr, nullptr);
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  auto api = api_fts5(db);
  if (!api.est_ok()) return api.statut();
  auto* longueurs = new Longueurs;
  longueurs->db = db;
  r = api.valeur()->xCreateFunction(api.valeur(), "ordalis_bm25", longueurs, bm25,
                                    [](void* p) { delete static_cast<Longueurs*>(p); });
  if (r != SQLITE_OK) {
    delete longueurs;
    return Statut::erreur(erreur_texte(db, r));
  }
  r = api.valeur()->xCreateFunction(api.valeur(), "ordalis_slug", longueurs, slug, nullptr);
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  return Statut::ok();
}

}  // namespace ordalis::codes
