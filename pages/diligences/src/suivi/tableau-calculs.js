// Tableau de bord — ce que l'accueil affiche, calculé depuis une base et la date du jour.
// sjSuivi : aides _tb… du suivi partagées entre ses fragments.
// Publie : tbNomAffiche, tbAccueil, tbFinsContrat, tbLitigesActifs, tbBarres, tbActivite, tbFinances,
// tbEnAttente, tbAlertesListe, tbAlertesBoite, tbAlertesJour, tbProchaines, tbDeplacerTuile, tbTexte,
// TB_TYPES_CONTRAT, TB_COULEURS_TYPES, TB_NIVEAUX, TB_COULEURS_NIVEAUX.
// Les textes sortent en morceaux { t, b } (b : en gras) : seul le dessin les met en balisage, échappés.
// Attend : fmtDate, sjMontantLu, sjSuivi, tbCompter, tbCourant, tbDansFenetre, tbDenonce, tbEcart,
// tbOuvertL, tbTrierStable.
'use strict';

const TB_TYPES_CONTRAT = ['Fourniture', 'Prestation de services', 'Distribution', 'Bail commercial', 'NDA', 'Partenariat', 'Cession'];
const TB_COULEURS_TYPES = ['#63b3ed', '#48bb78', '#f6ad55', '#b794f4', '#fc8181', '#c9a84c', '#4fd1c5'];
const TB_NIVEAUX = ['Faible', 'Modere', 'Eleve', 'Critique'];
const TB_COULEURS_NIVEAUX = ['#48bb78', '#f6ad55', '#fc8181', '#e53e3e'];

function _tbListes(db) {
  db = db || {};
  return { soc: db.soc || [], ctr: db.ctr || [], lit: db.lit || [], cons: db.cons || [] };
}
sjSuivi._tbListes = _tbListes;

// Texte brut de morceaux { t, b }.
function tbTexte(morceaux) { return morceaux.map(m => m.t).join(''); }

// Le nom d'un profil, sauf un nom par défaut (« Mon profil », « Profil 3 ») qui ne se dit pas.
function tbNomAffiche(nom) {
  const n = String(nom == null ? '' : nom).trim();
  if (!n || n === 'Mon profil' || /^Profil \d+$/.test(n)) return '';
  return n;
}

// Salutation et phrase de synthèse. `maintenant` donne le jour et l'heure.
function tbAccueil(db, maintenant, nom) {
  const b = _tbListes(db);
  const vide = !b.soc.length && !b.ctr.length && !b.lit.length && !b.cons.length;
  const qui = tbNomAffiche(nom);
  const salut = (maintenant.getHours() < 18 ? 'Bonjour' : 'Bonsoir') + (qui ? ' ' + qui : '') + '. ' +
    (vide ? 'Commençons par ajouter vos premiers éléments.' : 'Voici ce qui demande votre attention.');
  const F = tbCompter(b.ctr, c => tbCourant(c) && tbDansFenetre(c.fin, maintenant, 0, 30));
  const A = tbCompter(b.lit, l => tbDansFenetre(l.aud, maintenant, 0, 30));
  const C = tbCompter(b.lit, l => tbOuvertL(l) && l.niv === 'Critique');
  const pieces = [];
  if (F > 0) pieces.push([{ t: String(F), b: true }, { t: F > 1 ? ' contrats arrivent à échéance' : ' contrat arrive à échéance' }]);
  if (A > 0) pieces.push([{ t: String(A), b: true }, { t: A > 1 ? ' audiences sont prévues' : ' audience est prévue' }]);
  let synthese = [];
  if (pieces.length) {
    synthese.push({ t: 'Dans les 30 prochains jours : ' });
    pieces.forEach((p, i) => { if (i) synthese.push({ t: ', ' }); synthese = synthese.concat(p); });
    synthese.push({ t: '.' });
  } else {
    synthese.push({ t: "Rien d'urgent dans les 30 prochains jours." });
  }
  if (C > 0) {
    synthese.push({ t: ' ' }, { t: String(C), b: true },
      { t: C > 1 ? ' litiges sont classés « critique ».' : ' litige est classé « critique ».' });
  }
  return { vide, salut, synthese };
}

// Fins de contrat (tout statut) dans les 30 jours, par date croissante, les 5 premières.
function tbFinsContrat(db, aujourdhui, max = 5) {
  const ctr = _tbListes(db).ctr;
  const l = [];
  ctr.forEach((c, i) => {
    if (tbDansFenetre(c.fin, aujourdhui, 0, 30)) l.push({ c, i, d: tbEcart(c.fin, aujourdhui) });
  });
  return tbTrierStable(l, (a, b) => a.d - b.d).slice(0, max);
}

