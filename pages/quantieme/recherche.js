// pages/quantieme/recherche.js — la recherche d'une procédure : chaque mot de la saisie doit se
// trouver dans l'en-tête de la procédure (4 points) ou dans une de ses étapes (1 point).
// Publie (dans window.Quantieme) : normaliserRecherche, rechercher. Attend : quantieme-referentiel.js
// (PROCEDURES, UNITES), lus à l'appel. Pur : ni DOM ni stockage.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const COLLATEUR = new Intl.Collator('fr');

  // Sans accents ni majuscules ; l'apostrophe typographique se lit comme la droite.
  function normaliserRecherche(t) {
    return sansAccents(t).toLowerCase().replace(/[\u2019\u02bc]/g, "'");
  }

  function libelleUnite(unite) {
    const u = typeof UNITES !== 'undefined' ? UNITES : [];
    const l = (Array.isArray(u) ? u : Object.entries(u)).find((x) => (Array.isArray(x) ? x[0] : x.valeur) === unite);
    return l ? (Array.isArray(l) ? l[1] : l.libelle) : String(unite || '');
  }

  // Au plus 12 ResultatProcedure {procedure, score, contexte}, du meilleur au moins bon.
  function rechercher(saisie, procedures = typeof PROCEDURES !== 'undefined' ? PROCEDURES : []) {
    const mots = normaliserRecherche(saisie).split(/\s+/).filter(Boolean);
    if (!mots.length) return [];
    const resultats = [];
    for (const p of procedures) {
      const entete = normaliserRecherche([p.nom, p.declencheur, p.matiere, p.juridiction].join(' '));
      let etapes = null;
      let score = 0;
      let contexte = '';
      let ok = true;
      for (const mot of mots) {
        if (entete.includes(mot)) { score += 4; continue; }
        if (!etapes) {
          etapes = (p.etapes || []).map((e) => ({
            e, t: normaliserRecherche([e.libelle, e.texte, (e.pieces || []).join(' '), e.delai, libelleUnite(e.unite)].join(' ')),
          }));
        }
        const trouve = etapes.find((x) => x.t.includes(mot));
        if (!trouve) { ok = false; break; }
        score += 1;
        if (!contexte) contexte = trouve.e.libelle + ' — ' + trouve.e.texte;
      }
      if (ok) resultats.push({ procedure: p, score, contexte });
    }
    resultats.sort((a, b) => b.score - a.score || COLLATEUR.compare(a.procedure.nom, b.procedure.nom));
    return resultats.slice(0, 12);
  }

  Object.assign(Q, { normaliserRecherche, rechercher });
})(typeof window !== 'undefined' ? window : globalThis);
