// bibliotheque.js — l'onglet « Tous les codes » de codes.html : les codes officiels sur l'appareil et à
// télécharger, leur lecture par le plan, la copie d'un article dans « Mes articles » et la recherche
// par numéro ou par mots (index du programme de bureau, ou dans la page).
// Publie : window.OrdalisBibliotheque { monter(), ouvrir(ref, num), chercher(q), connait(ref) } ;
// ses aides pures sous _outils (pour les essais). Attend : bibliotheque/catalogue.js
// (window.ORDALIS_CATALOGUE), commun.js (Commun.annoncer), liens-juridiques.js (OrdalisRefs),
// window.CodesArticles (la page), window.ordalisNatif dans l'édition de bureau. Chacun peut manquer.
// Tout texte venu d'un code, du catalogue, de l'adresse ou d'une saisie n'entre dans le balisage que par html`…`.
(function (global) {
  'use strict';

  // --- Réglages ------------------------------------------------------------------------------------
  // Le dépôt public Ordalis-Codes (son origine figure dans la politique de sécurité du programme) et
  // le site officiel vers lequel pointent les liens « Légifrance ↗ ».
  const DEPOT = 'https://depot.ordalis.page/Ordalis-Codes/';
  const LEGIFRANCE = 'https://www.legifrance.gouv.fr';
  const CLE_VERIF = 'ordalis_codes_verification';
  const SEMAINE = 7 * 24 * 3600 * 1000;
  const DELAI_FRAPPE = 250;
  const MAX_RESULTATS = 60;
  const MAX_DEBUTS = 40;
  const SLUG = /^[a-z0-9-]+$/;
  const DATE_ISO = /^\d{4}-\d{2}-\d{2}$/;

  const doc = global.document;
  const natif = global.ordalisNatif && typeof global.ordalisNatif.invoke === 'function' ? global.ordalisNatif : null;
  const invoke = (c, a, o) => natif.invoke(c, a, o);

  // --- Aides pures ---------------------------------------------------------------------------------
  function esc(t) {
    return String(t == null ? '' : t).replace(/[&<>"']/g, c =>
      ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
  }
  const FR = new Intl.NumberFormat('fr-FR');
  const nombre = n => FR.format(Number(n) || 0);
  function mo(octets) {
    const o = Number(octets) || 0;
    const f = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: o < 1e6 ? 2 : 1 });
    return f.format(o / 1e6) + ' Mo';
  }
  const MOIS = ['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre',
    'octobre', 'novembre', 'décembre'];
  const jourMot = j => (j === 1 ? '1er' : String(j));
  // Une date ISO lue à midi, heure locale : « 24 octobre 2026 », « 1er mars 2026 ».
  function dateFr(iso) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(iso || ''));
    if (!m) return '';
    const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12);
    if (isNaN(d)) return '';
    return jourMot(d.getDate()) + ' ' + MOIS[d.getMonth()] + ' ' + d.getFullYear();
  }
  // Le jour et le mois d'un instant (millisecondes) : « 17 décembre ».
  function jourEtMois(ms) {
    const d = new Date(Number(ms));
    return isNaN(d) ? '' : jourMot(d.getDate()) + ' ' + MOIS[d.getMonth()];
  }

  // Forme des numéros de la bibliothèque : « Art. L. 1235-3 » → L1235-3, « premier » → 1ER.
  function numero(n) {
    let t = String(n == null ? '' : n).toUpperCase();
    t = t.replace(/^ART(?:ICLE)?\.?\s*/, '');
    t = t.replace('PREMIER', '1ER');
    return t.replace(/[\s.*]/g, '');
  }

  const NUMERO_DEMANDE = /^(?:art(?:icle)?s?\.?\s*)?((?:[LRDA]\.?\s?)?\d+(?:-\d+)*(?:\s?(?:bis|ter|quater|[A-Z]))?)\s*$/i;
  // Le numéro demandé tel que tapé, ou null quand le texte n'en est pas un.
  function numeroDemande(q) {
    const m = NUMERO_DEMANDE.exec(String(q == null ? '' : q).trim());
    return m ? m[1] : null;
  }

  // Minuscules sans accents, apostrophe typographique lue "'" : garde la longueur d'un texte précomposé.
  function plat(t) {
    return sansAccents(t).toLowerCase().replace(/\u2019/g, "'");
  }
  const VIDES = new Set(['le', 'la', 'les', 'de', 'du', 'des', 'un', 'une', 'et', 'ou', 'a', 'au', 'aux', 'en',
    'l', 'd', 'art', 'article', 'code']);
  function motsDe(q) {
    return plat(q).split(/[^a-z0-9-]+/).filter(m => m.length > 1 && !VIDES.has(m));
  }

  // Rang dans le catalogue intégré : 8 pour le premier code, 0,5 de moins à chaque rang, 0 au-delà.
  function priorite(slug) {
    const cat = global.ORDALIS_CATALOGUE;
    const codes = cat && Array.isArray(cat.codes) ? cat.codes : [];
    const i = codes.findIndex(c => c && c.slug === slug);
    return i < 0 ? 0 : Math.max(0, 8 - 0.5 * i);
  }

  // La matière d'un article copié, d'après son code et son numéro ; "" : celle du code.
  const MATIERES = {
    CIV: [[1100, 1239, 'Droit des contrats'], [1240, 1299, 'Responsabilité civile'],
      [1300, 1581, 'Régime général des obligations'], [1582, 1831, 'Contrats spéciaux'],
      [1832, 1873, 'Droit des sociétés'], [2059, 2068, 'Arbitrage'], [2219, 2283, 'Prescription'],
      [2284, 2499, 'Sûretés'], [-Infinity, 515, 'Droit des personnes et de la famille'],
      [-Infinity, 1099, 'Biens, successions et libéralités'], [-Infinity, Infinity, 'Droit civil']],
    COM: [[210, 259, 'Droit des sociétés'], [600, 699, 'Entreprises en difficulté'],
      [420, 479, 'Droit de la concurrence'], [145, 145, 'Baux commerciaux'],
      [700, 799, 'Juridictions commerciales'], [-Infinity, Infinity, 'Droit commercial']],
    TRAV: [[1400, 1499, 'Prud\'hommes'], [-Infinity, Infinity, 'Droit du travail']],
  };
  function matiere(ref, num) {
    const lignes = MATIERES[ref];
    if (!lignes) return '';
    const m = /\d+/.exec(String(num == null ? '' : num));
    const n = m ? parseInt(m[0], 10) : 0;
    const l = lignes.find(([de, a]) => n >= de && n <= a);
    return l ? l[2] : '';
  }

  // Occurrences qui ne se chevauchent pas, comptées jusqu'à `max`.
  function compter(texte, mot, max) {
    let n = 0;
    for (let p = texte.indexOf(mot); p >= 0 && n < max; p = texte.indexOf(mot, p + mot.length)) n++;
    return n;
  }

  // Un extrait de 260 caractères qui commence 80 caractères avant le premier mot trouvé.
  function extrait(texte, q) {
    const t = String(texte == null ? '' : texte);
    const p = plat(t);
    let pos = Infinity;
    for (const m of motsDe(q)) { const k = p.indexOf(m); if (k >= 0 && k < pos) pos = k; }
    if (pos === Infinity) pos = 0;
    const debut = Math.max(0, pos - 80);
    const morceau = t.slice(debut, debut + 260).replace(/\n/g, ' ');
    return (debut > 0 ? '…' : '') + morceau + (debut + 260 < t.length ? '…' : '');
  }

  // Le texte, les mots de la requête entourés de <mark> (balisage de html`…`).
  function surligner(texte, q) {
    const e = String(texte == null ? '' : texte);
    const mots = motsDe(q);
    if (!mots.length) return html`${e}`;
    // Aplatit caractère par caractère en gardant, pour chaque position, celle du texte d'origine.
    let p = '';
    const pos = [];
    for (let i = 0; i < e.length;) {
      const cp = e.codePointAt(i);
      const ch = String.fromCodePoint(cp);
      const f = plat(ch);
      for (let k = 0; k < f.length; k++) pos.push(i);
      p += f;
      i += ch.length;
    }
    pos.push(e.length);
    const trouves = [];
    for (const mot of mots) {
      for (let k = p.indexOf(mot); k >= 0; k = p.indexOf(mot, k + mot.length)) {
        trouves.push([pos[k], pos[k + mot.length]]);
      }
    }
    trouves.sort((x, y) => y[0] - x[0] || y[1] - x[1]);  // à début égal, la plus longue
    const gardes = [];
    let limite = Infinity;
    for (const [a, b] of trouves) {
      if (b > limite) continue;
      gardes.unshift([a, b]);
      limite = a;
    }
    const morceaux = [];
    let fin = 0;
    for (const [a, b] of gardes) { morceaux.push(e.slice(fin, a), html`<mark>${e.slice(a, b)}</mark>`); fin = b; }
    morceaux.push(e.slice(fin));
    return html`${morceaux}`;
  }

  // L'extrait d'un résultat de l'index : \x01 et \x02 y bornent les termes trouvés.
  function extraitIndex(t) {
    const morceaux = String(t == null ? '' : t).replace(/\n/g, ' ').split('\u0001').map((m, k) => {
      const j = m.indexOf('\u0002');
      if (!k) return m.replace(/\u0002/g, '');
      if (j < 0) return html`<mark>${m}</mark>`;
      return html`<mark>${m.slice(0, j)}</mark>${m.slice(j + 1).replace(/\u0002/g, '')}`;
    });
    return html`${morceaux}`;
  }

  // Le catalogue du dépôt, gardé seulement s'il a la forme attendue : un objet avec un tableau codes
  // d'au plus MAX_CODES entrées. Une entrée passe quand son slug est sûr et encore inconnu de la liste,
  // sa version une date ISO (ou vide), sa taille et son nombre d'articles des entiers positifs, et
  // chacun de ses textes un texte court ; seuls ses champs connus sont gardés. null sinon.
  const MAX_CODES = 1000;
  const TEXTE_MAX = 200;
  const TEXTES_ENTREE = ['id', 'nom', 'abrev', 'ref', 'matiere'];
  const court = v => typeof v === 'string' && v.length <= TEXTE_MAX;
  const compte = v => Number.isSafeInteger(v) && v >= 0;
  function entreeDistante(c, vus) {
    if (!c || typeof c !== 'object' || Array.isArray(c)) return null;
    if (!court(c.slug) || !SLUG.test(c.slug) || vus.has(c.slug)) return null;
    if (typeof c.version !== 'string' || (c.version && !DATE_ISO.test(c.version)) || !compte(c.taille)) return null;
    if (c.articles !== undefined && !compte(c.articles)) return null;
    if (TEXTES_ENTREE.some(k => c[k] !== undefined && !court(c[k]))) return null;
    const e = { slug: c.slug };
    for (const k of TEXTES_ENTREE) if (c[k] !== undefined) e[k] = c[k];
    e.version = c.version;
    if (c.articles !== undefined) e.articles = c.articles;
    e.taille = c.taille;
    vus.add(c.slug);
    return e;
  }
  function catalogueDistantValide(brut) {
    if (!brut || typeof brut !== 'object' || Array.isArray(brut) || !Array.isArray(brut.codes)) return null;
    if (brut.codes.length > MAX_CODES) return null;
    const vus = new Set();
    const codes = brut.codes.map(c => entreeDistante(c, vus)).filter(Boolean);
    const cat = {};
    if (typeof brut.version === 'string' && DATE_ISO.test(brut.version)) cat.version = brut.version;
    if (court(brut.source)) cat.source = brut.source;
    cat.codes = codes;
    return cat;
  }

  // Ce qui ne va pas dans un code reçu (fichier du dépôt ou copie de la base), en français ; "" quand
  // il a la forme d'un code : un objet de ce slug, nommé, daté, des sections en arbre et des articles
  // dont chaque place lue par la page a son type. Rien de mal formé n'est enregistré ni dessiné.
  const entier = (v, n) => Number.isInteger(v) && v >= -1 && v < n;
  const texteOuRien = v => v == null || typeof v === 'string';
  function motifCodeInvalide(code, slug) {
    if (!code || typeof code !== 'object' || Array.isArray(code)) return 'ce n\'est pas un code';
    if (code.slug !== slug) return 'c\'est un autre code';
    if (typeof code.nom !== 'string' || !code.nom.trim()) return 'le nom du code manque';
    if (typeof code.version !== 'string' || !DATE_ISO.test(code.version)) return 'la version n\'est pas une date';
    for (const k of ['id', 'ref', 'matiere']) if (code[k] !== undefined && typeof code[k] !== 'string') return '« ' + k + ' » n\'est pas un texte';
    if (!Array.isArray(code.sections)) return '« sections » n\'est pas une liste';
    if (!Array.isArray(code.articles)) return '« articles » n\'est pas une liste';
    const sections = code.sections, n = sections.length;
    for (let i = 0; i < n; i++) {
      const s = sections[i];
      if (!Array.isArray(s) || typeof s[0] !== 'string' || !entier(s[1], n)) return 'la section ' + (i + 1) + ' est mal formée';
    }
    // Les parents forment un arbre : chaque remontée finit à -1 sans repasser par une section.
    const vu = new Uint8Array(n);  // 0 inconnue, 1 sur la remontée en cours, 2 sûre
    for (let i = 0; i < n; i++) {
      const chemin = [];
      let s = i;
      while (s >= 0 && vu[s] === 0) { vu[s] = 1; chemin.push(s); s = sections[s][1]; }
      if (s >= 0 && vu[s] === 1) return 'le plan des sections tourne en rond';
      for (const x of chemin) vu[x] = 2;
    }
    const articles = code.articles;
    for (let i = 0; i < articles.length; i++) {
      const a = articles[i];
      if (!Array.isArray(a) || typeof a[0] !== 'string' || typeof a[1] !== 'string' || typeof a[2] !== 'string' ||
        typeof a[3] !== 'string' || !entier(a[4], n) || !texteOuRien(a[5]) || !texteOuRien(a[6])) {
        return 'l\'article ' + (i + 1) + ' est mal formé';
      }
    }
    return '';
  }

  // --- Le catalogue --------------------------------------------------------------------------------
  const lire = (cle) => { try { return global.localStorage.getItem(cle); } catch (e) { return null; } };

  function verification() {
    try {
      const r = JSON.parse(lire(CLE_VERIF));
      if (!r || typeof r !== 'object' || typeof r.quand !== 'number') return null;
      const catalogue = catalogueDistantValide(r.catalogue);
      return catalogue ? { quand: r.quand, catalogue } : null;
    } catch (e) { return null; }
  }

  function catalogue() {
    const cat = global.ORDALIS_CATALOGUE;
    const base = cat && Array.isArray(cat.codes) ? cat.codes : [];
    const codes = base.map(c => Object.assign({}, c));
    const v = verification();
    if (v) {
      for (const d of v.catalogue.codes) {
        const c = codes.find(x => x.slug === d.slug);
        if (c) Object.assign(c, { distant: d.version, tailleDistante: d.taille });
        else {
          codes.push(Object.assign({}, d, {
            nom: d.nom && d.nom.trim() ? d.nom : d.slug, abrev: typeof d.abrev === 'string' ? d.abrev : '',
            ref: typeof d.ref === 'string' ? d.ref : '', articles: Number(d.articles) || 0,
            inclus: false, distant: d.version, tailleDistante: d.taille,
          }));
        }
      }
    }
    return codes;
  }

  // --- La base des codes téléchargés (IndexedDB) : ses opérations ne lèvent jamais ---------------------
  const idb = (function () {
    let ouverture = null;
    function ouvrir() {
      if (!ouverture) {
        ouverture = new Promise((ok, ko) => {
          if (!global.indexedDB) { ko(new Error('IndexedDB indisponible')); return; }
          let r;
          try { r = global.indexedDB.open('ordalis-codes', 1); } catch (e) { ko(e); return; }
          r.onupgradeneeded = () => { if (!r.result.objectStoreNames.contains('codes')) r.result.createObjectStore('codes'); };
          r.onsuccess = () => ok(r.result);
          r.onerror = () => ko(r.error || new Error('ouverture impossible'));
          r.onblocked = () => ko(new Error('base bloquée'));
        });
        ouverture.catch(() => {});
      }
      return ouverture;
    }
    function requete(mode, faire) {
      return ouvrir().then(db => new Promise((ok, ko) => {
        const tx = db.transaction('codes', mode);
        const r = faire(tx.objectStore('codes'));
        tx.oncomplete = () => ok(r.result);
        tx.onerror = () => ko(tx.error);
        tx.onabort = () => ko(tx.error || new Error('transaction annulée'));
      }));
    }
    return {
      lire: slug => requete('readonly', s => s.get(slug)).then(v => v || undefined, () => undefined),
      ecrire: (slug, code) => requete('readwrite', s => s.put(code, slug)).then(() => true, () => false),
      versions: () => requete('readonly', s => s.getAll()).then(liste => {
        const v = {};
        for (const c of liste || []) if (c && typeof c.slug === 'string') v[c.slug] = String(c.version || '');
        return v;
      }, () => ({})),
    };
  })();

  // --- État de la page -----------------------------------------------------------------------------
  let telecharges = {};
  const enMemoire = new Map();
  const scripts = new Map();
  const vue = { slug: '', recherche: '', dansCode: '' };
  const ouverts = { dl: false, attente: false };  // groupes de la colonne dépliés

  const connu = slug => catalogue().find(c => c.slug === slug);
  const disponible = c => !!(c && (c.inclus || telecharges[c.slug]));
  // Un code que personne ne fournit encore : sans version, ni dans le catalogue intégré ni au dépôt.
  const publie = c => !!(c && (c.distant || c.version));
  const aTelecharger = c => !disponible(c) && publie(c);
  function versionLocale(c) {
    const pack = c.inclus ? String(c.version || '') : '';
    const dl = telecharges[c.slug] || '';
    return dl > pack ? dl : pack;
  }
  const copieEnVigueur = c => !!telecharges[c.slug] && (!c.inclus || telecharges[c.slug] > String(c.version || ''));
  function aMettreAJour() {
    return catalogue().filter(c => disponible(c) && c.distant && c.distant > versionLocale(c));
  }

  // --- Chargement des codes ------------------------------------------------------------------------
  function chargerPack(slug) {
    if (scripts.has(slug)) return scripts.get(slug);
    let charge;
    if (natif) {
      charge = invoke('codes_lire_pack', { slug }).then(t => JSON.parse(t));
      charge.catch(() => scripts.delete(slug));
    } else {
      const registre = () => global.ORDALIS_BIBLIO && global.ORDALIS_BIBLIO[slug];
      if (registre()) charge = Promise.resolve(registre());
      else {
        charge = new Promise((ok, ko) => {
          const s = doc.createElement('script');
          s.src = 'bibliotheque/' + encodeURIComponent(slug) + '.js';
          s.onload = () => { const c = registre(); if (c) ok(c); else ko(new Error('code vide')); };
          s.onerror = () => { scripts.delete(slug); s.remove(); ko(new Error('fichier absent')); };
          doc.head.appendChild(s);
        });
      }
    }
    scripts.set(slug, charge);
    return charge;
  }

  function preparer(code) {
    const sections = Array.isArray(code.sections) ? code.sections : [];
    const articles = Array.isArray(code.articles) ? code.articles : [];
    code.enfants = sections.map(() => []);
    code.racine = [];
    sections.forEach((s, i) => {
      const p = s[1];
      if (p >= 0 && p < sections.length) code.enfants[p].push(i); else code.racine.push(i);
    });
    code.parSection = sections.map(() => []);
    code.auSommet = [];
    articles.forEach((a, i) => {
      const s = a[4];
      if (s >= 0 && s < sections.length) code.parSection[s].push(i); else code.auSommet.push(i);
    });
    code.chemin = function (s) {
      const titres = [];
      for (let k = 0; s >= 0 && s < sections.length && k <= sections.length; k++, s = sections[s][1]) {
        titres.unshift(sections[s][0]);
      }
      return titres;
    };
    code.numPlat = articles.map(a => numero(a[0]));
    return code;
  }

  async function charger(slug) {
    if (enMemoire.has(slug)) return enMemoire.get(slug);
    const c = connu(slug);
    let code;
    if (telecharges[slug] && (!c || !c.inclus || telecharges[slug] > String(c.version || ''))) code = await idb.lire(slug);
    if (code && motifCodeInvalide(code, slug)) code = undefined;  // copie abîmée : comme illisible
    if (!code && c && c.inclus) code = await chargerPack(slug);
    if (!code) throw new Error('code non disponible');
    preparer(code);
    enMemoire.set(slug, code);
    return code;
  }

  // Les échecs d'un téléchargement portent leur cause : `statut` (le dépôt a répondu autre chose
  // qu'un succès), `motif` (le fichier reçu n'est pas un code), `stockage` ; sans rien, le réseau.
  const echec = (message, cause) => Object.assign(new Error(message), cause);
  async function telecharger(slug) {
    if (!SLUG.test(slug)) throw echec('fichier inattendu', { motif: 'nom de code invalide' });
    const r = await global.fetch(DEPOT + 'codes/' + slug + '.json', { cache: 'no-store' });
    if (!r.ok) throw echec('réponse ' + r.status, { statut: r.status });
    const texte = await r.text();
    let code;
    try { code = JSON.parse(texte); } catch (e) { throw echec('fichier inattendu', { motif: 'ce n\'est pas du JSON' }); }
    const motif = motifCodeInvalide(code, slug);
    if (motif) throw echec('fichier inattendu : ' + motif, { motif });
    if (!(await idb.ecrire(slug, code))) throw echec('enregistrement impossible', { stockage: true });
    telecharges[slug] = String(code.version || '');
    enMemoire.delete(slug);
    if (natif) index.envoyer(slug, code).catch(e => console.warn('indexation', slug, e));
    return code;
  }

  async function verifierMisesAJour(forcer) {
    const v = verification();
    if (!forcer && v && Date.now() - v.quand < SEMAINE) return v.catalogue;
    let brut;
    try {
      const r = await global.fetch(DEPOT + 'catalogue.json', { cache: 'no-store' });
      if (!r.ok) return null;
      brut = JSON.parse(await r.text());
    } catch (e) { return null; }
    const cat = catalogueDistantValide(brut);
    if (!cat) return null;
    try {
      global.localStorage.setItem(CLE_VERIF, JSON.stringify({ quand: Date.now(), catalogue: cat }));
    } catch (e) { /* marqueur */ }
    return cat;
  }

  // --- L'index plein texte du programme de bureau ------------------------------------------------------
  const INDEX_RECONSTRUIT = '#reconstruit';
  const index = {
    etat: {},
    enCours: null,
    pret(codes) {
      return !!natif && codes.every(c => { const v = index.etat[c.slug]; return !!v && v === versionLocale(c); });
    },
    async envoyer(slug, code) {
      const corps = new TextEncoder().encode(JSON.stringify(code));
      await invoke('codes_indexer', corps);
      index.etat[slug] = String(code.version || '');
    },
    remplir() {
      if (!natif) return null;
      if (index.enCours) return index.enCours;
      index.enCours = (async () => {
        // Le programme a dû reprendre vide un index illisible : il le dit une fois, la ligne d'état aussi.
        let reconstruit = false;
        try {
          try { index.etat = (await invoke('codes_index_etat')) || {}; } catch (e) { index.etat = {}; return; }
          reconstruit = index.etat[INDEX_RECONSTRUIT] === true;
          delete index.etat[INDEX_RECONSTRUIT];
          const liste = catalogue().filter(c => disponible(c) && index.etat[c.slug] !== versionLocale(c));
          const m = liste.length;
          for (let n = 1; n <= m; n++) {
            const c = liste[n - 1];
            statutIndex((reconstruit ? 'Index de recherche illisible, reconstruction : ' : 'Préparation de la recherche : ') +
              n + ' code' + (n > 1 ? 's' : '') + ' sur ' + m + '…');
            try {
              if (copieEnVigueur(c)) {
                const copie = await idb.lire(c.slug);
                if (copie) await index.envoyer(c.slug, copie);
                continue;
              }
              try {
                await invoke('codes_indexer_pack', { slug: c.slug });
                index.etat[c.slug] = String(c.version || '');
              } catch (e) {
                await index.envoyer(c.slug, await chargerPack(c.slug));
              }
            } catch (e) { console.warn('indexation', c.slug, e); }
          }
        } finally {
          statutIndex(reconstruit ? 'Index de recherche reconstruit : l\'ancien fichier était illisible.' : '');
          index.fini = true;
        }
      })();
      return index.enCours;
    },
    fini: false,
  };
  const remplissageEnCours = () => !!index.enCours && !index.fini;

  // --- Dessin --------------------------------------------------------------------------------------
  const $ = id => doc.getElementById(id);
  function annoncer(t) { if (typeof Commun !== 'undefined' && Commun.annoncer) Commun.annoncer(t); }
  function statutIndex(t) { const e = $('biblioIndex'); if (e) { e.textContent = t; e.hidden = !t; } }
  const contenu = () => $('biblioContenu');
  const attente = (t, id) => (id ? html`<p class="b-attente" id="${id}">${t}</p>` : html`<p class="b-attente">${t}</p>`);
  const vide = t => html`<div class="empty-state">${t}</div>`;
  const legifranceCode = c => LEGIFRANCE + '/codes/texte_lc/' + encodeURIComponent(c.id || '');
  const legifranceArticle = a => LEGIFRANCE + '/codes/article_lc/LEGIARTI' + encodeURIComponent(a[3] || '');
  const lienExterne = (href, t) => html`<a href="${href}" target="_blank" rel="noopener noreferrer">${t}</a>`;

  function boutonCode(c) {
    const dispo = disponible(c);
    const titre = nombre(c.articles) + ' articles' + (dispo ? (copieEnVigueur(c) || !c.inclus ? ', téléchargé' : ', fourni') : '');
    return html`<li><button type="button" class="b-code${c.slug === vue.slug ? ' actif' : ''}" data-code="${c.slug}"${
      dispo ? '' : html` data-absent="1"`}><span class="b-nom">${c.nom}</span><small title="${titre}">${nombre(c.articles)}</small>${
      dispo ? '' : html`<span class="b-dl">Télécharger · ${mo(c.tailleDistante != null ? c.tailleDistante : c.taille)}</span>`}</button></li>`;
  }

  function listeCodes() {
    const codes = catalogue();
    const dispo = codes.filter(disponible);
    const absents = codes.filter(aTelecharger);
    const enAttente = codes.filter(c => !disponible(c) && !publie(c));
    const pluriel = n => (n > 1 ? 's' : '');
    const ouvert = g => (ouverts[g] ? html` open` : '');
    $('biblioCodes').innerHTML = html`<p class="b-groupe"><span>Sur cet appareil · ${dispo.length} code${pluriel(dispo.length)}</span><span>articles</span></p><ul>${
      dispo.map(boutonCode)}</ul>${absents.length ? html`<details class="b-adl" data-groupe="dl"${ouvert('dl')}><summary>À télécharger · ${
      absents.length} code${pluriel(absents.length)}</summary><p class="b-adl-note">Un clic télécharge le code (quelques Ko à 3 Mo) ; il reste ensuite sur l'appareil, même hors connexion.</p><ul>${
      absents.map(boutonCode)}</ul></details>` : ''}${enAttente.length ? html`<details class="b-adl b-attente-codes" data-groupe="attente"${
      ouvert('attente')}><summary>Pas encore disponibles · ${enAttente.length} code${pluriel(enAttente.length)}</summary><p class="b-adl-note">Le dépôt public Ordalis-Codes ne les propose pas encore : ils passeront dans « À télécharger » dès qu'il les aura.</p><ul>${
      enAttente.map(c => html`<li class="b-indispo" data-slug="${c.slug}"><span class="b-nom">${c.nom}</span><small>pas encore disponible</small></li>`)}</ul></details>` : ''}`;
    $('biblioCodes').querySelectorAll('details[data-groupe]').forEach(d => d.addEventListener('toggle', () => { ouverts[d.dataset.groupe] = d.open; }));

    const portee = $('biblioPortee');
    const avant = portee.value;
    portee.innerHTML = html`<option value="">Dans tous les codes</option>${dispo.map(c => html`<option value="${c.slug}">${c.nom}</option>`)}`;
    portee.value = dispo.some(c => c.slug === avant) ? avant : '';

    const maj = aMettreAJour();
    let etatMaj;
    if (maj.length) {
      const taille = maj.reduce((s, c) => s + (Number(c.tailleDistante != null ? c.tailleDistante : c.taille) || 0), 0);
      etatMaj = html`<p class="b-maj-dispo"><b>Mise à jour des codes disponible</b> : ${maj.map(c => c.nom).join(', ')}, version consolidée au ${
        dateFr(maj[0].distant)}.</p><button type="button" class="primary" id="biblioMettreAJour">Mettre à jour (${mo(taille)})</button>`;
    } else {
      const v = verification();
      // « à jour » seulement après une vérification réussie : avant, rien ne le permet de le dire.
      etatMaj = v
        ? html`<p class="b-maj-ok">Codes à jour, vérifié le ${jourEtMois(v.quand)}. <button type="button" class="lien" id="biblioVerifier">Vérifier maintenant</button></p>`
        : html`<p class="b-maj-ok">Mises à jour des codes : jamais vérifié. <button type="button" class="lien" id="biblioVerifier">Vérifier maintenant</button></p>`;
    }
    $('biblioMaj').innerHTML = etatMaj;
  }

  function marquerColonne() {
    doc.querySelectorAll('#biblioCodes .b-code').forEach(b => b.classList.toggle('actif', b.dataset.code === vue.slug));
  }

  function accueil() {
    vue.slug = '';
    marquerColonne();
    const codes = catalogue();
    const dispo = codes.filter(disponible);
    const k = codes.filter(aTelecharger).length;
    const total = dispo.reduce((s, c) => s + (Number(c.articles) || 0), 0);
    contenu().innerHTML = html`<header class="b-tete"><h2>Tous les codes</h2><p>${nombre(total)} articles en vigueur dans ${
      dispo.length} code${dispo.length > 1 ? 's' : ''} sur cet appareil${k ? ', ' + k + ' autre' + (k > 1 ? 's' : '') + ' à télécharger' : ''}.</p></header><div class="b-accueil">${
      dispo.map(c => html`<button type="button" class="b-carte" data-code="${c.slug}"><b>${c.nom}</b><span>${nombre(c.articles)} articles</span></button>`)
    }</div><p class="b-conseil">Choisissez un code pour parcourir son plan, ou cherchez à gauche un numéro (« 1240 », « L1235-3 ») ou des mots (« clause compromissoire »).</p>`;
  }

  function compteSection(code, s) {
    if (!code.compte) code.compte = [];
    if (code.compte[s] == null) {
      let n = code.parSection[s].length;
      for (const e of code.enfants[s]) n += compteSection(code, e);
      code.compte[s] = n;
    }
    return code.compte[s];
  }

  function sectionHTML(code, s) {
    return html`<details class="b-sec" data-s="${s}"><summary><span>${code.sections[s][0]}</span><small>${
      nombre(compteSection(code, s))} art.</small></summary><div class="b-dedans"></div></details>`;
  }

  function texteHTML(texte) {
    const lignes = String(texte == null ? '' : texte).split('\n');
    const h = [];
    for (let i = 0; i < lignes.length;) {
      if (lignes[i].includes(' | ')) {
        const rangs = [];
        for (let premiere = true; i < lignes.length && lignes[i].includes(' | '); i++, premiere = false) {
          const cases = lignes[i].split(' | ');
          rangs.push(premiere ? html`<tr>${cases.map(x => html`<th>${x}</th>`)}</tr>` : html`<tr>${cases.map(x => html`<td>${x}</td>`)}</tr>`);
        }
        h.push(html`<div class="b-tableau-cadre"><table class="b-tableau">${rangs}</table></div>`);
      } else {
        h.push(html`<span class="b-ligne">${lignes[i]}</span>`);
        i++;
      }
    }
    return html`${h}`;
  }

  function actionHTML(code, a, i) {
    const ca = global.CodesArticles;
    const mien = ca && typeof ca.trouver === 'function' ? ca.trouver(code.nom, a[0]) : null;
    if (mien) {
      return html`<a class="lien-action actif" href="#art-${encodeURIComponent(mien.id)}" data-mien="${mien.id}">✓ Dans mes articles</a>`;
    }
    return html`<button type="button" class="lien-action" data-ajouter="${i}">+ Ajouter à mes articles</button>`;
  }

  function articleHTML(code, i, cible) {
    const a = code.articles[i];
    const meta = html`En vigueur depuis le ${dateFr(a[2])}${
      a[5] ? html` · <span class="b-futur">nouvelle rédaction à partir du ${dateFr(a[5])}</span>` : ''}${
      a[6] ? html` · <span class="b-futur">abrogé à compter du ${dateFr(a[6])}</span>` : ''} · ${lienExterne(legifranceArticle(a), 'Légifrance ↗')}`;
    return html`<article class="b-art${cible ? ' cible' : ''}" id="b-${code.slug}-${i}" data-i="${i}"><h3>Art. ${a[0]}</h3><div class="b-texte">${
      texteHTML(a[1])}</div><p class="b-meta">${meta}</p><p class="b-actions">${actionHTML(code, a, i)}</p></article>`;
  }

  function remplirSection(code, el) {
    if (el.dataset.fait) return;
    el.dataset.fait = '1';
    const s = Number(el.dataset.s);
    el.querySelector(':scope > .b-dedans').innerHTML =
      html`${code.parSection[s].map(i => articleHTML(code, i))}${code.enfants[s].map(e => sectionHTML(code, e))}`;
  }

  const codeOuvert = () => (vue.slug && enMemoire.get(vue.slug)) || null;

  async function ouvrirCode(slug, num) {
    vue.slug = slug; vue.recherche = ''; vue.dansCode = '';
    marquerColonne();
    const c = connu(slug);
    contenu().innerHTML = html`${attente('Ouverture du ' + (c ? c.nom : 'code') + '…')}`;
    let code;
    try { code = await charger(slug); } catch (e) {
      if (vue.slug !== slug) return false;
      contenu().innerHTML = html`${vide(c && !disponible(c) && !publie(c)
        ? 'Ce code n\'est pas encore disponible : le dépôt public Ordalis-Codes ne le propose pas encore.'
        : 'Ce code n\'est pas encore sur cet appareil. Téléchargez-le dans la liste à gauche.')}`;
      return false;
    }
    if (vue.slug !== slug) return false;
    dessinerCode(code);
    if (num !== undefined && num !== null && num !== '') montrerArticle(code, num);
    return true;
  }

  function dessinerCode(code) {
    const n = code.articles.length;
    const exemple = n ? code.articles[Math.floor(n / 3)][0] : '1';
    contenu().innerHTML = html`<header class="b-tete"><h2>${code.nom}</h2><p>${nombre(n)} articles en vigueur · version consolidée au ${
      dateFr(code.version)} · ${lienExterne(legifranceCode(code), 'le code sur Légifrance ↗')}</p></header><div class="b-dans" role="search"><label for="biblioDansQ">Chercher dans ce code</label><input type="search" id="biblioDansQ" autocomplete="off" spellcheck="false" placeholder="Un numéro d'article (« ${
      exemple} ») ou des mots"><p id="biblioDansEtat" aria-live="polite" hidden></p></div><ol id="biblioDansRes" class="b-resultats" hidden></ol><div class="b-plan">${
      code.auSommet.map(i => articleHTML(code, i))}${code.racine.map(s => sectionHTML(code, s))}</div>`;
  }

  function montrerArticle(code, num) {
    let i = num;
    if (typeof num !== 'number') {
      i = code.numPlat.indexOf(numero(num));
      if (i < 0) { annoncer('Article ' + num + ' introuvable dans le ' + code.nom + '.'); return false; }
    }
    const a = code.articles[i];
    if (!a) return false;
    const chemin = [];
    const n = code.sections.length;
    for (let s = a[4], k = 0; s >= 0 && s < n && k <= n; s = code.sections[s][1], k++) chemin.unshift(s);
    const zone = contenu();
    for (const s of chemin) {
      const el = zone.querySelector('.b-sec[data-s="' + s + '"]');
      if (!el) break;
      remplirSection(code, el);
      el.open = true;
    }
    zone.querySelectorAll('.b-art.cible').forEach(e => e.classList.remove('cible'));
    const el = doc.getElementById('b-' + code.slug + '-' + i);
    if (!el) return false;
    el.classList.add('cible');
    if (el.scrollIntoView) el.scrollIntoView({ block: 'center' });
    return true;
  }

  function copier(code, i) {
    const ca = global.CodesArticles;
    if (!ca || typeof ca.ajouter !== 'function') return;
    const a = code.articles[i];
    ca.ajouter({
      matiere: matiere(code.ref, a[0]) || code.matiere || '', code: code.nom, numero: a[0], texte: a[1], vigueur: a[2],
      verifie: code.version, source: 'LEGI (DILA), version consolidée au ' + dateFr(code.version), legiarti: 'LEGIARTI' + a[3],
    });
    const el = doc.getElementById('b-' + code.slug + '-' + i);
    if (el) {
      const cible = el.classList.contains('cible');
      el.outerHTML = html`${articleHTML(code, i, cible)}`;
      const lien = doc.querySelector('#b-' + code.slug + '-' + i + ' [data-mien]');
      if (lien) lien.focus();
    }
    annoncer('Art. ' + a[0] + ' ajouté à vos articles : vous pouvez l\'annoter, le marquer « à retenir » ou en faire une carte.');
  }

  // --- Recherche -----------------------------------------------------------------------------------
  function ligneRes(slug, i, num, titres, extraitHTML) {
    const c = connu(slug) || enMemoire.get(slug);
    const court = c ? (c.abrev || c.nom || '') : '';
    return html`<li><button type="button" class="b-res" data-slug="${slug}" data-i="${Number(i)}"><b>Art. ${num}${
      court ? html` <span>${court}</span>` : ''}</b><small>${titres.slice(-2).join(' › ')}</small><span class="b-extrait">${extraitHTML}</span></button></li>`;
  }

  const titresIndex = t => (t ? String(t).split(' › ') : []);
  const ligneIndex = r => ligneRes(r.slug, r.i, r.num, titresIndex(r.titres), extraitIndex(r.extrait));
  function lignePage(h, q) {
    const a = h.code.articles[h.i];
    return ligneRes(h.code.slug, h.i, a[0], h.code.chemin(a[4]), surligner(extrait(a[1], q), q));
  }

  const citations = q => (global.OrdalisRefs && typeof global.OrdalisRefs.extraire === 'function' ? global.OrdalisRefs.extraire(q) : []);

  function chercherNumero(codes, q) {
    let refs = citations(q);
    if (!refs.length) { const n = numeroDemande(q); refs = n ? [{ code: '', numero: n }] : []; }
    const hits = [];
    for (const r of refs) {
      const cherche = numero(r.numero);
      for (const code of codes) {
        if (r.code && code.ref !== r.code) continue;
        const i = code.numPlat.indexOf(cherche);
        if (i >= 0) hits.push({ code, i, score: 1000 });
      }
    }
    return hits;
  }

  function cachesMots(code) {
    if (!code.textePlat) code.textePlat = code.articles.map(a => plat(a[1]));
    if (!code.sectionPlat) code.sectionPlat = code.sections.map(s => plat(s[0]));
  }

  function chercherMots(codes, q) {
    const mots = motsDe(q);
    if (!mots.length) return [];
    const suite = mots.join(' ');
    const hits = [];
    for (const code of codes) {
      cachesMots(code);
      const bonus = (code.slug === vue.slug ? 2 : 0) + priorite(code.slug);
      const titresDe = new Map();
      for (let i = 0; i < code.articles.length; i++) {
        const t = code.textePlat[i];
        const s = code.articles[i][4];
        let titres = titresDe.get(s);
        if (titres === undefined) {
          const chemin = [];
          const n = code.sections.length;
          for (let x = s, k = 0; x >= 0 && x < n && k <= n; x = code.sections[x][1], k++) {
            chemin.push(code.sectionPlat[x]);
          }
          titres = { tous: chemin.join(' '), propre: chemin[0] || '' };
          titresDe.set(s, titres);
        }
        let score = 0;
        let garde = true;
        for (const m of mots) {
          const n = compter(t, m, 20);
          const dansTitres = titres.tous.includes(m);
          if (!n && !dansTitres) { garde = false; break; }
          score += Math.min(n, 6) + (dansTitres ? 8 : 0) + (titres.propre.includes(m) ? 4 : 0);
        }
        if (!garde) continue;
        score += (t.includes(suite) ? 10 : 0) - Math.min(t.length / 2000, 3) + bonus;
        hits.push({ code, i, score });
      }
    }
    return trier(hits).slice(0, MAX_RESULTATS);
  }

  // Tri par score décroissant, stable.
  function trier(hits) {
    return hits.map((h, k) => [h, k]).sort((x, y) => y[0].score - x[0].score || x[1] - y[1]).map(x => x[0]);
  }

  const pause = () => new Promise(r => setTimeout(r, 0));

  function entete(q, nHits, titreCodes, k) {
    const titre = nHits ? nHits + (nHits === MAX_RESULTATS ? ' premiers' : '') + ' résultat' + (nHits > 1 ? 's' : '') : 'Aucun résultat';
    return html`<header class="b-tete"><h2>${titre}</h2><p>pour « ${q} » dans ${titreCodes}${
      k ? ' (' + k + ' autre' + (k > 1 ? 's' : '') + ' à télécharger)' : ''}</p></header>`;
  }

  function dessinerResultats(q, lignes, titreCodes, k) {
    contenu().innerHTML = html`${entete(q, lignes.length, titreCodes, k)}${lignes.length
      ? html`<ol class="b-resultats">${lignes}</ol>`
      : vide('Essayez un autre mot, ou un numéro d\'article (« 1240 », « L1235-3 »).')}`;
  }

  let derniereRecherche = 0;  // chaque appel à chercher() rend périmés les précédents
  async function chercher(texte) {
    vue.recherche = texte;
    const q = String(texte == null ? '' : texte).trim();
    // Le texte seul ne suffit pas : un changement de portée relance la même requête, et la recherche
    // plus ancienne (tous les codes, plus lente) ne doit pas écraser la nouvelle en finissant après elle.
    const numero = ++derniereRecherche;
    const perime = () => numero !== derniereRecherche || vue.recherche.trim() !== q;
    if (!q) {
      if (vue.slug) await ouvrirCode(vue.slug); else accueil();
      return;
    }
    const codes = catalogue();
    const choix = $('biblioPortee').value;
    const portee = codes.filter(c => disponible(c) && (!choix || c.slug === choix));
    if (!portee.length) { contenu().innerHTML = html`${vide('Aucun code sur cet appareil pour l\'instant.')}`; return; }
    const k = choix ? 0 : codes.filter(aTelecharger).length;
    const nomCodes = n => (choix ? 'le ' + portee[0].nom : n + ' code' + (n > 1 ? 's' : ''));

    if (natif && remplissageEnCours()) {
      contenu().innerHTML = html`${attente('Préparation de la recherche, une seule fois par version des codes…')}`;
      await index.enCours;
      if (perime()) return;
    }

    if (index.pret(portee)) {
      try {
        const refs = citations(q);
        const ref = refs.length ? refs[0] : (numeroDemande(q) ? { code: '', numero: numeroDemande(q) } : null);
        let hits = null;
        if (ref) {
          const pourNumero = portee.filter(c => !ref.code || c.ref === ref.code);
          if (pourNumero.length) {
            const r = await invoke('codes_chercher', { q, numero: ref.numero, slugs: pourNumero.map(c => c.slug), limite: MAX_RESULTATS });
            if (r && r.length) hits = r;
          }
        }
        if (!hits) {
          const r = await invoke('codes_chercher', { q, numero: null, slugs: portee.map(c => c.slug), limite: MAX_RESULTATS });
          const score = h => h.score + priorite(h.slug) / 10 + (h.slug === vue.slug ? 0.5 : 0);
          hits = trier((r || []).map(h => Object.assign({}, h, { score: score(h) })))
            .slice(0, MAX_RESULTATS);
        }
        if (perime()) return;
        dessinerResultats(q, hits.map(ligneIndex), nomCodes(portee.length), k);
        return;
      } catch (e) {
        console.warn('index des codes indisponible', e);
        if (perime()) return;
      }
    }

    const n = portee.length;
    contenu().innerHTML = html`${attente('Recherche dans ' + (choix ? 'le ' + portee[0].nom : n + ' codes') + '…', 'biblioAvance')}`;
    const charges = [];
    for (const c of portee) {
      const deja = enMemoire.has(c.slug);
      try { charges.push(await charger(c.slug)); } catch (e) { /* un code illisible est laissé de côté */ }
      if (perime()) return;
      if (!deja) {
        const av = $('biblioAvance');
        if (av) { av.textContent = 'Ouverture des codes : ' + charges.length + ' sur ' + n + '…'; await pause(); if (perime()) return; }
      }
    }
    let hits = chercherNumero(charges, q);
    if (!hits.length) hits = chercherMots(charges, q);
    if (perime()) return;
    dessinerResultats(q, hits.map(h => lignePage(h, q)), nomCodes(charges.length), k);
  }

  function montrerPlan(plan) {
    const p = contenu().querySelector('.b-plan');
    const r = $('biblioDansRes');
    if (p) p.hidden = !plan;
    if (r) r.hidden = plan;
  }
  // L'état de la recherche dans un code : un texte, ou un fragment de html`…`.
  function etatDans(etat) { const e = $('biblioDansEtat'); if (e) { e.innerHTML = html`${etat}`; e.hidden = !String(etat); } }

  async function chercherDansCode(texte) {
    const code = codeOuvert();
    if (!code) return;
    vue.dansCode = texte;
    const q = String(texte == null ? '' : texte).trim();
    const perime = () => vue.dansCode.trim() !== q || codeOuvert() !== code;
    if (!q) { montrerPlan(true); $('biblioDansRes').innerHTML = ''; etatDans(''); return; }
    const demande = numeroDemande(q);
    if (demande) {
      const forme = numero(demande);
      const i = code.numPlat.indexOf(forme);
      if (i >= 0) {
        montrerPlan(true); $('biblioDansRes').innerHTML = '';
        montrerArticle(code, i);
        etatDans('Art. ' + code.articles[i][0] + ' : ouvert dans le plan, ci-dessous.');
        return;
      }
      const debuts = [];
      for (let k = 0; k < code.numPlat.length && debuts.length < MAX_DEBUTS; k++) {
        if (code.numPlat[k].startsWith(forme)) debuts.push(k);
      }
      if (debuts.length) {
        $('biblioDansRes').innerHTML = html`${debuts.map(k => {
          const t = String(code.articles[k][1] || '').replace(/\n/g, ' ');
          return ligneRes(code.slug, k, code.articles[k][0], code.chemin(code.articles[k][4]), t.slice(0, 200) + (t.length > 200 ? '…' : ''));
        })}`;
        montrerPlan(false);
        const nb = debuts.length;
        etatDans('Pas d\'article ' + q + ' exactement : ' + (nb === MAX_DEBUTS ? 'les 40 premiers' : nb) + ' article' +
          (nb > 1 ? 's commencent' : ' commence') + ' ainsi.');
        return;
      }
    }
    let lignes = null;
    if (index.pret([connu(code.slug) || { slug: code.slug, inclus: false }])) {
      try {
        const r = await invoke('codes_chercher', { q, numero: null, slugs: [code.slug], limite: MAX_RESULTATS });
        lignes = (r || []).map(ligneIndex);
      } catch (e) { console.warn('index des codes indisponible', e); }
    }
    if (perime()) return;
    if (!lignes) lignes = chercherMots([code], q).map(h => lignePage(h, q));
    $('biblioDansRes').innerHTML = html`${lignes}`;
    montrerPlan(false);
    const n = lignes.length;
    etatDans(n
      ? n + (n === MAX_RESULTATS ? ' premiers' : '') + ' article' + (n > 1 ? 's' : '') + ' pour « ' + q + ' » dans ce code.'
      : demande ? 'Aucun article ' + q + ' dans ce code, ni de texte « ' + q + ' ».'
        : 'Aucun article de ce code ne contient « ' + q + ' ». Essayez un autre mot ou un numéro.');
  }

  // --- Clics et montage ----------------------------------------------------------------------------
  // Ce que dit l'échec d'un téléchargement : le réseau n'est mis en cause que quand rien n'a répondu.
  function messageEchec(c, e) {
    if (e && e.motif) return 'Téléchargement refusé : le fichier reçu pour le ' + c.nom + ' est mal formé (' + e.motif + '). Rien n\'a été enregistré.';
    if (e && e.statut === 404) return 'Le ' + c.nom + ' n\'est pas encore sur le dépôt public Ordalis-Codes. Réessayez plus tard.';
    if (e && e.statut) return 'Téléchargement impossible : le dépôt public Ordalis-Codes a répondu ' + e.statut + '. Réessayez plus tard.';
    if (e && e.stockage) return 'Téléchargement impossible : cet appareil n\'a pas pu enregistrer le code.';
    return 'Téléchargement impossible (pas de connexion ?). Réessayez plus tard.';
  }

  async function clicCode(bouton) {
    const slug = bouton.dataset.code;
    const c = connu(slug);
    if (!c) return;
    if (bouton.dataset.absent) {
      bouton.disabled = true;
      const dl = bouton.querySelector('.b-dl');
      if (dl) dl.textContent = 'Téléchargement…';
      annoncer('Téléchargement du ' + c.nom + ' depuis le dépôt public Ordalis-Codes. Rien de vos données n\'est envoyé.');
      try { await telecharger(slug); } catch (e) {
        annoncer(messageEchec(c, e));
        bouton.disabled = false;
        listeCodes();
        return;
      }
      annoncer(c.nom + ' téléchargé : il reste sur cet appareil, même hors connexion.');
      listeCodes();
    }
    $('biblioQ').value = '';
    await ouvrirCode(slug);
  }

  async function mettreAJour(bouton) {
    bouton.disabled = true;
    bouton.textContent = 'Mise à jour…';
    const liste = aMettreAJour();
    let ok = 0;
    for (const c of liste) { try { await telecharger(c.slug); ok++; } catch (e) { /* compté */ } }
    annoncer(ok === liste.length ? 'Codes mis à jour.' : 'Mise à jour incomplète (' + ok + ' sur ' + liste.length + ') : réessayez plus tard.');
    listeCodes();
    if (vue.slug) await ouvrirCode(vue.slug);
  }

  function surClic(ev) {
    const t = ev.target;
    if (!t || !t.closest) return;
    const code = codeOuvert();
    let el;
    if ((el = t.closest('[data-code]'))) { clicCode(el); return; }
    if ((el = t.closest('#biblioDansRes .b-res'))) {
      if (!code) return;
      montrerPlan(true);
      montrerArticle(code, Number(el.dataset.i));
      etatDans(html`Art. ${code.articles[Number(el.dataset.i)][0]} : ouvert dans le plan. <button type="button" class="lien-action actif" data-retour-res>Revenir aux résultats</button>`);
      return;
    }
    if ((el = t.closest('[data-retour-res]'))) {
      montrerPlan(false);
      etatDans('');
      const f = $('biblioDansQ');
      chercherDansCode(f ? f.value : '');
      return;
    }
    if ((el = t.closest('.b-res'))) {
      const slug = el.dataset.slug, i = Number(el.dataset.i);
      $('biblioQ').value = '';
      ouvrirCode(slug).then(ok => { const c = codeOuvert(); if (ok && c && c.slug === slug) montrerArticle(c, i); });
      return;
    }
    if ((el = t.closest('[data-ajouter]'))) { if (code) copier(code, Number(el.dataset.ajouter)); return; }
    if ((el = t.closest('[data-mien]'))) {
      ev.preventDefault();
      if (global.CodesArticles && typeof global.CodesArticles.ouvrirMien === 'function') global.CodesArticles.ouvrirMien(el.dataset.mien);
      return;
    }
    if ((el = t.closest('#biblioVerifier'))) {
      el.disabled = true;
      verifierMisesAJour(true).finally(listeCodes);
      return;
    }
    if ((el = t.closest('#biblioMettreAJour'))) mettreAJour(el);
  }

  let minuterieQ = null;
  let minuterieDans = null;
  function attacher() {
    $('vueCodes').addEventListener('click', surClic);
    contenu().addEventListener('toggle', ev => {
      const el = ev.target;
      const code = codeOuvert();
      if (el && el.classList && el.classList.contains('b-sec') && el.open && code) remplirSection(code, el);
    }, true);
    $('biblioQ').addEventListener('input', () => {
      clearTimeout(minuterieQ);
      minuterieQ = setTimeout(() => chercher($('biblioQ').value), DELAI_FRAPPE);
    });
    $('biblioPortee').addEventListener('change', () => {
      if ($('biblioQ').value.trim()) { clearTimeout(minuterieQ); chercher($('biblioQ').value); }
    });
    contenu().addEventListener('input', ev => {
      if (ev.target.id !== 'biblioDansQ') return;
      clearTimeout(minuterieDans);
      minuterieDans = setTimeout(() => chercherDansCode(ev.target.value), DELAI_FRAPPE);
    });
    contenu().addEventListener('keydown', ev => {
      if (ev.target.id !== 'biblioDansQ') return;
      if (ev.key === 'Enter') {
        ev.preventDefault(); clearTimeout(minuterieDans); chercherDansCode(ev.target.value);
      } else if (ev.key === 'Escape' && ev.target.value) {
        ev.preventDefault(); clearTimeout(minuterieDans); ev.target.value = ''; chercherDansCode('');
      }
    });
  }

  let montage = null;
  function monter() {
    if (!montage) {
      montage = (async () => {
        telecharges = await idb.versions();
        listeCodes();
        accueil();
        attacher();
        verifierMisesAJour(false).then(cat => { if (cat) listeCodes(); });
        index.remplir();
      })();
    }
    return montage;
  }

  async function ouvrir(ref, num) {
    await monter();
    const c = catalogue().find(x => x.ref === ref || x.slug === ref);
    if (!c) return false;
    if (!disponible(c)) {
      accueil();
      annoncer(publie(c) ? 'Le ' + c.nom + ' n\'est pas encore sur cet appareil : téléchargez-le dans la liste.'
        : 'Le ' + c.nom + ' n\'est pas encore disponible : le dépôt public Ordalis-Codes ne le propose pas encore.');
      return false;
    }
    $('biblioQ').value = '';
    await ouvrirCode(c.slug, num == null || num === '' ? undefined : String(num));
    return true;
  }

  async function chercherPublic(q) {
    await monter();
    $('biblioQ').value = q;
    chercher(q);
  }

  const connait = ref => catalogue().some(c => c.ref === ref);

  global.OrdalisBibliotheque = {
    monter, ouvrir, chercher: chercherPublic, connait,
    _outils: {
      esc, nombre, mo, dateFr, jourEtMois, numero, numeroDemande, plat, motsDe, priorite, matiere, extrait, surligner,
      extraitIndex, catalogueDistantValide, catalogue, verification, verifierMisesAJour, chercherNumero, chercherMots,
      preparer, charger, telecharger, motifCodeInvalide, index, DEPOT,
    },
  };
})(typeof window !== 'undefined' ? window : globalThis);