// Les premiers litiges ouverts, dans l'ordre de la base.
function tbLitigesActifs(db, max = 5) {
  const l = [];
  _tbListes(db).lit.forEach((x, i) => { if (tbOuvertL(x)) l.push({ l: x, i }); });
  return l.slice(0, max);
}

// Comptes d'un champ sur une liste fixe de valeurs ; une valeur hors liste ne compte pas.
function tbBarres(items, champ, cles) {
  const n = cles.map(k => tbCompter(items, x => x && x[champ] === k));
  return { comptes: n, max: Math.max(1, ...n) };
}

// Douze mois finissant par le mois courant : débuts de contrat et ouvertures de litige.
function tbActivite(db, aujourdhui) {
  const b = _tbListes(db);
  const mois = [];
  for (let k = 11; k >= 0; k--) {
    const d = new Date(aujourdhui.getFullYear(), aujourdhui.getMonth() - k, 1);
    mois.push({ annee: d.getFullYear(), mois: d.getMonth(), n: 0, m: 0 });
  }
  const cle = (iso) => {
    const p = typeof iso === 'string' ? iso.slice(0, 10).split('-') : [];
    return p.length === 3 ? (+p[0]) * 12 + (+p[1] - 1) : NaN;
  };
  for (const x of mois) {
    const k = x.annee * 12 + x.mois;
    x.n = tbCompter(b.ctr, c => cle(c.debut) === k);
    x.m = tbCompter(b.lit, l => cle(l.date) === k);
  }
  const top = Math.max(1, ...mois.map(x => Math.max(x.n, x.m)));
  return { mois, top };
}

// Les trois cartes financières.
function tbFinances(db) {
  const b = _tbListes(db);
  const ouverts = b.lit.filter(tbOuvertL);
  const risque = ouverts.reduce((s, l) => s + sjMontantLu(l.risque), 0);
  const hon = b.lit.reduce((s, l) => s + sjMontantLu(l.honoraires), 0);
  const honOuverts = ouverts.reduce((s, l) => s + sjMontantLu(l.honoraires), 0);
  const courants = b.ctr.filter(tbCourant);
  const valeur = courants.reduce((s, c) => s + sjMontantLu(c.val), 0);
  return {
    risque, nOuverts: ouverts.length, risqueMoyen: ouverts.length ? Math.round(risque / ouverts.length) : 0,
    honoraires: hon, factures: tbCompter(b.lit, l => sjMontantLu(l.honoraires) > 0),
    ratio: risque ? honOuverts / risque * 100 : 0,
    valeur, nCourants: courants.length, valeurMoyenne: courants.length ? Math.round(valeur / courants.length) : 0,
  };
}

// Points de check-list non faits, litiges puis points dans l'ordre, les 10 premiers.
function tbEnAttente(db, max = 10) {
  const l = [];
  _tbListes(db).lit.forEach((x, i) => {
    for (const c of Array.isArray(x.checks) ? x.checks : []) {
      if (c && c.done === false) l.push({ i, ref: x.ref || '', txt: c.txt != null && c.txt !== '' ? c.txt : (c.t || ''), phase: c.phase || '' });
    }
  });
  return l.slice(0, max);
}

function _tbJJMMAAAA(iso) {
  return iso ? fmtDate(iso) : '';
}

// Liste d'alertes du tableau : { cls, morceaux, type, i } dans l'ordre des quatre groupes.
function tbAlertesListe(db, aujourdhui) {
  const b = _tbListes(db);
  const l = [];
  b.lit.forEach((x, i) => {
    if (tbOuvertL(x) && x.niv === 'Critique') {
      l.push({ cls: 'al-r', type: 'lit', i, morceaux: [{ t: 'Litige critique : ' }, { t: x.obj || '', b: true }, { t: ' — ' + (x.adv || '') }] });
    }
  });
  b.ctr.forEach((c, i) => {
    if (!tbCourant(c)) return;
    const den = tbDenonce(c);
    if (den && tbDansFenetre(den, aujourdhui, 0, 60)) {
      l.push({ cls: 'al-y', type: 'den', i, morceaux: [{ t: 'Dernier jour pour dénoncer' + (c.tacite ? ' (sinon renouvelé tacitement)' : '') + ' : ' }, { t: c.titre || '', b: true }, { t: ' — ' + _tbJJMMAAAA(den) }] });
    }
  });
  b.ctr.forEach((c, i) => {
    if (tbCourant(c) && tbDansFenetre(c.fin, aujourdhui, 0, 7)) {
      l.push({ cls: 'al-r', type: 'ctr', i, morceaux: [{ t: 'Expire dans 7 jours : ' }, { t: c.titre || '', b: true }, { t: ' — ' + _tbJJMMAAAA(c.fin) }] });
    }
  });
  b.ctr.forEach((c, i) => {
    if (tbCourant(c) && tbDansFenetre(c.fin, aujourdhui, 8, 30)) {
      l.push({ cls: 'al-y', type: 'ctr', i, morceaux: [{ t: 'A renouveler : ' }, { t: c.titre || '', b: true }, { t: ' — ' + _tbJJMMAAAA(c.fin) }] });
    }
  });
  return l;
}

