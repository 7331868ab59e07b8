// pages/quantieme/boite.js — la boîte aux lettres vers Zezevovovo (clé sj-boite-quantieme) : un envoi
// par litige, avec une ligne par échéance calculée, que Zezevovovo verse dans la chronologie du litige.
// Publie (dans window.Quantieme) : CLE_BOITE, typeEvenement, envoiQuantieme, boiteAvecEnvoi, lienRetour.
// Attend : calendrier.js (cle), outils.js (sansAccent), lus à l'appel. Pur : ni DOM ni stockage.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const CLE_BOITE = 'sj-boite-quantieme';

  // Première règle qui s'applique au libellé, en minuscules et sans accents.
  const REGLES_TYPE = [
    [['audience', 'plaidoirie', 'comparution'], 'Audience'],
    [['appel'], 'Appel'],
    [['assignation', 'citation', 'requete', 'saisine'], 'Assignation'],
    [['jugement', 'decision', 'ordonnance', 'arret', 'sentence'], 'Jugement'],
    [['expert'], 'Expertise'],
    [['mise en demeure'], 'Mise en demeure'],
  ];

  function typeEvenement(libelle) {
    const t = Q.sansAccent(libelle);
    for (const [mots, type] of REGLES_TYPE) if (mots.some((m) => t.includes(m))) return type;
    return 'Autre';
  }

  // L'envoi d'un dossier : une ligne par échéance calculée (étapes visibles du cas, en attente
  // comprises), dans l'ordre des dates. `quand` est l'instant de l'envoi.
  function envoiQuantieme(pf, lit, procedure, echeances, quand) {
    const events = echeances.map((x) => {
      const e = x.etape;
      const base = typeof e.texte === 'string' && e.texte.trim() && e.texte.trim() !== '—' ? ' (' + e.texte + ')' : '';
      return {
        date: Q.cle(x.date),
        type: typeEvenement(e.libelle),
        desc: e.libelle + base + ' — délai calculé par Dodevozez : ' + procedure.nom,
        source: 'quantieme',
      };
    });
    return { pf: pf || '', lit, procedure: procedure.nom, events, quand: quand.toISOString() };
  }

  // Le texte de la boîte après ajout : une valeur absente ou illisible compte pour une liste vide.
  function boiteAvecEnvoi(brut, envoi) {
    let liste = [];
    try {
      const v = brut ? JSON.parse(brut) : [];
      if (Array.isArray(v)) liste = v;
    } catch (e) { /* boîte illisible : remplacée */ }
    liste.push(envoi);
    return JSON.stringify(liste);
  }

  function lienRetour(pf, lit) {
    return 'diligences.html#pf=' + encodeURIComponent(pf || '') + '&lit=' + encodeURIComponent(lit || '');
  }

  Object.assign(Q, { CLE_BOITE, typeEvenement, envoiQuantieme, boiteAvecEnvoi, lienRetour });
})(typeof window !== 'undefined' ? window : globalThis);
