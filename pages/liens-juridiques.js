// liens-juridiques.js — le repérage des citations d'articles dans un texte libre, pour 19 codes et textes.
// Publie : window.OrdalisRefs { extraire(texte), code(nom), numero(n), lien(ref), CODES }.
// Pur : aucun accès au DOM ni au stockage.
(function (global) {
  'use strict';
  // Clé canonique → formes écrites (sans accents, minuscules ; un point ou une espace y est facultatif).
  const CODES = {
    CIV: ['code civil', 'c. civ.', 'cciv'],
    COM: ['code de commerce', 'c. com.', 'ccom'],
    TRAV: ['code du travail', 'c. trav.', 'ctrav'],
    CPC: ['code de procedure civile', 'c. pr. civ.', 'c. proc. civ.', 'cpc'],
    CPP: ['code de procedure penale', 'c. pr. pen.', 'c. proc. pen.', 'cpp'],
    PEN: ['code penal', 'c. pen.'],
    CPCE: ['code des procedures civiles d\'execution', 'c. pr. exec.', 'cpce'],
    CGI: ['code general des impots', 'cgi'],
    LPF: ['livre des procedures fiscales', 'lpf'],
    CCP: ['code de la commande publique', 'ccp'],
    CGCT: ['code general des collectivites territoriales', 'cgct'],
    CG3P: ['code general de la propriete des personnes publiques', 'cg3p', 'cgppp'],
    CONSO: ['code de la consommation', 'c. consom.', 'c. conso.'],
    CJA: ['code de justice administrative', 'cja'],
    CSS: ['code de la securite sociale', 'c. secu. soc.', 'c. sec. soc.', 'css'],
    CONST: ['constitution du 4 octobre 1958', 'constitution', 'const.'],
    DDHC: ['declaration des droits de l\'homme et du citoyen', 'ddhc'],
    CEDH: ['convention europeenne de sauvegarde des droits de l\'homme', 'convention europeenne des droits de l\'homme', 'conv. edh', 'cesdh', 'cedh'],
    TFUE: ['traite sur le fonctionnement de l\'union europeenne', 'tfue'],
  };

  function plat(t) {
    return sansAccents(String(t)).toLowerCase().replace(/[\u2019\u02bc]/g, "'");
  }
  const compact = t => plat(t).replace(/[\s.]+/g, '');

  const PAR_FORME = new Map();
  for (const [cle, formes] of Object.entries(CODES)) {
    PAR_FORME.set(cle.toLowerCase(), cle);
    for (const f of formes) PAR_FORME.set(compact(f), cle);
  }

  // « Code civil », « C. civ. », « CPC »… → clé canonique, ou "".
  function code(nom) {
    if (nom == null) return '';
    return PAR_FORME.get(compact(nom)) || '';
  }

  // Forme comparable d'un numéro : « Art. L. 1232-1 » → « L1232-1 », « article premier » → « 1ER ».
  function numero(n) {
    let t = plat(n == null ? '' : n).trim();
    t = t.replace(/^(?:articles?|arts?)(?![a-z])\.?\s*/, '');
    t = t.replace('premier', '1er');
    return t.replace(/[\s.*]+/g, '').toUpperCase();
  }

  const echapper = s => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  function motifForme(f) {
    return f.split(/\s+/).map(mot => echapper(mot).replace(/\\\./g, '\\.?')).join('\\s*');
  }
  const FORMES = Object.values(CODES).flat().sort((a, b) => b.length - a.length);
  const NUM = '(?:premier|1er|(?:[lrdao]\\s?\\.?\\s?\\*?\\s?)?\\d+(?:[-.]\\d+)*(?:\\s(?:bis|ter|quater|quinquies|sexies))?)';
  const LISTE = NUM + '(?:\\s*(?:,|\\bet\\b|\\ba\\b)\\s*' + NUM + ')*';
  const CITATION = new RegExp(
    '(?<![a-z0-9])(ancien(?:ne)?s?\\s+)?art(?:icle)?s?\\.?\\s+(' + LISTE + ')' +
    '(?:\\s*,?\\s*(?:al(?:inea)?\\.?|§|paragraphe)\\s*\\d+(?:er|e)?)?' +
    '\\s*,?\\s*(?:(?:du|de\\s+la|de\\s+l\'|des|de)\\s*)?' +
    '(' + FORMES.map(motifForme).join('|') + ')(?![a-z0-9])', 'g');

  // Texte sans accents et en minuscules, avec pour chaque position celle du texte d'origine.
  function normaliserAvecPositions(texte) {
    let sortie = '';
    const positions = [];
    for (let i = 0; i < texte.length; i++) {
      const morceau = plat(texte[i]);
      for (let k = 0; k < morceau.length; k++) positions.push(i);
      sortie += morceau;
    }
    positions.push(texte.length);
    return { sortie, positions };
  }

  // Les citations du texte, dans l'ordre, sans doublon de code et de numéro.
  function extraire(texte) {
    if (texte == null) return [];
    const origine = String(texte);
    const { sortie, positions } = normaliserAvecPositions(origine);
    const vus = new Set();
    const refs = [];
    CITATION.lastIndex = 0;
    let m;
    while ((m = CITATION.exec(sortie))) {
      if (m[1]) continue;
      const cle = code(m[3]);
      if (!cle) continue;
      const brut = origine.slice(positions[m.index], positions[m.index + m[0].length]);
      for (const n of m[2].split(/\s*,\s*|\s+et\s+|\s+a\s+/)) {
        const num = numero(n);
        if (!num || vus.has(cle + ' ' + num)) continue;
        vus.add(cle + ' ' + num);
        refs.push({ code: cle, numero: num, brut });
      }
    }
    return refs;
  }

  // Le lien profond vers l'article dans la bibliothèque des codes.
  function lien(ref) {
    return 'codes.html#code=' + encodeURIComponent(ref.code) + '&art=' + encodeURIComponent(ref.numero);
  }

  global.OrdalisRefs = { extraire, code, numero, lien, CODES };
})(typeof window !== 'undefined' ? window : globalThis);
