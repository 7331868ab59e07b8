#!/usr/bin/env python3
"""Écrit les graines des corpus de fuzzing (tests/fuzz/corpus/<cible>/) à partir des cas des essais
et d'un pack livré réduit. Relancer après avoir changé une graine ; les fichiers sont suivis."""
import gzip, json, os, struct, sys

RACINE = os.path.dirname(os.path.abspath(__file__))
PROJET = os.path.dirname(os.path.dirname(RACINE))
APP = b"ordalis://localhost"


def ecrire(cible, nom, octets):
    dossier = os.path.join(RACINE, "corpus", cible)
    os.makedirs(dossier, exist_ok=True)
    with open(os.path.join(dossier, nom), "wb") as f:
        f.write(octets if isinstance(octets, bytes) else octets.encode())


# Un vrai pack, réduit à quelques sections et articles pour garder les entrées petites.
with gzip.open(os.path.join(PROJET, "resources/bibliotheque/code-des-relations-entre-le-public-et-l-administration.json.gz")) as f:
    pack = json.load(f)
pack["sections"] = pack["sections"][:6]
pack["articles"] = pack["articles"][:4]
PETIT = json.dumps(pack, ensure_ascii=False, separators=(",", ":")).encode()
ESSAI = (b'{"slug":"t","version":"2026-01-01","sections":[["A",-1],["B",0],["C",1],["",1]],'
         b'"articles":[["Article L. 1235-3","x",null,null,2],["2","y",null,null,3],null,["5","z",null,null,3.0]]}')
TABLEAU = b'["t","1",[["A",-1]],[["1","texte",null,null,0]]]'

for nom, methode, adresse, origine, corps in [
    ("ping", b"GET", b"/ping", APP, b""),
    ("all", b"GET", b"ordalis-data://localhost/all#x", APP, b""),
    ("get", b"GET", b"/get?k=%C3%A9t%C3%A9&k=b", APP, b""),
    ("set", b"POST", b"/set?x=1&k=sj_base", APP, '{"litiges":[{"date":"2026-01-02"}]}'.encode()),
    ("del", b"POST", b"/del?k=a", APP, b""),
    ("clear", b"POST", b"/clear", APP, b""),
    ("import", b"POST", b"/import", APP, b'{"a":"1","b":"\\ud83d\\ude00"}'),
    ("options", b"OPTIONS", b"/set", APP, b""),
    ("etranger", b"GET", b"/all", b"http://127.0.0.1:8080", b""),
    ("message", b"set", b"cle", b"-", b"Jvaleur"),
]:
    ecrire("magasin_protocole", nom, b"\n".join([methode, adresse, origine, corps]))

for nom, octets in [
    ("simple", b"a.v\n1"),
    ("code", b"%C3%A9t%C3%A9.v\n{\"x\":1}"),
    ("vide", b".v\n"),
    ("longue", ("0" * 64 + ".vl\n" + "%C3%A9" * 60 + "\nvaleur").encode()),
    ("tmp", b"a.v.tmp\nx"),
]:
    ecrire("magasin_entree", nom, octets)

