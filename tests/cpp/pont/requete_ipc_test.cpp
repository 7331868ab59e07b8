/*
 * Follows a request from the page through the transport to a command and back. The origin, method,
 * size, nesting and content type decide whether it becomes a call, the table picks the command,
 * and the result is turned into a status, a type and a body. A bench registers an echo for every
 * command name, so the tests can read exactly what was delivered and count how many commands ran.
 * That count matters as much as the status, since a refused request must not run anything.
 */
#include "pont/requete_ipc.h"

#include <gtest/gtest.h>

namespace ordalis::pont {
namespace {

// Runs the work inside lancer, so the reply has already been given when the request function
// returns and the tests need no waiting.
class ExecuteurSurPlace : public Executeur {
 public:
  bool lancer(std::function<void()> travail) override {
    travail();
    return true;
  }
};

// Builds a valid POST from the window by default, so each test changes just the part it is about.
// An empty type or origin leaves the header out altogether instead of sending it empty.
RequeteIpc requete(std::string chemin, std::optional<std::string> corps, std::string type = "application/json",
                   std::string origine = "ordalis://localhost") {
  RequeteIpc r;
  r.methode = "POST";
  r.chemin = std::move(chemin);
  r.corps = std::move(corps);
  if (!type.empty()) r.entetes["content-type"] = type;
  if (!origine.empty()) r.entetes["origin"] = origine;
  r.depuis_fenetre = true;
  return r;
}

// Une table où chaque commande branchée renvoie ce qu'elle a reçu, pour voir ce que le transport livre.
struct Banc {
  TableCommandes table;
  ExecuteurSurPlace executeur;
  int executions = 0;
  // The registered functions keep this pointer to count executions, so a bench must stay where it
  // was built for as long as its table is used.
  Banc() {
    for (auto nom : noms_des_commandes()) {
      (void)table.enregistrer(nom, [this](const Appel& a) -> Reponse {
        ++executions;
        JsonOrdonne vu;
        vu["commande"] = a.commande;
        // Goes through text to convert from one JSON type to the other. The keys of the echo are
        // always written in the same order, which lets the tests compare whole strings.
        vu["arguments"] = a.arguments ? JsonOrdonne::parse(a.arguments->dump()) : JsonOrdonne();
        vu["corps"] = a.corps ? JsonOrdonne(a.corps->size()) : JsonOrdonne();  // sa taille en octets
        vu["x-nom"] = lire_entete(a, "x-nom") ? JsonOrdonne(*lire_entete(a, "x-nom")) : JsonOrdonne();
        return vu;
      });
    }
  }
  // Relies on the executor running in place: rendu is filled before it is read. Counting the calls
  // catches a request answered twice, which the last stored reply alone would hide.
  ReponseIpc traiter(RequeteIpc r) {
    std::optional<ReponseIpc> rendu;
    int fois = 0;
    traiter_requete_ipc(table, executeur, std::move(r), [&](ReponseIpc ri) {
      ++fois;
      rendu = std::move(ri);
    });
    EXPECT_EQ(fois, 1);
    return *rendu;
  }
};

TEST(RequeteIpc, OrigineEtrangereRefuseeRienNeSExecute) {
  Banc banc;
  // The origin must match exactly: a trailing slash, a longer host, other letter case and the text
  // "null" all fail. The last, empty entry sends no origin header, and that is refused too.
  for (const char* origine : {"http://127.0.0.1:8080", "ordalis://localhost/", "ordalis://localhost.evil",
                              "null", "ORDALIS://localhost", "ordalis://autre", ""}) {
    ReponseIpc r = banc.traiter(requete("/maj_active", "{}", "application/json", origine));
    EXPECT_EQ(r.statut, 403) << origine;
    EXPECT_FALSE(r.autoriser_origine) << origine;
  }
  EXPECT_EQ(banc.executions, 0);
}

TEST(RequeteIpc, ArgumentsCorpsEtEntetesRestentDistincts) {
  Banc banc;
  struct Cas { RequeteIpc requete; int statut; std::string vu; };
  RequeteIpc avec_nom = requete("/enregistrer", std::string("\0\x01\xff", 3), "application/octet-stream");
  avec_nom.entetes["x-nom"] = "D%C3%A9cision.pdf";
  // The content type chooses the form: JSON fills the arguments and leaves the body null, raw
  // bytes do the reverse. The path is percent-decoded before the lookup, so "maj%5Factive" finds
  // maj_active, but the x-nom header stays encoded for the command to decode. Cut-off JSON,
  // text/plain and a missing type end in 400.
  const Cas cas[] = {
      {requete("/ouvrir_lien", R"({"url":"https://x.fr","y":1})"), 200,
       R"({"commande":"ouvrir_lien","arguments":{"url":"https://x.fr","y":1},"corps":null,"x-nom":null})"},
      {avec_nom, 200, R"({"commande":"enregistrer","arguments":null,"corps":3,"x-nom":"D%C3%A9cision.pdf"})"},
      // WebKit ne donne aucun corps pour un Uint8Array vide : c'est un corps brut vide.
      {requete("/copie_ecrire", std::nullopt, "application/octet-stream"), 200,
       R"({"commande":"copie_ecrire","arguments":null,"corps":0,"x-nom":null})"},
      {requete("/maj%5Factive", "{}"), 200,
       R"({"commande":"maj_active","arguments":{},"corps":null,"x-nom":null})"},
      {requete("/codes_chercher", "{\"q\":", "application/json; charset=utf-8"), 400, ""},
      {requete("/codes_chercher", "{}", "text/plain"), 400, ""},
      {requete("/codes_chercher", "{}", ""), 400, ""},
  };
  for (const Cas& c : cas) {
    ReponseIpc r = banc.traiter(c.requete);
    EXPECT_EQ(r.statut, c.statut) << c.requete.chemin << " " << r.corps;
    // An empty expected echo means that just the status is checked.
    if (!c.vu.empty()) {
      EXPECT_EQ(r.corps, c.vu);
    }
  }
  // Octets bruts (NUL compris) et en-tête arrivent intacts, l'en-tête non décodé.
  Resultat<Appel> lu = lire_requete_ipc(avec_nom);
  ASSERT_TRUE(lu.est_ok());
  EXPECT_EQ(*lu.valeur().corps, std::string("\0\x01\xff", 3));
  EXPECT_FALSE(lu.valeur().arguments.has_value());
  EXPECT_EQ(lire_entete(lu.valeur(), "x-nom").value_or(""), "D%C3%A9cision.pdf");
}

TEST(RequeteIpc, NomsHorsTableEtMethode) {
  Banc banc;
  struct Cas { std::string chemin; int statut; std::string texte; };
  // One leading slash is removed and the rest is decoded without trimming or splitting, so "%20"
  // leaves a trailing space and "maj_active/x" remains a single unknown name.
  const Cas cas[] = {
      {"/Imprimer", 404, "commande inconnue : « Imprimer »"},
      {"/imprimer%20", 404, "commande inconnue : « imprimer  »"},
      {"/", 404, "commande inconnue : «  »"},
      {"/maj_active/x", 404, "commande inconnue : « maj_active/x »"},
  };
  for (const Cas& c : cas) {
    ReponseIpc r = banc.traiter(requete(c.chemin, "{}"));
    EXPECT_EQ(r.statut, c.statut) << c.chemin;
    EXPECT_EQ(r.corps, c.texte) << c.chemin;
    EXPECT_EQ(r.type, "text/plain; charset=utf-8");
  }
  RequeteIpc get = requete("/maj_active", std::nullopt);
  get.methode = "GET";
  EXPECT_EQ(banc.traiter(get).statut, 400);
  EXPECT_EQ(banc.executions, 0);
}

// Puts all the openings before all the closings: 2 levels give "[[]]". With an object opening the
// innermost value is missing, as in {"a":{"a":}}, so the text is not valid JSON and an error about
// nesting shows that depth is judged before parsing.
std::string imbrique(std::size_t niveaux, const std::string& ouvre = "[", const std::string& ferme = "]") {
  std::string t;
  for (std::size_t i = 0; i < niveaux; ++i) t += ouvre;
  for (std::size_t i = 0; i < niveaux; ++i) t += ferme;
  return t;
}

// Un corps imbriqué à 50 000 niveaux faisait tomber le programme (une commande réécrit ses arguments
// par récursion) : il est refusé avant toute analyse, pour chaque commande, sans rien exécuter. Ici
// 10 000 niveaux, pour tenir sous la borne de corps des arguments nommés (64 Kio).
TEST(RequeteIpc, ArgumentsTropImbriquesRefusesPourToutesLesCommandes) {
  Banc banc;
  const std::string tableaux = imbrique(10000);
  // Five characters to open and one to close make 60,000 bytes for 10,000 levels, 60,006 with the
  // outer object. That is under 65,536, so the size limit does not answer in place of the nesting
  // limit.
  const std::string objets = "{\"q\":" + imbrique(10000, "{\"a\":", "}") + "}";
  for (auto nom : noms_des_commandes()) {
    for (const std::string* corps : {&tableaux, &objets}) {
      ReponseIpc r = banc.traiter(requete("/" + std::string(nom), *corps));
      EXPECT_EQ(r.statut, 400) << nom;
      EXPECT_EQ(r.corps, "commande « " + std::string(nom) + " » : arguments JSON trop imbriqués (plus de 128 niveaux)");
    }
  }
  EXPECT_EQ(banc.executions, 0);
  // La borne elle-même passe ; les crochets d'une chaîne, échappée ou non, ne comptent pas.
  EXPECT_EQ(banc.traiter(requete("/maj_active", "{\"a\":" + imbrique(127) + "}")).statut, 200);
  // The outer object counts as a level: 127 arrays inside it make 128 and pass, 128 make 129 and
  // are refused.
  EXPECT_EQ(banc.traiter(requete("/maj_active", "{\"a\":" + imbrique(128) + "}")).statut, 400);
  // The string begins with an escaped quote. A scan that took it for the end of the string would
  // count the 500 brackets after it and refuse the request.
  const std::string chaine = "{\"q\":\"\\\"" + std::string(500, '[') + "\"}";
  ReponseIpc r = banc.traiter(requete("/codes_chercher", chaine));
  EXPECT_EQ(r.statut, 200) << r.corps;
  // Two runs: the request at exactly 128 levels and this one.
  EXPECT_EQ(banc.executions, 2);
}

TEST(RequeteIpc, CorpsAuDelaDeLaBorneRefuse) {
  Banc banc;
  // Passes its own small limit in place of the default, so the edge can be tested with a few
  // bytes.
  auto traiter = [&](RequeteIpc r, std::uint64_t borne) {
    std::optional<ReponseIpc> rendu;
    traiter_requete_ipc(banc.table, banc.executeur, std::move(r), [&](ReponseIpc ri) { rendu = std::move(ri); }, borne);
    return *rendu;
  };
  const std::string seize(16, 'x');
  EXPECT_EQ(traiter(requete("/copie_ecrire", seize, "application/octet-stream"), 16).statut, 200);
  // This body is exactly 22 bytes and passes, since the limit itself is allowed; the "ab.fr"
  // version below is 23 and is refused.
  EXPECT_EQ(traiter(requete("/ouvrir_lien", R"({"url":"https://a.fr"})"), 22).statut, 200);
  ReponseIpc brut = traiter(requete("/copie_ecrire", seize + "x", "application/octet-stream"), 16);
  EXPECT_EQ(brut.statut, 400);
  EXPECT_EQ(brut.corps, "commande « copie_ecrire » : corps de la requête trop volumineux (plus de 16 octets)");
  ReponseIpc json = traiter(requete("/ouvrir_lien", R"({"url":"https://ab.fr"})"), 22);
  EXPECT_EQ(json.statut, 400);
  EXPECT_EQ(json.corps, "commande « ouvrir_lien » : corps de la requête trop volumineux (plus de 22 octets)");
  EXPECT_EQ(banc.executions, 2);
  // Le transport a cessé de lire au-delà de la borne réelle : le reste n'est jamais vu.
  RequeteIpc tronquee = requete("/copie_ecrire", "", "application/octet-stream");
  // The body is empty, so the flag alone must cause the refusal; otherwise a cut-off body would be
  // saved as if it were complete.
  tronquee.corps_tronque = true;
  ReponseIpc r = banc.traiter(std::move(tronquee));
  EXPECT_EQ(r.statut, 400);
  EXPECT_EQ(r.corps, "commande « copie_ecrire » : corps de la requête trop volumineux (plus de 4 Mio)");
  EXPECT_EQ(banc.executions, 2);
}

// Chaque commande a sa borne, juste au-dessus de son plus gros corps réel ; le transport ne lit pas
// au-delà, et hors table rien n'est lu.
TEST(RequeteIpc, BorneDeChaqueCommande) {
  struct Cas { const char* chemin; std::uint64_t borne; };
  // Limits are a round size plus a margin of 64 KiB, or 64 KiB alone for commands with small
  // arguments. "%69" decodes to "i", so an encoded path gets the same limit as the plain one, and
  // an unknown name gets 0.
  const Cas cas[] = {
      {"/copie_ecrire", (4u << 20) + (64u << 10)},     {"/codes_indexer", (64u << 20) + (64u << 10)},
      {"/ouvrir_lien", 64u << 10},                     {"/secret_ecrire", 64u << 10},
      {"/codes_%69ndexer", (64u << 20) + (64u << 10)}, {"/inconnue", 0},
      {"/enregistrer", kCorpsPontMax},
  };
  for (const Cas& c : cas) EXPECT_EQ(corps_max_du_chemin(c.chemin), c.borne) << c.chemin;
  Banc banc;
  // Gives no limit, so the one belonging to the command applies.
  const auto traiter = [&](const char* chemin, std::string corps) {
    std::optional<ReponseIpc> rendu;
    traiter_requete_ipc(banc.table, banc.executeur, requete(chemin, std::move(corps), "application/octet-stream"),
                        [&](ReponseIpc ri) { rendu = std::move(ri); });
    return *rendu;
  };
  // Un code de 65 Mio n'est pas lu par l'indexation ; 64 Mio passent.
  ReponseIpc gros = traiter("/codes_indexer", std::string((65u << 20), '{'));
  EXPECT_EQ(gros.statut, 400);
  EXPECT_EQ(gros.corps, "commande « codes_indexer » : corps de la requête trop volumineux (plus de 64 Mio)");
  EXPECT_EQ(banc.executions, 0);
  EXPECT_EQ(traiter("/copie_ecrire", std::string(4u << 20, 'x')).statut, 200);
  // A single byte already exceeds the limit of 0 for an unknown name, yet the answer is 404: the
  // name is judged before the size.
  EXPECT_EQ(traiter("/inconnue", "x").statut, 404);
}

TEST(RequeteIpc, MiseEnFormeDesReponses) {
  ReponseIpc ok = reponse_ipc(JsonOrdonne(true));
  EXPECT_EQ(ok.statut, 200);
  EXPECT_EQ(ok.corps, "true");
  EXPECT_EQ(ok.type, "application/json");
  EXPECT_EQ(reponse_ipc(JsonOrdonne(nullptr)).corps, "null");
  // Keys must come out in the order they were added; sorted by name, "externe" would come first.
  JsonOrdonne ordre;
  ordre["interne"] = true;
  ordre["externe"] = "aucun";
  EXPECT_EQ(reponse_ipc(ordre).corps, R"({"interne":true,"externe":"aucun"})");
  ReponseIpc erreur = reponse_ipc(Statut::erreur("nom de copie invalide"));
  EXPECT_EQ(erreur.statut, 400);
  EXPECT_EQ(erreur.corps, "nom de copie invalide");
  // Un texte qui n'est pas de l'UTF-8 : l'erreur de l'écrivain JSON, pas une réponse tronquée.
  ReponseIpc illisible = reponse_ipc(JsonOrdonne(std::string("a\xff")));
  EXPECT_EQ(illisible.statut, 400);
  EXPECT_NE(illisible.corps.find("UTF-8"), std::string::npos) << illisible.corps;
}

}  // namespace
}  // namespace ordalis::pont