// Deuxième encadré « Alertes du jour » du tableau.
function tbAlertesBoite(db, aujourdhui) {
  const b = _tbListes(db);
  const l = [];
  const expire = (c, d) => d === 0 ? ' expire aujourd\'hui' : ' expire dans ' + d + (d === 1 ? ' jour' : ' jours');
  for (const [min, max] of [[0, 3], [4, 7]]) {
    for (const c of b.ctr) {
      if (tbCourant(c) && tbDansFenetre(c.fin, aujourdhui, min, max)) {
        l.push([{ t: 'Contrat ' }, { t: c.ref || '', b: true }, { t: ' — ' + (c.titre || '') + expire(c, tbEcart(c.fin, aujourdhui)) }]);
      }
    }
  }
  for (const x of b.lit) {
    if (!tbDansFenetre(x.aud, aujourdhui, 0, 7)) continue;
    const d = tbEcart(x.aud, aujourdhui);
    l.push([{ t: 'Audience ' }, { t: x.ref || '', b: true },
      { t: (d === 0 ? ' aujourd\'hui' : ' dans ' + d + (d === 1 ? ' jour' : ' jours')) + ' — ' + (x.obj || '') }]);
  }
  for (const x of b.lit) {
    if (tbOuvertL(x) && x.niv === 'Critique') {
      l.push([{ t: 'Litige critique ' }, { t: x.ref || '', b: true }, { t: ' — ' + (x.obj || '') + ' (' + (x.adv || '') + ')' }]);
    }
  }
  return l;
}

// Bandeau quotidien d'un profil (lignes en morceaux).
function tbAlertesJour(db, aujourdhui) {
  const b = _tbListes(db);
  const l = [];
  for (const c of b.ctr) {
    if (!tbCourant(c) || !tbDansFenetre(c.fin, aujourdhui, 0, 7)) continue;
    const d = tbEcart(c.fin, aujourdhui);
    l.push([{ t: 'Contrat ' }, { t: c.titre || '', b: true }, { t: d === 0 ? " expire aujourd'hui" : ' expire dans ' + d + (d === 1 ? ' jour' : ' jours') }]);
  }
  for (const x of b.lit) {
    if (tbOuvertL(x) && x.niv === 'Critique') {
      l.push([{ t: 'Litige critique : ' }, { t: x.obj || '', b: true }, { t: ' — ' + (x.adv || '') }]);
    }
    for (const e of Array.isArray(x.events) ? x.events : []) {
      if (!e || !tbDansFenetre(e.date, aujourdhui, 0, 7)) continue;
      const d = tbEcart(e.date, aujourdhui);
      l.push([{ t: e.type || '', b: true }, { t: ' ' + (x.ref || '') + (e.desc ? ' — ' + e.desc : '') + (d === 0 ? " (aujourd'hui)" : ' dans ' + d + 'j') }]);
    }
  }
  return l;
}

// Prochaine audience (litiges ouverts) et prochaine fin de contrat en cours, à partir d'aujourd'hui.
function tbProchaines(db, aujourdhui) {
  const b = _tbListes(db);
  let aud = null, fin = null;
  b.lit.forEach((x, i) => {
    if (!tbOuvertL(x)) return;
    const d = tbEcart(x.aud, aujourdhui);
    if (d >= 0 && (!aud || d < aud.d)) aud = { l: x, i, d };
  });
  b.ctr.forEach((c, i) => {
    if (!tbCourant(c)) return;
    const d = tbEcart(c.fin, aujourdhui);
    if (d >= 0 && (!fin || d < fin.d)) fin = { c, i, d };
  });
  return { aud, fin };
}

// Glisser la tuile `d` sur la tuile `x` : d prend la place que x avait avant le retrait de d.
function tbDeplacerTuile(ordre, d, x) {
  const o = ordre.slice();
  if (d === x) return o;
  const cible = o.indexOf(x);
  const depart = o.indexOf(d);
  if (cible < 0 || depart < 0) return o;
  o.splice(depart, 1);
  o.splice(cible, 0, d);
  return o;
}

Object.assign(sjSuivi, { _tbJJMMAAAA });