ENTETES = b"origin: ordalis://localhost\ncontent-type: application/json"
BRUT = b"origin: ordalis://localhost\ncontent-type: application/octet-stream"
for nom, tete, corps in [
    ("maj_active", b"/maj_active\n" + ENTETES, b"{}"),
    ("ouvrir_lien", b"/ouvrir_lien\n" + ENTETES, b'{"url":"https://www.legifrance.gouv.fr"}'),
    ("enregistrer", b"/enregistrer\n" + BRUT + b"\nx-nom: D%C3%A9cision.pdf", b"%PDF-1.4"),
    ("copie_ecrire", b"/copie_ecrire\n" + BRUT + b"\nx-nom: ordalis-auto-2026-01-02.json", b'{"format":"ordalis-sauvegarde"}'),
    ("copies_lister", b"/copies_lister\n" + ENTETES, b"{}"),
    ("copie_lire", b"/copie_lire\n" + ENTETES, b'{"nom":"ordalis-auto-2026-01-02.json"}'),
    ("dossier_externe", b"/dossier_externe\n" + ENTETES, b"{}"),
    ("secret_ecrire", b"/secret_ecrire\n" + ENTETES, b'{"compte":"cles-ia","valeur":"{\\"a\\":1}"}'),
    ("secret_lire", b"/secret_lire\n" + ENTETES, b'{"compte":"mdp-copies"}'),
    ("maj_verifier", b"/maj%5Fverifier\n" + ENTETES + b"; charset=utf-8", b""),
    ("codes_chercher", b"/codes_chercher\n" + ENTETES, b'{"q":"contrat","numero":null,"slugs":[],"limite":20}'),
    ("codes_numero", b"/codes_chercher\n" + ENTETES, b'{"q":"","numero":"L1235-3","slugs":["t"],"limite":500}'),
    ("codes_indexer", b"/codes_indexer\n" + BRUT, ESSAI),
    ("codes_indexer_json", b"/codes_indexer\n" + ENTETES, TABLEAU),
    ("codes_indexer_pack", b"/codes_indexer_pack\n" + ENTETES, b'{"slug":"essai"}'),
    ("codes_lire_pack", b"/codes_lire_pack\n" + ENTETES, b'{"slug":"essai"}'),
    ("codes_index_etat", b"/codes_index_etat\n" + ENTETES, b"{}"),
    ("codes_essai_rapport", b"/codes_essai_rapport\n" + ENTETES, b'{"texte":"ok","fin":true}'),
    ("imprimer", b"/imprimer\n" + ENTETES, b"{}"),
    ("get", b"GET /maj_active\n" + ENTETES, b""),
    ("inconnue", b"/Imprimer\n" + ENTETES, b"{}"),
]:
    ecrire("pont_requete", nom, tete + b"\n\n" + corps)

ecrire("codes_pack", "gzip_reel", b"g" + gzip.compress(PETIT, mtime=0))
ecrire("codes_pack", "gzip_tableau", b"g" + gzip.compress(TABLEAU, mtime=0))
ecrire("codes_pack", "script", b's' + b'window.ORDALIS_BIBLIO = window.ORDALIS_BIBLIO || {}; window.ORDALIS_BIBLIO["t"] = ' + ESSAI + b";\n")
ecrire("codes_pack", "json", b"j" + ESSAI)
ecrire("codes_pack", "json_reel", b"j" + PETIT)

ecrire("codes_index", "essai", ESSAI)
ecrire("codes_index", "reel", PETIT)
ecrire("codes_index", "tableau", b"@t\n" + TABLEAU)
ecrire("codes_index", "autre_slug", b"@code-civil\n" + ESSAI)

ECRANS = struct.pack("<d", 1.0) + struct.pack("<iiII", 0, 0, 1920, 1080) + struct.pack("<iiII", 1920, 0, 1280, 1024)
for nom, texte, agrandie in [
    ("simple", b'{"x":100,"y":50,"largeur":900,"hauteur":600,"agrandie":false}', 0),
    ("ordre", b'{"agrandie":true,"hauteur":860,"largeur":1280.0,"y":5e1,"x":-40,"autre":[1,{"x":"a"}]}\n', 1),
    ("double", b'{"x":100,"x":100,"y":50,"largeur":900,"hauteur":600,"agrandie":false}', 0),
]:
    ecrire("fenetre", nom, ECRANS + bytes([agrandie]) + texte)
ecrire("fenetre", "echelle", struct.pack("<d", 2.0) + ECRANS[8:] + b"\x00" +
       b'{"x":3000,"y":1000,"largeur":860,"hauteur":560,"agrandie":false}')

for nom, corps in [
    ("complet", b'{"version":"1.4","date":"2025-06-01","nouveautes":["a","b"],"lien":"https://ordalis.example/Ordalis-Site/dl.html"}'),
    ("espaces", '{"version":" 1 . 4 ","lien":"https://127.0.0.1/ordalis-site/x","nouveautes":["a",2,"b"],"date":7}'.encode()),
    ("numero", b'{"version":1}'),
    ("versions", b"1.3.1\n+1.3.1.0"),
    ("douze", json.dumps({"version": "2", "nouveautes": [str(i) for i in range(14)]}).encode()),
]:
    ecrire("maj_flux", nom, corps)

for nom, lignes in [
    ("sept", [3] + ["ordalis-auto-2026-01-%02d.json" % i for i in range(1, 10)]),
    ("avance", [7] + ["ordalis-auto-2026-01-02.json", "ordalis-auto-2030-01-01.json", "ordalis-auto-vieux.json",
                      "ordalis-auto-.json", "notes.txt", "ordalis-auto-2026-01-01.json.tmp"]),
]:
    ecrire("copies_noms", nom, bytes([lignes[0]]) + "\n".join(lignes[1:]).encode())
