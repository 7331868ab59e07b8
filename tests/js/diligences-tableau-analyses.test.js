// Statistiques et Kanban de Zezevovovo : anneaux, taux, budget, risque, colonnes et changements d'étape.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { pageTableau, egal } = require('./diligences-tableau-commun');

const NB = '\u00a0';
const T = new Date(2026, 0, 10, 9, 0);
const litiges = (stats) => stats.map(([stat, niv, risque, ref], i) => ({ ref: ref || 'LIT-' + String(i + 1).padStart(4, '0'), obj: 'Objet ' + i, stat, niv, risque }));

test('anneau : arcs des valeurs non nulles, de midi dans le sens des aiguilles', () => {
  const w = pageTableau();
  const a = w.tbAnneau([1, 0, 3], ['#a', '#b']);
  const tour = 2 * Math.PI * 35;
  assert.equal(a.total, 4);
  egal(a.arcs.map((x) => [x.i, +x.debut.toFixed(6), +x.longueur.toFixed(6), x.couleur]),
    [[0, 0, +(tour / 4).toFixed(6), '#a'], [2, +(tour / 4).toFixed(6), +(tour * 3 / 4).toFixed(6), '#a']]);
  assert.equal(w.tbAnneau([0, 0], ['#a']).total, 0);
});

test('résultats : 3 gagnés, 1 perdu, 1 transaction, 5 en cours ; taux de 60 %', () => {
  const w = pageTableau();
  const db = { lit: litiges([['Cloture - gagne'], ['Cloture - gagne'], ['Cloture - gagne'], ['Cloture - perdu'], ['Transactionnel'],
    ['Actif'], ['Actif'], ['En appel'], ['Suspendu'], ['Actif']]) };
  egal(w.tbStats(db).resultats.values, [3, 1, 5, 1]);
  const taux = w.tbPopStats(3, db).lignes.find((l) => l.l === 'Taux de succès');
  assert.equal(taux.v, '60%');
  assert.equal(w.tbPopStats(3, { lit: litiges([['Actif']]) }).lignes.find((l) => l.l === 'Taux de succès').v, '—');
});

test('base vide : rien à dessiner, budget nul, risque « — »', () => {
  const w = pageTableau();
  const s = w.tbStats({});
  assert.equal([s.statuts, s.niveaux, s.resultats, s.types].every((x) => x.values.every((v) => v === 0)), true);
  assert.equal(w.sjMontantTexte(s.budget.total), '0 €');
  egal([s.risque.n, s.risque.max, s.budget.lignes.length], [0, '', 0]);
  egal(w.tbPopStats(5, {}).lignes.map((l) => l.l), ['Aucun honoraire enregistré', 'Total']);
  egal(w.tbPopStats(6, {}).lignes[0], { l: 'Aucun litige actif', v: '—', c: 'c-green' });
});

test('risque des litiges actifs : transaction comprise, jauge, libellés, barres', () => {
  const w = pageTableau();
  const db = { lit: litiges([['Transactionnel', 'Critique', '5000'], ['Actif', 'Eleve', '3000'], ['Cloture - gagne', 'Critique', '9999'],
    ['Actif', 'Faible', '1500'], ['Actif', 'Modere', '300'], ['Actif', 'Modere', '200']]) };
  const r = w.tbStats(db).risque;
  egal([r.total, r.n, r.max], [10000, 5, 'LIT-0001']);
  egal(r.jauge.map((x) => [x.ref, x.pc, x.texte, x.couleur]), [
    ['LIT-0001', 50, 'LIT-0001', '#f56565'], ['LIT-0002', 30, 'LIT-0002', '#fc8181'], ['LIT-0004', 15, 'LIT-0004', '#48bb78'],
    ['LIT-0005', 3, '', '#f6ad55'], ['LIT-0006', 2, '', '#f6ad55']]);
  assert.equal(r.jauge[1].titre, `LIT-0002 — 3${NB}000 € (30 %) · niveau Élevé`);
  egal(r.barres.map((x) => x.pc), [100, 60, 30, 6, 4]);
  egal(w.tbPopStats(6, db).lignes.map((l) => l.l).slice(0, 2), ['LIT-0001 — Objet 0', 'LIT-0002 — Objet 1']);
});

test('fenêtres des cartes : statuts par nombre, niveaux avec leur risque', () => {
  const w = pageTableau();
  const db = { ctr: [{ stat: 'Expiré' }, { stat: 'En cours' }, { stat: 'En cours' }, { stat: 'Brouillon' }],
    lit: litiges([['Actif', 'Critique', '100'], ['Actif', 'Faible', '20']]) };
  egal(w.tbPopStats(1, db).lignes.map((l) => [l.l, l.v, l.c]), [['En cours', '2', 'c-blue'], ['Expiré', '1', 'c-red'], ['Brouillon', '1', ''], ['Total', '4', 'c-gold']]);
  egal(w.tbPopStats(2, db).lignes.map((l) => [l.l, l.v, l.c]), [['Critique (1)', '100 €', 'c-red'], ['Eleve (0)', '0 €', ''], ['Modere (0)', '0 €', ''],
    ['Faible (1)', '20 €', 'c-green'], ['Risque total', '120 €', 'c-red']]);
});

test('Kanban : filtres, chiffres sur tous les litiges, statut hors colonnes', () => {
  const w = pageTableau();
  const db = { lit: litiges([['Actif', 'Critique', '100'], ['Cloture - gagne', 'Critique'], ['Suspendu'], ['En appel', 'Faible', '50']]) };
  db.lit[3].aud = '2026-02-09';
  const cols = (k) => k.colonnes.map((c) => c.cartes.map((x) => x.l.ref));
  egal(cols(w.tbKanban(db, 'all', T)), [['LIT-0001'], ['LIT-0004'], [], ['LIT-0002'], []]);
  egal(cols(w.tbKanban(db, 'open', T)), [['LIT-0001'], ['LIT-0004'], [], [], []]);
  egal(cols(w.tbKanban(db, 'crit', T)), [['LIT-0001'], [], [], ['LIT-0002'], []]);
  egal(w.tbKanban(db, 'crit', T).chiffres, { total: 4, ouverts: 3, critiques: 1, audiences: 1, exposition: 150 });
  const p = w.tbPopColonne(db, 'Actif');
  egal(p.lignes.map((l) => [l.l, l.v]), [['Nb litiges', '1'], ['Risque total', '100 €'], ['Niveau critique', '1'], ['Risque max', 'Objet 0']]);
});

test('changer d’étape : enregistre et annonce, rien sur sa propre colonne', () => {
  const w = pageTableau();
  const db = { lit: litiges([['Actif', 'Faible']]) };
  let enregistrements = 0;
  const messages = [];
  w.DB = db;
  w.persist = () => { enregistrements++; return true; };
  w.toast = (m) => messages.push(m);
  w.sjInterne._tbChangerStatut('LIT-0001', 'Actif');
  egal([enregistrements, messages], [0, []]);
  w.sjInterne._tbChangerStatut('LIT-0001', 'Cloture - gagne');
  egal([db.lit[0].stat, enregistrements, messages], ['Cloture - gagne', 1, ['Statut mis à jour : Gagné']]);
  w.sjInterne._tbChangerStatut('LIT-9999', 'Actif');
  assert.equal(enregistrements, 1, 'référence inconnue : rien');
});
