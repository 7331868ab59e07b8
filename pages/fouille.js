// fouille.js — l'index local de la recherche commune : les données de chaque outil (Zezevovovo,
// Dodevozez) et les tables préchargées (entrées de la suite, procédures de Dodevozez quand la page
// les a). Les bases chiffrées de Zezevovovo sont sautées sans être lues.
// Publie : window.OrdalisFouille { indexer(), chercher(requete), construire(lire, tables),
// rechercher(index, requete) }.
// Attend : donnees.js (localStorage). Chargé en defer ; charge exemples.js à la demande.
// Les liens sont construits ici, parties encodées ; aucune adresse stockée n'est reprise telle quelle.
(function (global) {
  'use strict';
  const MAX = 40;

  function normaliser(t) {
    return sansAccents(t).toLowerCase()
      .replace(/[\u2019\u02bc]/g, "'");
  }
  const texte = v => (v == null ? '' : String(v));

  function entree(outil, titre, detail, lien, poids, mots) {
    return { outil, titre: texte(titre), detail: texte(detail), lien, _poids: poids,
      _titre: normaliser(titre), _texte: normaliser([titre, detail, mots].join(' ')) };
  }

  function lireJSON(lire, cle) {
    try { const brut = lire(cle); return brut == null ? null : JSON.parse(brut); } catch (e) { return null; }
  }
  const estChiffre = v => !!v && typeof v === 'object' && !!v.enc && !!v.ct;
  const liste = v => (Array.isArray(v) ? v.filter(x => x && typeof x === 'object') : []);
  const joindre = (...p) => p.map(texte).filter(Boolean).join(' · ');

  const REGISTRES = [
    ['soc', 'Société', r => r.nom, r => joindre('Société', r.ref, r.forme, r.ville)],
    ['ctr', 'Contrat', r => r.titre, r => joindre('Contrat', r.ref, r.type, r.stat)],
    ['lit', 'Litige', r => r.obj, r => joindre('Litige', r.ref, r.adv, r.jur, r.rg)],
    ['cons', 'Consultation', r => r.obj, r => joindre('Consultation', r.ref, r.dem, r.stat)],
  ];

  function depuisZezevovovo(lire, sortie) {
    for (const p of liste(lireJSON(lire, 'sj-profiles'))) {
      if (typeof p.id !== 'string') continue;
      const base = lireJSON(lire, 'sjp-' + p.id + '-data');
      if (!base || typeof base !== 'object' || estChiffre(base)) continue;
      for (const [cle, genre, titre, detail] of REGISTRES) {
        for (const r of liste(base[cle])) {
          const lien = 'diligences.html#pf=' + encodeURIComponent(p.id) + '&' + cle + '=' + encodeURIComponent(texte(r.ref));
          const mots = Array.isArray(r.tags) ? r.tags.join(' ') : '';
          sortie.push(entree('Zezevovovo', titre(r) || r.ref || genre, detail(r), lien, 2, mots));
        }
      }
    }
  }

  function nomsProcedures(procedures) {
    const noms = new Map();
    for (const p of liste(procedures)) noms.set(p.id, p.nom);
    return noms;
  }

  function depuisDodevozez(lire, procedures, sortie) {
    const agenda = lireJSON(lire, 'quantieme_agenda');
    const noms = nomsProcedures(procedures);
    for (const d of liste(agenda && agenda.dossiers)) {
      const nom = texte(d.dossier).trim();
      sortie.push(entree('Dodevozez', nom || 'Dossier sans nom',
        joindre('Affaire', noms.get(d.procedure) || d.procedure, d.depart ? 'départ le ' + d.depart : ''),
        'quantieme.html?agenda=1', 2, d.carnet));
    }
    for (const p of liste(procedures)) {
      sortie.push(entree('Dodevozez', p.nom, joindre('Procédure', p.juridiction, p.matiere),
        'quantieme.html?q=' + encodeURIComponent(texte(p.nom)), 0, p.declencheur));
    }
  }

  // Seules les adresses relatives de la suite (une page .html, puis ? ou #) passent.
  const LIEN_SUR = /^[A-Za-z0-9-]+\.html(?:[?#].*)?$/;
  function depuisExemples(exemples, sortie) {
    for (const e of liste(exemples)) {
      if (!LIEN_SUR.test(texte(e.lien))) continue;
      sortie.push(entree(texte(e.outil) || 'Ordalis', e.titre, e.detail, e.lien, 1, e.mots));
    }
  }

  // Pur : `lire(cle)` donne le texte stocké ; `tables` les tables préchargées disponibles.
  function construire(lire, tables) {
    const sortie = [];
    depuisZezevovovo(lire, sortie);
    depuisDodevozez(lire, tables && tables.procedures, sortie);
    depuisExemples(tables && tables.exemples, sortie);
    return sortie;
  }

  // Pur : au plus 40 entrées, les meilleures d'abord, regroupées par outil.
  function rechercher(index, requete) {
    const q = normaliser(requete).trim();
    if (!q) return [];
    const termes = q.split(/\s+/);
    const trouves = [];
    for (const e of index) {
      if (!termes.every(t => e._texte.includes(t))) continue;
      let score = e._poids;
      if (e._titre.startsWith(q)) score += 4;
      for (const t of termes) {
        if (new RegExp('(^|[^a-z0-9])' + t.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).test(e._titre)) score += 3;
        else if (e._titre.includes(t)) score += 2;
        else score += 1;
      }
      trouves.push(Object.assign({}, e, { _score: score }));
    }
    trouves.sort((a, b) => b._score - a._score);
    const meilleurs = trouves.slice(0, MAX);
    const ordre = [];
    for (const e of meilleurs) if (!ordre.includes(e.outil)) ordre.push(e.outil);
    return ordre.flatMap(o => meilleurs.filter(e => e.outil === o));
  }

  let index = null;
  let chargees = false;

  function tables() {
    let procedures = null;
    // quantieme-referentiel.js n'est là que sur certaines pages, ou une fois chargé à la demande.
    // eslint-disable-next-line no-undef
    try { procedures = typeof PROCEDURES !== 'undefined' ? PROCEDURES : null; } catch (e) { procedures = null; }
    return { exemples: global.ORDALIS_EXEMPLES || null, procedures };
  }

  // Les tables absentes sont chargées une fois ; l'index est refait à leur arrivée.
  function chargerTables() {
    if (chargees || !global.document || !global.document.head) return;
    chargees = true;
    const voulues = [];
    if (!global.ORDALIS_EXEMPLES) voulues.push('exemples.js');
    const chemin = (global.location && global.location.pathname) || '';
    const page = chemin.slice(chemin.lastIndexOf('/') + 1) || 'Hub.html';
    // Les noms des procédures : sur l'accueil, et partout où l'agenda de Dodevozez a des affaires.
    if (!tables().procedures && (page === 'Hub.html' || lireStockage('quantieme_agenda'))) voulues.push('quantieme-referentiel.js');
    for (const src of voulues) {
      const s = global.document.createElement('script');
      s.src = src;
      s.onload = () => {
        indexer();
        if (typeof global.dispatchEvent === 'function') global.dispatchEvent(new global.Event('ordalis-fouille'));
      };
      s.onerror = () => console.warn('[Ordalis] recherche : table absente', src);
      global.document.head.appendChild(s);
    }
  }

  function lireStockage(cle) {
    try { return global.localStorage.getItem(cle); } catch (e) { return null; }
  }

  function indexer() {
    chargerTables();
    index = construire(lireStockage, tables());
    return index.length;
  }

  function chercher(requete) {
    if (!index) indexer();
    return rechercher(index, requete);
  }

  global.OrdalisFouille = { indexer, chercher, construire, rechercher };
})(typeof window !== 'undefined' ? window : globalThis);
