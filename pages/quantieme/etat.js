// pages/quantieme/etat.js — l'état d'un dossier (EtatDossier) : ses différences avec la table des
// procédures, écrites depuis le dossier ouvert et relues en un dossier calculé. Le même objet est le
// fichier du dossier, le contenu du lien partagé, une entrée de l'agenda, un cliché d'annulation et
// la copie de secours ; l'ordre de ses clés fait partie du format (l'empreinte compare des textes).
// Publie (dans window.Quantieme) : etatDe, etatDossier, motifRefus, hydrater, nomFichierDossier,
// texteFichierDossier, etatsDuTexte, HEURE_DEFAUT.
// Attend : calendrier.js (cle, jourDeCle, deuxChiffres, BORNES_DELAI), moteur.js (copieProcedure,
// calculerEcheances), quantieme-referentiel.js (procedureParId, UNITES, DISTANCES, DEFAUTS), lus à
// l'appel ; Quantieme.app pour etatDossier. Pur : ni DOM ni stockage.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const HEURE_DEFAUT = (typeof DEFAUTS !== 'undefined' && DEFAUTS.heure) || '09:00';
  const aPropre = (o, k) => Object.prototype.hasOwnProperty.call(o, k);
  const texte = (v) => (typeof v === 'string' ? v : '');
  const estObjet = (v) => !!v && typeof v === 'object' && !Array.isArray(v);

  function tableDe(id) {
    return typeof procedureParId === 'function' ? procedureParId(id) : null;
  }

  function unitesConnues() {
    const u = typeof UNITES !== 'undefined' ? UNITES : [];
    return new Set((Array.isArray(u) ? u : Object.entries(u)).map((l) => (Array.isArray(l) ? l[0] : l.valeur)));
  }

  // La différence d'une étape du dossier avec sa ligne de table (absente : étape créée par l'utilisateur).
  function diffEtape(e, t) {
    const d = {};
    if (e.dateFixee) d.f = e.dateFixee;
    if (e.interrompu) d.it = e.interrompu;
    if (e.fait) { d.k = 1; if (e.faitLe) d.kl = e.faitLe; }
    if (e.visible === false) d.v = 0;
    if (e.exporte === false) d.x = 0;
    if (!t) {
      d.n = {
        libelle: e.libelle, delai: e.delai, unite: e.unite, depuis: texte(e.depuis), texte: e.texte,
        nature: e.nature, note: texte(e.note), pieces: Array.isArray(e.pieces) ? e.pieces.slice() : [],
        distance: !!e.distance, franc: !!e.franc, reporteOuvrable: e.reporteOuvrable !== false,
      };
      return d;
    }
    if (e.libelle !== t.libelle) d.l = e.libelle;
    if (String(e.delai) !== String(t.delai)) d.d = e.delai;
    if (e.unite !== t.unite) d.u = e.unite;
    if (texte(e.depuis) !== texte(t.depuis)) d.de = texte(e.depuis);
    if (e.texte !== t.texte) d.t = e.texte;
    if (e.nature !== t.nature) d.na = e.nature;
    if (texte(e.note) !== texte(t.note)) d.no = texte(e.note);
    const pe = Array.isArray(e.pieces) ? e.pieces : [];
    if (pe.join('|') !== (Array.isArray(t.pieces) ? t.pieces : []).join('|')) d.p = pe.slice();
    if (!!e.distance !== !!t.distance) d.di = e.distance ? 1 : 0;
    if (!!e.franc !== !!t.franc) d.fr = e.franc ? 1 : 0;
    if ((e.reporteOuvrable !== false) !== (t.reporteOuvrable !== false)) d.ro = e.reporteOuvrable !== false ? 1 : 0;
    return d;
  }

  // L'EtatDossier d'un dossier {procedure, depart, dossier, distance, alsace, carnet, piecesCochees,
  // reponses}, les clés dans l'ordre du format ; null sans procédure.
  function etatDe(dossier, table = dossier && dossier.procedure ? tableDe(dossier.procedure.id) : null) {
    if (!dossier || !dossier.procedure) return null;
    const p = dossier.procedure;
    const etapesTable = table && Array.isArray(table.etapes) ? table.etapes : [];
    const parId = new Map(etapesTable.map((t) => [t.id, t]));
    const etapes = {};
    for (const e of p.etapes) {
      const d = diffEtape(e, parId.get(e.id));
      if (Object.keys(d).length) etapes[e.id] = d;
    }
    const presents = new Set(p.etapes.map((e) => e.id));
    const ids = p.etapes.map((e) => e.id);
    const restants = etapesTable.map((t) => t.id).filter((id) => presents.has(id));
    const memeOrdre = ids.length === restants.length && ids.every((id, i) => id === restants[i]);
    const depart = dossier.depart;
    const heure = p.avecHeure && depart ? Q.deuxChiffres(depart.getHours()) + ':' + Q.deuxChiffres(depart.getMinutes()) : HEURE_DEFAUT;
    const cochees = dossier.piecesCochees;  // un Set, ou une liste
    const pieces = cochees && typeof cochees[Symbol.iterator] === 'function' && typeof cochees !== 'string'
      ? Array.from(cochees) : [];
    const etat = {
      v: 1,
      procedure: p.id,
      depart: depart ? Q.cle(depart) : '',
      heure,
      dossier: texte(dossier.dossier),
      distance: typeof dossier.distance === 'number' ? dossier.distance : 0,
      alsace: dossier.alsace ? 1 : 0,
      carnet: texte(dossier.carnet),
      etapes,
      supprimees: etapesTable.map((t) => t.id).filter((id) => !presents.has(id)),
      pieces,
    };
    if (!memeOrdre) etat.ordre = ids;
    const reponses = estObjet(dossier.reponses) ? dossier.reponses : {};
    if (Object.keys(reponses).length) etat.reponses = { ...reponses };
    return etat;
  }

  function etatDossier() {
    const app = Q.app;
    return app && app.procedure ? etatDe(app) : null;
  }

  const RE_HEURE = /^([01]\d|2[0-3]):[0-5]\d$/;

  function delaiValide(delai, unite, unites) {
    if (!unites.has(unite)) return false;
    if (typeof delai !== 'number' && typeof delai !== 'string') return false;
    if (typeof delai === 'string' && !/^\s*-?\d+(\.\d+)?\s*$/.test(delai)) return false;
    const n = Number(delai);
    const max = Q.BORNES_DELAI[unite];
    return Number.isFinite(n) && Math.abs(n) <= max;
  }

  const estListeDeTextes = (v) => Array.isArray(v) && v.every((x) => typeof x === 'string');
  const jourOuAbsent = (o, k) => !aPropre(o, k) || Q.jourDeCle(o[k]) !== null;

  // Le motif de refus d'un état venu du dehors (fichier, lien, agenda, copie de secours), ou le texte
  // vide quand il est recevable. La procédure inconnue a son propre message.
  function motifRefus(etat) {
    if (!estObjet(etat) || typeof etat.procedure !== 'string' || !etat.procedure) return 'Dossier illisible.';
    const table = tableDe(etat.procedure);
    if (!table) return 'Procédure inconnue dans ce fichier.';
    if (Q.jourDeCle(etat.depart) === null) return "Dossier refusé : la date de départ n'est pas une date réelle.";
    if (aPropre(etat, 'heure') && !(typeof etat.heure === 'string' && RE_HEURE.test(etat.heure))) {
      return "Dossier refusé : l'heure de départ est invalide.";
    }
    if (aPropre(etat, 'distance') && ![0, 1, 2].includes(etat.distance)) return 'Dossier refusé : délai de distance inconnu.';
    for (const k of ['dossier', 'carnet']) {
      if (aPropre(etat, k) && typeof etat[k] !== 'string') return 'Dossier illisible.';
    }
    for (const k of ['supprimees', 'pieces', 'ordre']) {
      if (aPropre(etat, k) && !estListeDeTextes(etat[k])) return 'Dossier illisible.';
    }
    if (aPropre(etat, 'reponses') && !(estObjet(etat.reponses) &&
      Object.values(etat.reponses).every((r) => typeof r === 'string'))) return 'Dossier illisible.';
    if (aPropre(etat, 'etapes') && !estObjet(etat.etapes)) return 'Dossier illisible.';
    const unites = unitesConnues();
    const parId = new Map(table.etapes.map((t) => [t.id, t]));
    for (const [id, d] of Object.entries(etat.etapes || {})) {
      const refus = "Dossier refusé : délai ou unité invalide pour l'étape « " + id.slice(0, 40) + ' ».';
      if (!estObjet(d)) return 'Dossier illisible.';
      if (!jourOuAbsent(d, 'f') || !jourOuAbsent(d, 'it') || !jourOuAbsent(d, 'kl')) {
        return "Dossier refusé : date invalide pour l'étape « " + id.slice(0, 40) + ' ».';
      }
      for (const k of ['l', 't', 'na', 'no', 'de']) if (aPropre(d, k) && typeof d[k] !== 'string') return 'Dossier illisible.';
      if (aPropre(d, 'p') && !estListeDeTextes(d.p)) return 'Dossier illisible.';
      if (aPropre(d, 'n')) {
        const n = d.n;
        if (!estObjet(n) || typeof n.libelle !== 'string' || !delaiValide(n.delai, n.unite, unites)) return refus;
        if (aPropre(n, 'pieces') && !estListeDeTextes(n.pieces)) return 'Dossier illisible.';
        for (const k of ['depuis', 'texte', 'nature', 'note']) if (aPropre(n, k) && typeof n[k] !== 'string') return 'Dossier illisible.';
      }
      const t = parId.get(id);
      if (aPropre(d, 'u') || aPropre(d, 'd')) {
        const unite = aPropre(d, 'u') ? d.u : t ? t.unite : d.n && d.n.unite;
        const delai = aPropre(d, 'd') ? d.d : t ? t.delai : d.n && d.n.delai;
        if (!delaiValide(delai, unite, unites)) return refus;
      }
    }
    return '';
  }

  // Le dossier calculé d'un état (DossierHydrate), sans toucher au dossier ouvert ; null quand
  // l'état est refusé (motifRefus dit pourquoi).
  function hydrater(etat) {
    if (motifRefus(etat)) return null;
    const procedure = Q.copieProcedure(tableDe(etat.procedure));
    const supprimees = new Set(etat.supprimees || []);
    procedure.etapes = procedure.etapes.filter((e) => !supprimees.has(e.id));
    for (const [id, d] of Object.entries(etat.etapes || {})) {
      let e = procedure.etapes.find((x) => x.id === id);
      if (!e && d.n) {
        // Un fichier venu d'ailleurs peut taire le fondement ou la nature : vides, et impératif,
        // la lecture qui ne met jamais en retard.
        e = Q.copieProcedure({ etapes: [{ texte: '', ...d.n, id, delai: Number(d.n.delai) }] }).etapes[0];
        procedure.etapes.push(e);
      }
      if (!e) continue;
      if (aPropre(d, 'l')) e.libelle = d.l;
      if (aPropre(d, 'd')) e.delai = Number(d.d);
      if (aPropre(d, 'u')) e.unite = d.u;
      if (aPropre(d, 'de')) e.depuis = d.de;
      if (aPropre(d, 't')) e.texte = d.t;
      if (aPropre(d, 'na')) e.nature = d.na;
      if (e.nature !== 'indicatif') e.nature = 'imperatif';
      if (aPropre(d, 'no')) e.note = d.no;
      if (aPropre(d, 'p')) e.pieces = d.p.slice();
      if (aPropre(d, 'di')) e.distance = !!d.di;
      if (aPropre(d, 'fr')) e.franc = !!d.fr;
      if (aPropre(d, 'ro')) e.reporteOuvrable = !!d.ro;
      if (d.f) e.dateFixee = d.f;
      if (d.it) e.interrompu = d.it;
      if (d.v === 0) e.visible = false;
      if (d.x === 0) e.exporte = false;
      if (d.k) { e.fait = true; e.faitLe = d.kl || ''; }
    }
    if (Array.isArray(etat.ordre)) {
      const place = new Map(etat.ordre.map((id, i) => [id, i]));
      const rang = (e) => (place.has(e.id) ? place.get(e.id) : 999);
      procedure.etapes.sort((a, b) => rang(a) - rang(b));  // tri stable
    }
    const [h, m] = (etat.heure || HEURE_DEFAUT).split(':').map(Number);
    const depart = Q.jourDeCle(etat.depart, h, m);
    const distance = typeof etat.distance === 'number' ? etat.distance : 0;
    const alsace = !!etat.alsace;
    const reponses = { ...(etat.reponses || {}) };
    const echeances = Q.calculerEcheances(procedure, depart, { alsace, distanceMois: distance, reponses });
    return {
      procedure, depart, distance, alsace, echeances, reponses,
      dossier: texte(etat.dossier), carnet: texte(etat.carnet), pieces: new Set(etat.pieces || []),
    };
  }

  // « Affaire Été 2 » → « affaire-t-2-dossier-ipayer.json » ; sans nom, « dossier-ipayer.json ».
  function nomFichierDossier(nom, id) {
    const n = texte(nom).trim();
    const slug = n ? n.replace(/[^A-Za-z0-9_-]+/g, '-').toLowerCase() + '-' : '';
    return slug + 'dossier-' + id + '.json';
  }

  function texteFichierDossier(etat) {
    return JSON.stringify(etat, null, 2);
  }

  // Les états d'un fichier ouvert : ceux d'un fichier d'agenda, ou le fichier lui-même ; null quand
  // le texte n'est pas du JSON.
  function etatsDuTexte(t) {
    let v;
    try { v = JSON.parse(t); } catch (e) { return null; }
    if (estObjet(v) && v.type === 'agenda' && Array.isArray(v.dossiers)) return v.dossiers.slice();
    return [v];
  }

  Object.assign(Q, {
    HEURE_DEFAUT, etatDe, etatDossier, motifRefus, hydrater, nomFichierDossier, texteFichierDossier,
    etatsDuTexte,
  });
})(typeof window !== 'undefined' ? window : globalThis);
