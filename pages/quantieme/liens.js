// pages/quantieme/liens.js — les liens vers la base légale d'une étape : la page de l'article sur
// Légifrance quand son identifiant est connu, sinon une recherche ; et « lire » dans Codes & articles
// quand le code est dans la bibliothèque.
// Publie (dans window.Quantieme) : ADRESSE_LEGIFRANCE, requeteLegifrance, lienLegifrance, lienBiblio,
// refHTML. Attend : CODES, NORMATIF, REF_BIBLIO de quantieme-referentiel.js ; lit au moment de
// l'appel window.LIENS_LEGIFRANCE (liens-legifrance.js) et window.ORDALIS_CATALOGUE, tous deux
// facultatifs : sans le premier tout lien devient une recherche, sans le second pas de « lire ».
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const ADRESSE_LEGIFRANCE = 'https://www.legifrance.gouv.fr';

  // Le premier numéro d'article après « art » : L, R ou D facultatif, puis un chiffre et la suite
  // de chiffres, tirets et points ; pour la bibliothèque, pas de point après le premier chiffre.
  const RE_ARTICLE = /art\.?\s*((?:[LRD]\.? ?\*? ?)?\d[\d.-]*)/i;
  const RE_ARTICLE_BIBLIO = /art\.?\s*((?:[LRD]\.? ?\*? ?)?\d[\d-]*)/i;
  const RE_IDENTIFIANT = /^LEGIARTI\d{12}$/;

  const entrees = (table) => (table && typeof table === 'object' ? Object.entries(table) : []);
  const codes = () => (typeof CODES !== 'undefined' ? CODES : {});
  const refBiblio = () => (typeof REF_BIBLIO !== 'undefined' ? REF_BIBLIO : {});

  function passeNormatif(t) {
    if (typeof NORMATIF === 'undefined') return false;
    if (NORMATIF instanceof RegExp) { NORMATIF.lastIndex = 0; return NORMATIF.test(t); }
    return typeof NORMATIF === 'function' ? !!NORMATIF(t) : false;
  }

  // L'abréviation la plus longue que le texte contient (« CPCE » l'emporte sur « CPC »).
  function abreviation(t, table) {
    let meilleure = null;
    for (const [abr] of entrees(table)) {
      if (t.includes(abr) && (!meilleure || abr.length > meilleure.length)) meilleure = abr;
    }
    return meilleure;
  }

  // Numéro pour les clés et la bibliothèque : sans blancs, points ni astérisques, sans tiret final,
  // en capitales (« L.1232-2 » → « L1232-2 »).
  function normaliser(numero) {
    return numero.replace(/[\s.*]/g, '').replace(/-$/, '').toUpperCase();
  }

  function analyser(texte) {
    const t = typeof texte === 'string' ? texte.trim() : '';
    if (!t || t === '—') return null;
    const abr = abreviation(t, codes());
    if (!abr && !passeNormatif(t)) return null;  // contrat, pacte, règlement d'une institution
    const m = RE_ARTICLE.exec(t);
    return { t, abr, numero: m ? m[1] : '' };
  }

  function requeteDe(a) {
    if (a.abr && a.numero) return 'article ' + a.numero.replace(/[\s*]/g, '') + ' ' + codes()[a.abr];
    return a.t.replace(/^art\.\s*/, '');
  }

  // La requête de recherche d'une base légale, ou null.
  function requeteLegifrance(texte) {
    const a = analyser(texte);
    return a ? requeteDe(a) : null;
  }

  function identifiants() {
    const table = global.LIENS_LEGIFRANCE;
    return table && typeof table === 'object' ? table : {};
  }

  // L'adresse sur Légifrance : la page de l'article quand son identifiant est connu, sinon la
  // recherche ; null pour une base qui n'est pas une source légale publique.
  function lienLegifrance(texte) {
    const a = analyser(texte);
    if (!a) return null;
    if (a.abr && a.numero) {
      const table = identifiants();
      const cleLien = a.abr + '|' + normaliser(a.numero);
      const id = Object.prototype.hasOwnProperty.call(table, cleLien) ? table[cleLien] : null;
      // Seul un identifiant de la bonne forme devient une adresse.
      if (typeof id === 'string' && RE_IDENTIFIANT.test(id)) {
        return ADRESSE_LEGIFRANCE + '/codes/article_lc/' + id;
      }
    }
    return ADRESSE_LEGIFRANCE + '/search/all?tab_selection=all&searchField=ALL&query=' +
      encodeURIComponent(requeteDe(a)) + '&page=1&init=true';
  }

  function codesDeLaBibliotheque() {
    const catalogue = global.ORDALIS_CATALOGUE;
    if (!catalogue || !Array.isArray(catalogue.codes)) return null;
    return new Set(catalogue.codes.map((c) => c && c.ref));
  }

  // Le lien « lire » vers l'article dans Codes & articles, ou null.
  function lienBiblio(texte) {
    const t = typeof texte === 'string' ? texte : '';
    const abr = abreviation(t, refBiblio());
    if (!abr) return null;
    const ref = refBiblio()[abr];
    const presents = codesDeLaBibliotheque();
    if (!presents || !presents.has(ref)) return null;
    const m = RE_ARTICLE_BIBLIO.exec(t);
    if (!m) return null;
    return 'codes.html#code=' + encodeURIComponent(ref) + '&art=' + encodeURIComponent(normaliser(m[1]));
  }

  // La base légale en balisage, avec son lien Légifrance (nouvel onglet, sans opener) et son lien
  // « lire » ; `suffixe` s'ajoute au texte visible. Tout est échappé.
  function refHTML(texte, suffixe) {
    const visible = String(texte == null ? '' : texte) + String(suffixe == null ? '' : suffixe);
    const officiel = lienLegifrance(texte);
    const biblio = lienBiblio(texte);
    return html`${officiel ? html`<a class="lf" href="${officiel}" target="_blank" rel="noopener noreferrer">${visible}</a>` : visible}${
      biblio ? html` <a class="lf-lire" href="${biblio}" title="Lire l&#39;article dans Codes &amp; articles">lire</a>` : ''}`;
  }

  Object.assign(Q, { ADRESSE_LEGIFRANCE, requeteLegifrance, lienLegifrance, lienBiblio, refHTML });
})(typeof window !== 'undefined' ? window : globalThis);
