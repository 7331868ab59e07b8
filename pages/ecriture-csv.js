// ecriture-csv.js — l'écriture commune des tableaux CSV de Dodevozez et de Zezevovovo : cellules
// gardées des formules, guillemets doublés, lignes jointes. Ce qui diffère d'un outil à l'autre
// (séparateur, fin de ligne, BOM, guillemets partout ou seulement au besoin, nombres laissés tels
// quels) est donné en option par l'appelant. Rien ici ne lit l'horloge ni la page.
// Publie : ecritureCsv (déclaration de premier niveau, partagée par les scripts de la page).
const ecritureCsv = (function () {
  'use strict';

  const DEFAUTS = Object.freeze({
    separateur: ';',
    finDeLigne: '\r\n',
    bom: false,
    guillemets: 'besoin',    // 'besoin' : seulement autour d'une cellule qui en a besoin ; 'toujours'
    nombresTelsQuels: false, // true : « -500 » ou « +33 » restent des nombres pour le tableur
  });

  // Un tableur calcule une cellule qui commence par = + - @ (ou une tabulation, un retour chariot) :
  // elle part précédée d'une apostrophe. Les apostrophes déjà en tête comptent, pour qu'une relecture
  // qui en retire une rende le texte exact.
  const FORMULE = /^'*[=+\-@\t\r]/;
  const NOMBRE = /^[+-]?\d[\d \u00a0\u202f]*([.,]\d+)?$/;

  function garder(texte, nombresTelsQuels) {
    if (!FORMULE.test(texte)) return texte;
    if (nombresTelsQuels && NOMBRE.test(texte)) return texte;
    return "'" + texte;
  }

  function options(o) {
    const r = Object.assign({}, DEFAUTS, o);
    if (r.guillemets !== 'besoin' && r.guillemets !== 'toujours') throw new Error('guillemets : ' + r.guillemets);
    if (typeof r.separateur !== 'string' || r.separateur.length !== 1 || /["\r\n]/.test(r.separateur)) {
      throw new Error('séparateur invalide');
    }
    return r;
  }

  // o : options déjà complétées ; une valeur absente est la cellule vide.
  function ecrire(v, o) {
    const t = garder(v === undefined || v === null ? '' : String(v), o.nombresTelsQuels);
    const entoure = o.guillemets === 'toujours' || t.includes('"') || t.includes(o.separateur) ||
      t.includes('\n') || t.includes('\r');
    return entoure ? '"' + t.replace(/"/g, '""') + '"' : t;
  }

  // Une cellule, selon les options.
  function cellule(v, opts) {
    return ecrire(v, options(opts));
  }

  // Le tableau : la ligne de titres (opts.entete, sans guillemets sauf besoin), puis une ligne par
  // enregistrement ; pas de fin de ligne après la dernière.
  function texte(lignes, opts) {
    const o = options(opts);
    const titres = o.entete ? [o.entete.map((t) => ecrire(t, { ...o, guillemets: 'besoin' })).join(o.separateur)] : [];
    const corps = (lignes || []).map((l) => l.map((v) => ecrire(v, o)).join(o.separateur));
    return (o.bom ? '\uFEFF' : '') + titres.concat(corps).join(o.finDeLigne);
  }

  return Object.freeze({ cellule, texte, DEFAUTS });
})();
